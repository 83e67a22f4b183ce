// Band inputs of the application escape as an application lays them out, and JPEG streams made
// by libjpeg's own cjpeg from pixels the test chooses.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app_band.h"
#include "test_files.h"
#include "test_python.h"

namespace bandtest {

using Bytes = std::vector<BYTE>;

// Offsets of the records in the inputs built here.
inline constexpr DWORD kRasterAt = kBandHeaderSize, kFormatAt = kRasterAt + kBandRasterSize,
                       kRectAt = kFormatAt + kBandFormatSize, kDataAt = kRectAt + kBandRectSize;

struct Band {
    Bytes piece;           // this piece's data
    DWORD total = 0;       // the group's length; 0: the piece's
    DWORD pieceOffset = 0;
    WORD group = 0;
    WORD rotation = 0;
    LONG x = 0, y = 0;
    WORD destWidth = 16, destHeight = 8, sourceWidth = 16, sourceHeight = 8;
    WORD reserved = 0;
    DWORD format = kBandFormatJpeg;
    DWORD rop = kBandRopSrcCopy;
    bool rect = false;
    WORD rectBox[4] = {0, 0, 0, 0};
};

inline void put16(Bytes& b, DWORD at, WORD v) { std::memcpy(&b[at], &v, 2); }
inline void put32(Bytes& b, DWORD at, DWORD v) { std::memcpy(&b[at], &v, 4); }

inline Bytes input(const Band& s) {
    Bytes b(kDataAt + s.piece.size());
    put32(b, 0, DWORD(b.size()));
    put32(b, 4, kRasterAt);
    put32(b, 8, s.total ? s.total : DWORD(s.piece.size()));
    put32(b, 12, s.pieceOffset);
    put32(b, 16, DWORD(s.piece.size()));
    put16(b, 20, s.group);
    put16(b, 22, s.rotation);
    put32(b, 24, s.rect ? kRectAt : 0);
    put32(b, kRasterAt, DWORD(s.x));
    put32(b, kRasterAt + 4, DWORD(s.y));
    put16(b, kRasterAt + 8, s.destWidth);
    put16(b, kRasterAt + 10, s.destHeight);
    put16(b, kRasterAt + 12, s.reserved);
    put16(b, kRasterAt + 16, s.sourceWidth);
    put16(b, kRasterAt + 18, s.sourceHeight);
    put32(b, kRasterAt + 20, kDataAt);
    put32(b, kRasterAt + 24, kFormatAt);
    put32(b, kRasterAt + 28, s.rop);
    put32(b, kFormatAt, s.sourceWidth);
    put32(b, kFormatAt + 4, s.sourceHeight);
    put32(b, kFormatAt + 8, s.format);
    for (int i = 0; i < 4; ++i) put16(b, kRectAt + 2 * i, s.rectBox[i]);
    if (!s.piece.empty()) std::memcpy(b.data() + kDataAt, s.piece.data(), s.piece.size());
    return b;
}

// width x height pixels of `components` (1 or 3) samples, a pattern that varies across both axes.
inline Bytes pixels(int width, int height, int components) {
    Bytes p(size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                p[(size_t(y) * width + x) * components + c] = BYTE((x * 16 + y * 24 + c * 80) & 0xFF);
    return p;
}

inline std::filesystem::path scratch(const std::string& name) {
    static int serial = 0;
    return std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / (name + std::to_string(++serial));
}

// A baseline JPEG of the pixels, by cjpeg; empty when cjpeg fails.
inline Bytes jpeg(int width, int height, int components, int quality = 90) {
    const auto base = scratch("band");
    const Bytes p = pixels(width, height, components);
    std::string pnm = (components == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    pnm.append(p.begin(), p.end());
    m714e::test::put(base.string() + ".pnm", pnm);
    const std::string cmd = "cjpeg -quality " + std::to_string(quality) + " '" + base.string() + ".pnm' >'" +
                            base.string() + ".jpg' 2>/dev/null";
    if (m714e::test::shell(cmd) != 0) return {};
    const std::string j = m714e::test::slurp(base.string() + ".jpg");
    return Bytes(j.begin(), j.end());
}

// The pixels djpeg decodes from a JPEG stream (PNM rows, 8-bit samples).
inline Bytes djpeg(const Bytes& stream) {
    const auto base = scratch("djpeg");
    m714e::test::put(base.string() + ".jpg", std::string(stream.begin(), stream.end()));
    const std::string cmd = "djpeg -pnm '" + base.string() + ".jpg' >'" + base.string() + ".pnm' 2>/dev/null";
    if (m714e::test::shell(cmd) != 0) return {};
    const std::string pnm = m714e::test::slurp(base.string() + ".pnm");
    // Magic, width, height and maximum, each followed by one white-space byte.
    size_t at = 0;
    for (int fields = 0; fields < 4 && at < pnm.size(); ++fields) {
        while (at < pnm.size() && std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
        while (at < pnm.size() && !std::isspace(static_cast<unsigned char>(pnm[at]))) ++at;
    }
    ++at;
    return at <= pnm.size() ? Bytes(pnm.begin() + std::ptrdiff_t(at), pnm.end()) : Bytes{};
}

}  // namespace bandtest
