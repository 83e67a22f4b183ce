// Image lists given a separate mask bitmap: its white is where the background shows, whatever
// the mask bitmap's depth or colour table.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kSize = 4;  // the list's images are 4 x 4; each bitmap holds two side by side
constexpr COLORREF kImage = RGB(0, 128, 0), kBackground = RGB(0, 0, 255);

bool clearAt(int x, int y) { return (x + y) % 3 == 0; }

HBITMAP imageBitmap() {
    std::vector<BYTE> bits(size_t(2 * kSize) * kSize * 4, 0);
    for (size_t i = 0; i < bits.size(); i += 4) bits[i + 1] = 128;  // green, 32-bit rows
    return CreateBitmap(2 * kSize, kSize, 1, 32, bits.data());
}

// The mask pattern in a bitmap of the given kind; `width` may be narrower than the images.
enum class MaskKind { Mono, MonoSectionInverted, Grey8 };
HBITMAP maskBitmap(MaskKind kind, int width) {
    if (kind == MaskKind::MonoSectionInverted) {
        // Index 0 is white here: the bits are the opposite of a monochrome bitmap's.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colors[2];
        } info{};
        info.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -kSize, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        info.colors[0] = RGBQUAD{255, 255, 255, 0};
        void* raw = nullptr;
        HBITMAP bm = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &raw, nullptr, 0);
        if (!bm) return nullptr;
        auto* bits = static_cast<BYTE*>(raw);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < width; ++x)
                if (!clearAt(x, y)) bits[y * 4 + x / 8] |= BYTE(0x80 >> (x % 8));
        return bm;
    }
    const WORD depth = kind == MaskKind::Mono ? 1 : 8;
    const size_t row = ((size_t(width) * depth + 15) / 16) * 2;
    std::vector<BYTE> bits(row * kSize, 0);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < width; ++x)
            if (clearAt(x, y)) {
                if (depth == 1)
                    bits[y * row + x / 8] |= BYTE(0x80 >> (x % 8));
                else
                    bits[y * row + x] = 0xFF;
            }
    return CreateBitmap(width, kSize, 1, depth, bits.data());
}

// Draws image i over the background colour and reads the 4 x 4 pixels back.
std::vector<COLORREF> drawn(HIMAGELIST list, int i, UINT style) {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kSize, -kSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* raw = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, target);
    HBRUSH fill = CreateSolidBrush(kBackground);
    RECT all{0, 0, kSize, kSize};
    FillRect(dc, &all, fill);
    EXPECT_TRUE(ImageList_Draw(list, i, dc, 0, 0, style));
    std::vector<COLORREF> out;
    const auto* px = static_cast<const BYTE*>(raw);
    for (int p = 0; p < kSize * kSize; ++p) out.push_back(RGB(px[4 * p + 2], px[4 * p + 1], px[4 * p]));
    SelectObject(dc, old);
    DeleteObject(fill);
    DeleteDC(dc);
    DeleteObject(target);
    return out;
}

std::vector<COLORREF> expected(int image, int maskWidth) {
    std::vector<COLORREF> out;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int sx = image * kSize + x;
            out.push_back(sx < maskWidth && clearAt(sx, y) ? kBackground : kImage);
        }
    return out;
}

struct MaskCase {
    const char* name;
    MaskKind kind;
    int width;  // of the mask bitmap
};

class ImageListMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ImageListMask, WhiteInTheMaskLetsTheBackgroundThrough) {
    const MaskCase c = GetParam();
    HIMAGELIST list = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP image = imageBitmap(), mask = maskBitmap(c.kind, c.width);
    ASSERT_NE(image, nullptr);
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(ImageList_Add(list, image, mask), 0);
    ASSERT_EQ(ImageList_GetImageCount(list), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn(list, i, ILD_TRANSPARENT), expected(i, c.width));
        // The mask alone: white where clear, black where the image is.
        auto mono = expected(i, c.width);
        for (COLORREF& p : mono) p = p == kBackground ? RGB(255, 255, 255) : RGB(0, 0, 0);
        EXPECT_EQ(drawn(list, i, ILD_MASK), mono);
    }
    EXPECT_TRUE(ImageList_Destroy(list));
    DeleteObject(image);
    DeleteObject(mask);
}

// A mask narrower than the images leaves the rest opaque.
INSTANTIATE_TEST_SUITE_P(Kinds, ImageListMask,
                         ::testing::Values(MaskCase{"Mono", MaskKind::Mono, 2 * kSize},
                                           MaskCase{"InvertedTable", MaskKind::MonoSectionInverted, 2 * kSize},
                                           MaskCase{"Grey8", MaskKind::Grey8, 2 * kSize},
                                           MaskCase{"Narrow", MaskKind::Mono, kSize + 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ImageListMask, WithoutAMaskOrAMaskedListTheImagesAreOpaque) {
    HBITMAP image = imageBitmap(), mask = maskBitmap(MaskKind::Mono, 2 * kSize);
    HIMAGELIST masked = ImageList_Create(kSize, kSize, ILC_COLOR32 | ILC_MASK, 2, 2);
    ASSERT_EQ(ImageList_Add(masked, image, nullptr), 0);
    EXPECT_EQ(drawn(masked, 1, ILD_TRANSPARENT), std::vector<COLORREF>(kSize * kSize, kImage));
    HIMAGELIST plain = ImageList_Create(kSize, kSize, ILC_COLOR32, 2, 2);
    ASSERT_EQ(ImageList_Add(plain, image, mask), 0);
    EXPECT_EQ(drawn(plain, 0, ILD_TRANSPARENT), std::vector<COLORREF>(kSize * kSize, kImage));
    // A mask that is no longer a bitmap adds nothing.
    HBITMAP gone = maskBitmap(MaskKind::Mono, 2 * kSize);
    ASSERT_TRUE(DeleteObject(gone));
    EXPECT_EQ(ImageList_Add(masked, image, gone), -1);
    EXPECT_EQ(ImageList_GetImageCount(masked), 2);
    EXPECT_TRUE(ImageList_Destroy(masked));
    EXPECT_TRUE(ImageList_Destroy(plain));
    DeleteObject(image);
    DeleteObject(mask);
}

}  // namespace
