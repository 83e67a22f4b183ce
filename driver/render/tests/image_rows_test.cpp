// Image rows: alignment, translation, mirroring and the area-averaging resampler, each against
// a small reference written here; and the quarter turn of the rotation buffer.
#include "image_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "eng_testing.h"
#include "image_rotate.h"
#include "resampler.h"

namespace {

using Bytes = std::vector<BYTE>;

BYTE* rowOf(SURFOBJ* s, LONG y) { return static_cast<BYTE*>(s->pvScan0) + INT64(s->lDelta) * y; }

// The extracted block copied out and freed.
Bytes extract(SURFOBJ* s, DWORD w, DWORD h, POINTL at, XLATEOBJ* x, BOOL mono, ImageScale* scale, DWORD mirror,
              DWORD rowBytes) {
    HGLOBAL handle = nullptr;
    BYTE* p = Image_ExtractRows(s, w, h, at, x, mono, &handle, scale, mirror);
    if (!p) return {};
    Bytes out(p, p + size_t(rowBytes) * (scale && scale->reduce ? scale->height : h));
    GlobalUnlock(handle);
    GlobalFree(handle);
    return out;
}

// Pixel i of a packed row of `bits` per pixel (1, 4, 8 or 24, as a number).
DWORD pixel(const Bytes& row, DWORD i, DWORD bits) {
    if (bits == 24) return DWORD(row[3 * i]) | DWORD(row[3 * i + 1]) << 8 | DWORD(row[3 * i + 2]) << 16;
    if (bits == 8) return row[i];
    const DWORD bit = i * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

TEST(ImageRows, AOneBitSourceAtXThreeStartsEachRowOnAByte) {
    engtest::EngineObjects eng;
    SURFOBJ* s = eng.bitmap(24, 2, BMF_1BPP, true);
    // Row 0: bits 3..12 are 1011001110; row 1: its complement over the same bits.
    const DWORD bits = 0b1011001110;
    for (LONG y = 0; y < 2; ++y) {
        const DWORD v = (y ? ~bits & 0x3FF : bits) << (24 - 3 - 10);
        rowOf(s, y)[0] = BYTE(v >> 16), rowOf(s, y)[1] = BYTE(v >> 8), rowOf(s, y)[2] = BYTE(v);
    }
    const Bytes out = extract(s, 10, 2, POINTL{3, 0}, eng.xlate(BMF_1BPP), FALSE, nullptr, 0, 2);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], 0b10110011);
    EXPECT_EQ(out[1], 0b10000000);  // the bits after the tenth pixel are not the image's
    EXPECT_EQ(out[2], 0b01001100);
    EXPECT_EQ(out[3], 0b01000000);
}

TEST(ImageRows, TheProbesOfTheTranslationDecideHowPixelsAreConverted) {
    engtest::EngineObjects eng;
    struct Case {
        const char* what;
        XLATEOBJ* xlate;
        DWORD bits;
        int code;
    } cases[] = {
        {"no translation", nullptr, 24, kXlateAsIs},
        {"palette source", eng.xlate(BMF_8BPP), 8, kXlateAsIs},
        {"1-bit source", eng.xlate(BMF_1BPP), 1, kXlateAsIs},
        {"4-bit source", eng.xlate(BMF_4BPP), 4, kXlateAsIs},
        {"16 bits always each pixel", eng.xlateFrom(BMF_16BPP, PAL_BITFIELDS), 16, kXlateEach},
        {"red first at 24 bits", eng.xlateFrom(BMF_24BPP, PAL_RGB), 24, kXlateSwapRb},
        {"red first at 32 bits", eng.xlateFrom(BMF_32BPP, PAL_RGB), 32, kXlateSwapRb},
        {"identity dropping the fourth byte, 24 bits", eng.xlateFrom(BMF_24BPP, PAL_BGR), 24, kXlateEach},
        {"identity dropping the fourth byte, 32 bits", eng.xlateFrom(BMF_32BPP, PAL_BGR), 32, kXlateDropFourth},
        {"trivial at 24 bits", eng.xlate(BMF_24BPP), 24, kXlateAsIs},
        {"trivial at 32 bits", eng.xlate(BMF_32BPP), 32, kXlateEach},
        {"5-5-5 fields read as 32 bits", eng.xlateFrom(BMF_32BPP, PAL_BITFIELDS), 32, kXlateEach},
    };
    for (const Case& c : cases) EXPECT_EQ(Xlate_Classify(c.xlate, c.bits), c.code) << c.what;
}

