// IMT streams for the reader's tests and its fuzz target's seeds, built word by word after the
// layout: no library writer makes the IMT variant (the PDF page reader does, from a page).
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

struct ImtRecord {
    uint32_t type = 1;
    int32_t x = 0, y = 0, xe = 0, ye = 0;
    uint32_t w = 0, h = 0, line_bytes = 0, compression = 1, colour_space = 18;
    uint32_t white[3] = {255, 255, 255}, sep[3] = {0, 0, 0};
    uint32_t num_bytes = 0, position = 0;
    float a = 1, b = 0, c = 0, d = 1;
    int32_t e = 0, f = 0;
};

inline void imt_word(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void imt_float(std::vector<unsigned char>& out, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    imt_word(out, u);
}

// num_objects < 0: the records plus one.
inline std::vector<unsigned char> imt_stream(uint32_t xdim, uint32_t ydim, const std::vector<ImtRecord>& records,
                                             uint32_t sub_sampling = 1, int64_t num_objects = -1,
                                             uint32_t magic = 0x746D692E, bool terminated = true) {
    std::vector<unsigned char> out;
    for (uint32_t v : {magic, 0x00010000u, xdim, ydim, 300u, 300u, sub_sampling}) imt_word(out, v);
    for (const ImtRecord& r : records) {
        for (uint32_t v : {r.type, uint32_t(r.x), uint32_t(r.y), uint32_t(r.xe), uint32_t(r.ye), r.w, r.h, r.line_bytes,
                           r.compression, r.colour_space, r.white[0], r.white[1], r.white[2], r.sep[0], r.sep[1],
                           r.sep[2], r.num_bytes, r.position})
            imt_word(out, v);
        for (float v : {r.a, r.b, r.c, r.d}) imt_float(out, v);
        imt_word(out, uint32_t(r.e));
        imt_word(out, uint32_t(r.f));
    }
    if (terminated) {
        imt_word(out, 0xDEADFEED);
        imt_word(out, uint32_t(num_objects >= 0 ? num_objects : int64_t(records.size()) + 1));
    }
    return out;
}
