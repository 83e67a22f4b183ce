// Runs synthetic scan pages (1-bit, 8-bit gray, 24-bit RGB; lines padded to 4 bytes) down the
// scan road — raw reader over the page in memory, conversion, BMP writer on a buffered file —
// and writes beside each BMP the colours a viewer must show as a binary PPM, for
// check_scan_road.py to compare with its own BMP decoder.
#include <cstdio>
#include <string>
#include <vector>

#include "BufferedFileOutputStorage.h"
#include "RstColorType.h"
#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWrite.h"
#include "RstWriteBMP.h"

namespace {

constexpr uint32_t kWidth = 37, kHeight = 5;  // an odd width, so every depth has row padding

struct Page {
    const char* name;
    int bits, samples;
    const RstColorType* scanned;
    const RstColorType* target;
};

int scan_line_bytes(const Page& p) { return ((static_cast<int>(kWidth) * p.bits * p.samples + 7) / 8 + 3) & ~3; }

// Sample value of channel c at (x, y), and the page bytes built from it.
unsigned sample(const Page& p, uint32_t x, uint32_t y, int c) {
    if (p.bits == 1) return ((x * 7 + y * 3) % 5) < 2;
    return (x * 29 + y * 71 + static_cast<uint32_t>(c) * 101) % 256;
}

std::vector<unsigned char> page_bytes(const Page& p) {
    const int line = scan_line_bytes(p);
    std::vector<unsigned char> bytes(static_cast<size_t>(line) * kHeight, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < p.samples; ++c) {
                unsigned char* row = bytes.data() + static_cast<size_t>(y) * line;
                if (p.bits == 1) {
                    if (sample(p, x, y, c)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                } else {
                    row[x * static_cast<uint32_t>(p.samples) + static_cast<uint32_t>(c)] =
                        static_cast<unsigned char>(sample(p, x, y, c));
                }
            }
    return bytes;
}

// What the scanned pixel looks like: 1-bit scans are reversed gray (1 is black).
void shown(const Page& p, uint32_t x, uint32_t y, unsigned char rgb[3]) {
    for (int c = 0; c < 3; ++c) {
        unsigned v = sample(p, x, y, p.samples == 3 ? c : 0);
        if (p.bits == 1) v = p.scanned == RstColorType::gray_reverse() ? (v ? 0 : 255) : (v ? 255 : 0);
        rgb[c] = static_cast<unsigned char>(v);
    }
}

bool run(const Page& p, const std::string& folder) {
    const std::vector<unsigned char> bytes = page_bytes(p);
    RstHeader h;
    h.width = kWidth;
    h.height = kHeight;
    h.bits_per_sample = p.bits;
    h.samples_per_pixel = p.samples;
    h.color_type = p.scanned;
    const std::string bmp = folder + "/" + p.name + ".bmp";
    FILE* f = std::fopen(bmp.c_str(), "wb");
    if (!f) return false;
    BufferedFileOutputStorage out(f);
    try {
        RstRead* reader = RstReadRawFromByteArray::create(bytes.data(), h, scan_line_bytes(p), false, false);
        RstRead* converted = RstTransformColorTo::create(reader, p.target);
        RstWrite* writer = RstWriteBMP::create(converted, &out, 300, 300, false);
        while (writer->write() > 0) {
        }
        writer->release();
    } catch (const RstStatus& s) {
        std::fprintf(stderr, "%s: status %d\n", p.name, s.status());
        return false;
    }
    out.close();
    FILE* e = std::fopen((folder + "/" + p.name + ".ppm").c_str(), "wb");
    if (!e) return false;
    std::fprintf(e, "P6\n%u %u\n255\n", kWidth, kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            unsigned char rgb[3];
            shown(p, x, y, rgb);
            std::fwrite(rgb, 1, 3, e);
        }
    return std::fclose(e) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const Page pages[] = {
        {"bw_reversed", 1, 1, RstColorType::gray_reverse(), RstColorType::gray_reverse()},
        {"bw_to_gray", 1, 1, RstColorType::gray_reverse(), RstColorType::gray()},
        {"bw_gray", 1, 1, RstColorType::gray(), RstColorType::gray()},
        {"gray8", 8, 1, RstColorType::gray(), RstColorType::gray()},
        {"gray8_reversed", 8, 1, RstColorType::gray(), RstColorType::gray_reverse()},
        {"rgb24", 8, 3, RstColorType::rgb(), RstColorType::rgb()},
        {"gray8_to_rgb", 8, 1, RstColorType::gray(), RstColorType::rgb()},
    };
    int failed = 0;
    for (const Page& p : pages) {
        const bool ok = run(p, argv[1]);
        std::printf("%s %s\n", ok ? "wrote" : "FAILED", p.name);
        failed += !ok;
    }
    return failed ? 1 : 0;
}
