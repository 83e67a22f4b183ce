// Bitmap files into packed DIBs: files PIL and ImageMagick wrote, read back pixel for pixel
// against PIL's own reading; the gray conversion of each direct-colour depth; and the once-in-a-
// row message of a file that is no bitmap, as its box is drawn.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dib_file.h"
#include "module_paths.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "test_files.h"
#include "test_python.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

fs::path root() { return fs::path(std::getenv("M714E_HOST_ROOT")); }

void spit(const fs::path& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// The packed DIB's pixels as RGB rows, top row first, read by the test's own scalar reference.
std::vector<BYTE> rgbOf(HGLOBAL block) {
    const auto* p = static_cast<const BYTE*>(GlobalLock(block));
    BITMAPINFOHEADER h{};
    std::memcpy(&h, p, sizeof h);
    const DWORD colours = h.biClrUsed;
    const BYTE* table = p + h.biSize;
    const BYTE* masksAt = table + colours * 4;
    const BYTE* bits = masksAt + (h.biCompression == BI_BITFIELDS ? 12 : 0);
    const LONG width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t stride = (size_t(width) * h.biBitCount + 31) / 32 * 4;
    DWORD masks[3] = {h.biBitCount == 16 ? 0x7C00u : 0xFF0000u, h.biBitCount == 16 ? 0x03E0u : 0xFF00u,
                      h.biBitCount == 16 ? 0x001Fu : 0xFFu};
    if (h.biCompression == BI_BITFIELDS) std::memcpy(masks, masksAt, 12);
    auto channel = [](DWORD v, DWORD mask) {
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const DWORD top = mask >> shift;
        return BYTE(((v & mask) >> shift) * 255 / top);
    };
    std::vector<BYTE> out;
    for (LONG y = 0; y < height; ++y) {
        const BYTE* row = bits + stride * size_t(h.biHeight < 0 ? y : height - 1 - y);
        for (LONG x = 0; x < width; ++x) {
            BYTE r = 0, g = 0, b = 0;
            if (h.biBitCount <= 8) {
                const unsigned per = 8 / h.biBitCount;
                const unsigned index = (row[x / per] >> ((per - 1 - x % per) * h.biBitCount)) & ((1u << h.biBitCount) - 1);
                b = table[index * 4], g = table[index * 4 + 1], r = table[index * 4 + 2];
            } else if (h.biBitCount == 24) {
                b = row[x * 3], g = row[x * 3 + 1], r = row[x * 3 + 2];
            } else {
                DWORD v = 0;
                std::memcpy(&v, row + x * (h.biBitCount / 8), h.biBitCount / 8);
                r = channel(v, masks[0]), g = channel(v, masks[1]), b = channel(v, masks[2]);
            }
            out.insert(out.end(), {r, g, b});
        }
    }
    GlobalUnlock(block);
    return out;
}

// A 24-bit or 16-bit bottom-up file of the given rows (BGR triples or 16-bit words).
fs::path writeBmp(const std::string& name, LONG width, LONG height, WORD bits, const std::vector<BYTE>& rows) {
    const DWORD off = 14 + 40;
    std::vector<BYTE> file(off);
    const DWORD total = off + DWORD(rows.size());
    file[0] = 'B', file[1] = 'M';
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &off, 4);
    BITMAPINFOHEADER h{sizeof h, width, height, 1, bits, BI_RGB, DWORD(rows.size()), 3780, 3780, 0, 0};
    std::memcpy(&file[14], &h, sizeof h);
    file.insert(file.end(), rows.begin(), rows.end());
    const fs::path path = root() / name;
    spit(path, std::string(file.begin(), file.end()));
    return path;
}

// The program plays drvui, with the driver's resource module for the messages' texts.
class DibFile : public ::testing::Test {
protected:
    void SetUp() override { Module_InitPaths(GetModuleHandleW(nullptr), nullptr); }
    void TearDown() override { Dib_SetGray(FALSE); }
};