TEST(ImageRows, DirectColourSourcesBecomeThreeBytesAPixel) {
    engtest::EngineObjects eng;
    struct Case {
        const char* what;
        ULONG format;
        XLATEOBJ* xlate;
    } cases[] = {
        {"32 bits, identity: the fourth byte dropped", BMF_32BPP, eng.xlateFrom(BMF_32BPP, PAL_BGR)},
        {"24 bits, red first: bytes exchanged", BMF_24BPP, eng.xlateFrom(BMF_24BPP, PAL_RGB)},
        {"24 bits, trivial", BMF_24BPP, eng.xlate(BMF_24BPP)},
        {"16 bits, 5-5-5", BMF_16BPP, eng.xlateFrom(BMF_16BPP, PAL_BITFIELDS)},
    };
    for (const Case& c : cases) {
        SURFOBJ* s = eng.bitmap(5, 3, c.format, true);
        const DWORD bpp = Bmf_BitsPerPixel(c.format), bytes = bpp / 8;
        for (LONG y = 0; y < 3; ++y)
            for (DWORD i = 0; i < 5 * bytes; ++i) rowOf(s, y)[i] = BYTE(y * 50 + i * 13 + 7);
        const Bytes out = extract(s, 4, 2, POINTL{1, 1}, c.xlate, FALSE, nullptr, 0, 12);
        ASSERT_EQ(out.size(), 24u) << c.what;
        for (LONG y = 0; y < 2; ++y)
            for (DWORD x = 0; x < 4; ++x) {
                const BYTE* p = rowOf(s, y + 1) + (x + 1) * bytes;
                DWORD v = 0;
                for (DWORD k = 0; k < bytes; ++k) v |= DWORD(p[k]) << (8 * k);
                const DWORD want = XLATEOBJ_iXlate(c.xlate, v) & 0xFFFFFF;
                const BYTE* q = &out[size_t(y) * 12 + x * 3];
                EXPECT_EQ(DWORD(q[0]) | DWORD(q[1]) << 8 | DWORD(q[2]) << 16, want) << c.what << " " << x << "," << y;
            }
    }
}

