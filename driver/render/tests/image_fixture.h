// The images of a stream as the independent PCL XL reader decodes them (its --images output),
// and pictures from ImageMagick's built-ins and fonts as engine bitmaps.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <windows.h>
#include <winddi.h>

#include "eng_testing.h"
#include "render_fixture.h"
#include "test_files.h"
#include "test_python.h"

namespace rendertest {

struct DecodedImage {
    DWORD width = 0, height = 0, components = 0, bits = 0, mapping = 0;
    std::string modes;  // the CompressMode of each block, comma-separated
    std::string palette;  // hex, or "-"
    std::vector<BYTE> pixels;  // rows without padding
};

// Every image of a piece of a stream read in the state `in` (empty: a whole job or stream), in
// order; the reader's status must be 0.
inline std::vector<DecodedImage> decodeImages(const std::vector<BYTE>& stream, const std::string& in = "page") {
    namespace fs = std::filesystem;
    static int serial = 0;
    const fs::path base = fs::path(std::getenv("M714E_HOST_ROOT")) / ("images" + std::to_string(++serial));
    fs::create_directories(base);
    m714e::test::put((base / "s.xl").string(), std::string(stream.begin(), stream.end()));
    const std::string cmd = "/usr/bin/python3 " M714E_RENDER_TEST_DIR "/pclxl_decode.py " +
                            (in.empty() ? std::string() : "--in " + in + " ") + "--images '" +
                            base.string() + "' '" + (base / "s.xl").string() + "' >/dev/null 2>'" +
                            (base / "err").string() + "'";
    const int rc = m714e::test::shell(cmd);
    EXPECT_EQ(rc, 0) << m714e::test::slurp((base / "err").string());
    std::vector<DecodedImage> out;
    for (int n = 0;; ++n) {
        const fs::path txt = base / ("image-" + std::to_string(n) + ".txt");
        if (!fs::exists(txt)) break;
        DecodedImage d;
        std::istringstream in2(m714e::test::slurp(txt.string()));
        in2 >> d.width >> d.height >> d.components >> d.bits >> d.mapping >> d.modes >> d.palette;
        const std::string raw = m714e::test::slurp((base / ("image-" + std::to_string(n) + ".raw")).string());
        d.pixels.assign(raw.begin(), raw.end());
        out.push_back(std::move(d));
    }
    return out;
}

// Raw 8-bit RGB (or gray) pixels of an ImageMagick picture, made by its own convert.
struct Picture {
    LONG width = 0, height = 0;
    std::vector<BYTE> pixels;
};

inline Picture magick(const std::string& args, LONG width, LONG height, bool gray) {
    namespace fs = std::filesystem;
    static int serial = 0;
    const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / ("picture" + std::to_string(++serial));
    const std::string cmd = "convert " + args + " -depth 8 " + (gray ? "gray:'" : "rgb:'") + out.string() + "' 2>/dev/null";
    Picture p;
    if (m714e::test::shell(cmd) != 0) return p;
    const std::string raw = m714e::test::slurp(out.string());
    p.width = width, p.height = height;
    p.pixels.assign(raw.begin(), raw.end());
    if (p.pixels.size() != size_t(width) * height * (gray ? 1 : 3)) p.pixels.clear();
    return p;
}

// A 24-bit engine bitmap (blue first, bottom-up as DIBs are) holding the RGB picture.
inline SURFOBJ* bitmapOf(engtest::EngineObjects& eng, const Picture& p) {
    SURFOBJ* s = eng.bitmap(p.width, p.height, BMF_24BPP, true);
    for (LONG y = 0; y < p.height; ++y) {
        BYTE* row = static_cast<BYTE*>(s->pvScan0) + INT64(s->lDelta) * y;
        for (LONG x = 0; x < p.width; ++x) {
            const BYTE* c = &p.pixels[(size_t(y) * p.width + x) * 3];
            row[3 * x] = c[2], row[3 * x + 1] = c[1], row[3 * x + 2] = c[0];
        }
    }
    return s;
}

inline double psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / double(a.size())));
}

}  // namespace rendertest