TEST_F(DibFile, FilesOfOutsideWritersLoadAsPilReadsThem) {
    const fs::path folder = root() / "bitmaps";
    ASSERT_EQ(m714e::test::shell("/usr/bin/python3 " + std::string(m714e_source_root) +
                                 "/driver/ui/tests/bmp_cases.py " + folder.string()),
              0);
    int cases = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".bmp") continue;
        SCOPED_TRACE(entry.path().filename().string() + " (bits, header) " +
                     m714e::test::slurp(fs::path(entry.path()).replace_extension(".txt")));
        HGLOBAL block = Dib_LoadFile(plat::fromUtf8(entry.path().string()).c_str());
        ASSERT_NE(block, nullptr);
        BITMAPINFOHEADER h{};
        ASSERT_TRUE(Dib_ReadHeader(block, &h));
        EXPECT_EQ(h.biSize, 40u);  // a core header comes out upgraded
        EXPECT_EQ(GlobalSize(block), h.biSize + Dib_ColorTableSize(&h) + h.biSizeImage);
        const std::string expected = m714e::test::slurp(fs::path(entry.path()).replace_extension(".rgb"));
        const std::vector<BYTE> got = rgbOf(block);
        EXPECT_EQ(std::string(got.begin(), got.end()), expected);
        GlobalFree(block);
        ++cases;
    }
    EXPECT_EQ(cases, 8);
}

TEST_F(DibFile, GrayOfEachDirectColourDepth) {
    Dib_SetGray(TRUE);
    // 24 bits, 3 pixels a row (9 bytes and 3 of padding): red, then white, then blue rows.
    const std::vector<BYTE> rows24{0, 0, 255, 0, 0, 255, 0, 0, 255, 0xEE, 0xEE, 0xEE,
                                   255, 255, 255, 255, 255, 255, 255, 255, 255, 0xEE, 0xEE, 0xEE,
                                   255, 0, 0, 255, 0, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE};
    HGLOBAL block = Dib_LoadFile(plat::fromUtf8(writeBmp("gray24.bmp", 3, 3, 24, rows24).string()).c_str());
    ASSERT_NE(block, nullptr);
    BITMAPINFOHEADER h{};
    ASSERT_TRUE(Dib_ReadHeader(block, &h));
    const auto* bits = static_cast<const BYTE*>(GlobalLock(block)) + h.biSize + Dib_ColorTableSize(&h);
    // Bottom row first: pure red (84), white stays, pure blue (84); the padding is left alone.
    const BYTE expected[3][3] = {{84, 84, 84}, {255, 255, 255}, {84, 84, 84}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(bits[y * 12 + x * 3 + c], expected[y][c]) << y << " " << x;
        EXPECT_EQ(bits[y * 12 + 9], 0xEE);
    }
    GlobalUnlock(block);
    GlobalFree(block);
    // 5-5-5: full red is a third of each channel.
    const std::vector<BYTE> rows16{0x00, 0x7C, 0x00, 0x00};
    block = Dib_LoadFile(plat::fromUtf8(writeBmp("gray16.bmp", 1, 1, 16, rows16).string()).c_str());
    ASSERT_NE(block, nullptr);
    WORD pixel = 0;
    std::memcpy(&pixel, static_cast<const BYTE*>(GlobalLock(block)) + 40, 2);
    EXPECT_EQ(pixel, 0x294A);
    GlobalUnlock(block);
    GlobalFree(block);
    // Another thread's loads keep their colours.
    std::thread([&] {
        HGLOBAL other = Dib_LoadFile(plat::fromUtf8((root() / "gray24.bmp").string()).c_str());
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(static_cast<const BYTE*>(GlobalLock(other))[40 + 2], 255);
        GlobalUnlock(other);
        GlobalFree(other);
    }).join();
}

