// Blits through the engine on the printer's DC: a masked blit the engine draws and hands back,
// a photograph stretched into a box and a filled rectangle, read back from the spooled job.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winddi.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_fixture.h"
#include "module_fixture.h"
#include "render_fixture.h"

namespace {

using Lines = std::vector<std::string>;

class BlitJob : public rendertest::PrinterDoc {
protected:
    void SetUp() override {
        PrinterDoc::SetUp();
        beginDoc(u"blits");
    }
    static Lines operators(const rendertest::Decoded& d) {
        Lines out;
        for (const auto& l : d.lines) out.push_back(l.substr(0, l.find(' ')));
        return out;
    }
};

TEST_F(BlitJob, AMaskedBlitComesBackAsAClippedImage) {
    HDC memory = CreateCompatibleDC(nullptr);
    std::vector<BYTE> redBits(16 * 3 * 8);
    for (size_t i = 2; i < redBits.size(); i += 3) redBits[i] = 0xFF;  // blue, green, red
    HBITMAP picture = CreateBitmap(16, 8, 1, 24, redBits.data());
    HGDIOBJ old = SelectObject(memory, picture);
    // The mask keeps the destination where it is 1 and copies the source elsewhere: the left half
    // of even rows and the right half of odd ones, so that the copy is clipped by a path.
    const BYTE maskBits[16] = {0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0xFF};
    HBITMAP mask = CreateBitmap(16, 8, 1, 1, maskBits);
    EXPECT_TRUE(MaskBlt(dc, 200, 300, 16, 8, memory, 0, 0, mask, 0, 0, MAKEROP4(0x00AA0029, SRCCOPY)));
    const auto stream = finish();
    const auto d = rendertest::decodeStream(stream);
    ASSERT_EQ(d.status, 0) << d.error;
    const Lines ops = operators(d);
    const auto begin = std::find(ops.begin(), ops.end(), "BeginImage");
    ASSERT_NE(begin, ops.end());
    EXPECT_NE(std::find(ops.begin(), begin, "SetClipReplace"), begin);  // the mask's pixels as a clip path
    const auto images = rendertest::decodeImages(stream, "");
    ASSERT_EQ(images.size(), 1u);
    ASSERT_EQ(images[0].pixels.size(), 16u * 8 * 3);
    // The engine drew the copy on white: red where the mask copies (row 1 starts so), white
    // where the clip keeps the page (row 0 starts so).
    const BYTE* p = images[0].pixels.data();
    EXPECT_EQ(std::vector<BYTE>(p + 16 * 3, p + 16 * 3 + 3), (std::vector<BYTE>{0xFF, 0x00, 0x00}));
    EXPECT_EQ(std::vector<BYTE>(p, p + 3), (std::vector<BYTE>{0xFF, 0xFF, 0xFF}));
    SelectObject(memory, old);
    DeleteObject(mask);
    DeleteObject(picture);
    DeleteDC(memory);
}

TEST_F(BlitJob, APhotographStretchedIntoABoxAndARectangle) {
    const rendertest::Picture rose = rendertest::magick("rose:", 70, 46, false);
    ASSERT_FALSE(rose.pixels.empty());
    // A bottom-up 24-bit DIB, rows padded to 4 bytes, blue first.
    const LONG stride = (70 * 3 + 3) / 4 * 4;
    std::vector<BYTE> dib(size_t(stride) * 46);
    for (LONG y = 0; y < 46; ++y)
        for (LONG x = 0; x < 70; ++x) {
            const BYTE* c = &rose.pixels[(size_t(y) * 70 + x) * 3];
            BYTE* p = &dib[size_t(45 - y) * stride + x * 3];
            p[0] = c[2], p[1] = c[1], p[2] = c[0];
        }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 70;
    info.bmiHeader.biHeight = 46;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    EXPECT_EQ(StretchDIBits(dc, 600, 600, 700, 460, 0, 0, 70, 46, dib.data(), &info, DIB_RGB_COLORS, SRCCOPY), 46);
    EXPECT_TRUE(PatBlt(dc, 600, 1200, 700, 20, BLACKNESS));
    const auto stream = finish();
    const auto d = rendertest::decodeStream(stream);
    ASSERT_EQ(d.status, 0) << d.error;
    bool sized = false;
    for (const std::string& l : d.lines)
        if (l.rfind("BeginImage", 0) == 0) sized = l.find("DestinationSize=uint16_xy:700,460") != std::string::npos;
    EXPECT_TRUE(sized);
    const Lines ops = operators(d);
    EXPECT_NE(std::find(ops.begin(), ops.end(), "Rectangle"), ops.end());
    const auto images = rendertest::decodeImages(stream, "");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0].pixels, rose.pixels);
}

}  // namespace