TEST(ImageRows, ASevenPixelRowMirroredKeepsItsPixelsAtTheLeft) {
    BYTE row[1] = {0b1100100'1};  // seven pixels 1100100, and a bit that is not the image's
    Row_Mirror(row, 7, 1, 1);
    EXPECT_EQ(row[0], 0b0010011'0);
}

TEST(ImageRows, MirroringMatchesAReferenceAtEveryDepth) {
    for (DWORD bits : {1u, 4u, 8u, 24u})
        for (DWORD count : {1u, 3u, 7u, 9u, 13u, 17u}) {
            const DWORD bytes = (bits * count + 7) / 8;
            Bytes row(bytes);
            for (DWORD i = 0; i < bytes; ++i) row[i] = BYTE(i * 37 + count);
            // Only the row's own pixels are compared; the rest of its last byte is zero here.
            if ((bits * count) % 8) row[bytes - 1] &= BYTE(0xFF << (8 - (bits * count) % 8));
            Bytes mirrored = row;
            Row_Mirror(mirrored.data(), count, bytes, bits);
            for (DWORD i = 0; i < count; ++i)
                EXPECT_EQ(pixel(mirrored, i, bits), pixel(row, count - 1 - i, bits))
                    << bits << " bits, " << count << " pixels, pixel " << i;
            if ((bits * count) % 8) {
                EXPECT_EQ(mirrored[bytes - 1] & BYTE(0xFF >> (bits * count) % 8), 0) << bits;
            }
        }
}

TEST(ImageRows, MirrorFlagsTurnRowsAndTakeThemBottomUp) {
    engtest::EngineObjects eng;
    SURFOBJ* s = eng.bitmap(3, 2, BMF_8BPP, true);
    const BYTE v[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (LONG y = 0; y < 2; ++y) std::memcpy(rowOf(s, y), v[y], 3);
    XLATEOBJ* x = eng.xlate(BMF_8BPP);
    EXPECT_EQ(extract(s, 3, 2, {0, 0}, x, FALSE, nullptr, 0, 3), (Bytes{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(extract(s, 3, 2, {0, 0}, x, FALSE, nullptr, kMirrorX, 3), (Bytes{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(extract(s, 3, 2, {0, 0}, x, FALSE, nullptr, kMirrorBottomUp, 3), (Bytes{4, 5, 6, 1, 2, 3}));
    EXPECT_EQ(extract(s, 3, 2, {0, 0}, x, FALSE, nullptr, kMirrorX | kMirrorBottomUp, 3), (Bytes{6, 5, 4, 3, 2, 1}));
}

TEST(ImageRows, TheOneBitConversionMarksExactlyTheWhitePixels) {
    engtest::EngineObjects eng;
    SURFOBJ* s = eng.bitmap(10, 1, BMF_24BPP, true);
    for (DWORD i = 0; i < 10; ++i) std::memset(rowOf(s, 0) + 3 * i, i % 3 == 0 ? 0xFF : i == 5 ? 0xFE : 0, 3);
    const Bytes out = extract(s, 10, 1, {0, 0}, eng.xlate(BMF_24BPP), TRUE, nullptr, 0, 2);
    EXPECT_EQ(out, (Bytes{0b10010010, 0b01000000}));
}

TEST(ImageRows, ARectangleOutsideTheBitmapGivesNoRows) {
    engtest::EngineObjects eng;
    SURFOBJ* s = eng.bitmap(4, 4, BMF_8BPP, true);
    HGLOBAL h = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(Image_ExtractRows(s, 4, 4, POINTL{1, 0}, eng.xlate(BMF_8BPP), FALSE, &h, nullptr, 0), nullptr);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(Image_ExtractRows(s, 2, 2, POINTL{-1, 0}, eng.xlate(BMF_8BPP), FALSE, &h, nullptr, 0), nullptr);
}

TEST(Resampling, TheOutputSizeTakesNoFactorAboveFourteen) {
    Resampler* r = Resampler_Create();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(Resampler_Init(r, kResampleAreaAverage, 600, 600, 300), 1);
    struct Case {
        DWORD source, dest, want;
    } cases[] = {{700, 100, 50}, {3000, 100, 215}, {100, 100, 50}, {40, 100, 40}, {20, 1, 2}, {14, 1, 1}};
    for (const Case& c : cases) {
        DWORD w = 0, h = 0;
        Resampler_OutputSize(r, c.source, c.source, c.dest, c.dest, &w, &h);
        EXPECT_EQ(w, c.want) << c.source << " into " << c.dest;
        EXPECT_EQ(h, c.want) << c.source << " into " << c.dest;
    }
    EXPECT_EQ(Resampler_Setup(r, 700, 700, 50, 50), 1);
    EXPECT_EQ(Resampler_Setup(r, 3000, 100, 200, 100), 0);  // a factor of 15
    EXPECT_EQ(Resampler_Setup(r, 10, 10, 11, 10), 0);        // larger than the source
    Resampler_Destroy(r);
    Resampler* bad = Resampler_Create();
    EXPECT_EQ(Resampler_Init(bad, kResampleAreaAverage, 600, 0, 300), 0);
    EXPECT_EQ(Resampler_Init(bad, 2, 600, 600, 300), 0);
    Resampler_Destroy(bad);
}

// The exact area average of a source of n into m: the overlap of each source pixel with the
// output pixel's span.
std::vector<std::vector<double>> coverage(DWORD n, DWORD m) {
    std::vector<std::vector<double>> w(m, std::vector<double>(n, 0));
    for (DWORD k = 0; k < m; ++k) {
        const double a = double(k) * n / m, b = double(k + 1) * n / m;
        for (DWORD j = 0; j < n; ++j) w[k][j] = std::max(0.0, std::min(b, j + 1.0) - std::max(a, double(j)));
    }
    return w;
}

TEST(Resampling, RowsAgreeWithAnIndependentAreaAverage) {
    engtest::EngineObjects eng;
    struct Case {
        DWORD sw, sh, ow, oh;
    } cases[] = {{700, 30, 50, 3}, {31, 29, 7, 5}, {100, 14, 100, 1}, {40, 40, 40, 13}, {3, 3, 2, 2}};
    for (const Case& c : cases) {
        SURFOBJ* s = eng.bitmap(LONG(c.sw), LONG(c.sh), BMF_24BPP, true);
        for (DWORD y = 0; y < c.sh; ++y)
            for (DWORD i = 0; i < c.sw * 3; ++i) rowOf(s, LONG(y))[i] = BYTE((i * 29 + y * 71 + (i * y) % 13) & 0xFF);
        ImageScale scale{TRUE, c.ow, c.oh, Resampler_Create()};
        ASSERT_EQ(Resampler_Setup(scale.resampler, c.sw, c.sh, c.ow, c.oh), 1);
        const Bytes out = extract(s, c.sw, c.sh, {0, 0}, eng.xlate(BMF_24BPP), FALSE, &scale, 0, c.ow * 3);
        Resampler_Destroy(scale.resampler);
        ASSERT_EQ(out.size(), size_t(c.ow) * 3 * c.oh);
        const auto wx = coverage(c.sw, c.ow), wy = coverage(c.sh, c.oh);
        int worst = 0;
        for (DWORD k = 0; k < c.oh; ++k)
            for (DWORD x = 0; x < c.ow; ++x)
                for (DWORD comp = 0; comp < 3; ++comp) {
                    double sum = 0, total = 0;
                    for (DWORD j = 0; j < c.sh; ++j)
                        for (DWORD i = 0; i < c.sw; ++i) {
                            const double w = wy[k][j] * wx[x][i];
                            if (w == 0) continue;
                            sum += w * rowOf(s, LONG(j))[3 * i + comp];
                            total += w;
                        }
                    const int want = int(std::lround(sum / total));
                    worst = std::max(worst, std::abs(int(out[(size_t(k) * c.ow + x) * 3 + comp]) - want));
                }
        EXPECT_LE(worst, 1) << c.sw << "x" << c.sh << " into " << c.ow << "x" << c.oh;
    }
}

TEST(Rotation, ThreeRowsOfTwoPixelsBecomeTwoRowsOfFourBytes) {
    ImageBuffer* buffer = ImageBuffer_New();
    ASSERT_NE(buffer, nullptr);
    const BYTE source[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    BYTE* out = nullptr;
    ASSERT_EQ(Image_Rotate(buffer, 2, 3, 2, 8, &source[0][0], 4, &out), 0);
    EXPECT_EQ(buffer->size, 8u);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{5, 3, 1, 0, 6, 4, 2, 0}));
    // RGB pixels, rows without padding: row i, pixel n - 1 - j is source row j, pixel i.
    const BYTE rgb[2][6] = {{1, 1, 1, 2, 2, 2}, {3, 3, 3, 4, 4, 4}};
    ASSERT_EQ(Image_Rotate90(buffer, 2, 2, 6, 24, &rgb[0][0], 1, &out), 0);
    EXPECT_EQ(Bytes(out, out + 12), (Bytes{3, 3, 3, 1, 1, 1, 4, 4, 4, 2, 2, 2}));
    EXPECT_NE(Image_Rotate(buffer, 2, 3, 2, 4, &source[0][0], 1, &out), 0);
    EXPECT_NE(Image_Rotate(nullptr, 2, 3, 2, 8, &source[0][0], 1, &out), 0);
    EXPECT_EQ(ImageBuffer_Free(buffer), 0);
}

}  // namespace