TEST_F(DibFile, MaskToGray) {
    const struct {
        DWORD pixel;
        DWORD masks[3];
        DWORD gray;
    } cases[] = {
        {0x7C00, {0x7C00, 0x03E0, 0x001F}, 0x294A},
        {0xFF0000, {0xFF0000, 0xFF00, 0xFF}, 0x555555},
        {0xFFFFFF, {0xFF0000, 0xFF00, 0xFF}, 0xFFFFFF},
        // A channel without bits stays 0, and bits outside the masks go.
        {0xFF00FF, {0xFF0000, 0, 0xFF}, 0xAA00AA},
        {0xFF000000, {0xFF0000, 0xFF00, 0xFF}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Dib_MaskToGray(c.pixel, c.masks), c.gray) << std::hex << c.pixel;
}

TEST_F(DibFile, BadFilesAreRefusedAndToldOnceInARow) {
    // The first box as the user sees it, drawn and judged by the picture check; the others
    // answered OK.
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    const fs::path fonts = root() / "drive_c/Windows/Fonts";
    fs::create_directories(fonts);
    fs::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                  fs::copy_options::overwrite_existing);
    plat::ui::ScriptedModalSteps steps({[&](HWND box) {
        const std::string image = (root() / "not_a_bitmap.png").string(), manifest = (root() / "not_a_bitmap.json").string();
        EXPECT_TRUE(plat::ui::testing::writePictureManifest(box, image, manifest));
        EXPECT_EQ(m714e::test::runCommand(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest).out,
                  "ok\n");
        EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, IDOK)));
    }});
    spit(root() / "not.bmp", "PNG and more");
    spit(root() / "other.bmp", "GIF89a");
    const std::u16string notBmp = plat::fromUtf8((root() / "not.bmp").string());
    EXPECT_EQ(Dib_LoadFile(notBmp.c_str()), nullptr);
    EXPECT_EQ(Dib_LoadFile(notBmp.c_str()), nullptr);
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_NE(plat::ui::messageBoxCalls()[0].text.find(notBmp), std::u16string::npos);
    EXPECT_EQ(Dib_LoadFile(plat::fromUtf8((root() / "other.bmp").string()).c_str()), nullptr);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 2u);
    // Headers no bitmap has, and rows the file does not hold (58 bytes declaring 2 GB of rows
    // of 32 bits): refused without reading on or setting anything aside for the rows.
    const struct {
        const char* name;
        LONG width, height;
        WORD bits;
        DWORD used;
        size_t pixelBytes;
    } bad[] = {{"wide.bmp", 0x7FFFFFFF, 2, 32, 0, 0}, {"colours.bmp", 2, 2, 4, 17, 0}, {"deep.bmp", 2, 2, 24, 257, 0},
               {"depth.bmp", 2, 2, 7, 0, 0},         {"flat.bmp", 2, 0, 24, 0, 0},     {"large.bmp", 16383, 32767, 32, 0, 4},
               {"short.bmp", 3, 2, 24, 0, 12 + 8}};
    for (const auto& b : bad) {
        std::vector<BYTE> file(14 + 40 + b.pixelBytes, 0);
        file[0] = 'B', file[1] = 'M';
        BITMAPINFOHEADER h{sizeof h, b.width, b.height, 1, b.bits, BI_RGB, 0, 0, 0, b.used, 0};
        std::memcpy(&file[14], &h, sizeof h);
        spit(root() / b.name, std::string(file.begin(), file.end()));
        EXPECT_EQ(Dib_LoadFile(plat::fromUtf8((root() / b.name).string()).c_str()), nullptr) << b.name;
    }
}

// A file whose last row lacks its padding, as some writers leave it out, still loads whole.
TEST_F(DibFile, ALastRowWithoutItsPaddingLoads) {
    const std::vector<BYTE> rows{1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    HGLOBAL block = Dib_LoadFile(plat::fromUtf8(writeBmp("unpadded.bmp", 3, 2, 24, rows).string()).c_str());
    ASSERT_NE(block, nullptr);
    BITMAPINFOHEADER h{};
    ASSERT_TRUE(Dib_ReadHeader(block, &h));
    EXPECT_EQ(h.biSizeImage, 24u);
    const auto* bits = static_cast<const BYTE*>(GlobalLock(block)) + h.biSize + Dib_ColorTableSize(&h);
    EXPECT_EQ(std::vector<BYTE>(bits, bits + 21), rows);
    EXPECT_EQ(std::vector<BYTE>(bits + 21, bits + 24), std::vector<BYTE>(3, 0));
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST_F(DibFile, OptionKeys) {
    WCHAR* key = nullptr;
    ASSERT_EQ(OptionKey_Make(u"InputTray", &key), 1);
    EXPECT_EQ(std::u16string(key), u"CV_InputTray");
    GlobalFree(key);
}

}  // namespace
