// libFuzzer entry for the three CCITT decoders: the first bytes choose the decoder, its
// options and the image size, the rest is the coded data.
#include <cstdint>
#include <cstring>
#include <vector>

#include "RstCCITTOption.h"
#include "RstDecodeCCITT.h"
#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstStatus.h"
#include "RstTestSources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    const int kind = (data[0] & 3) % 3;
    const bool end_marker = data[0] & 4, eol = data[0] & 8, fill = data[0] & 16;
    const uint32_t width = 1 + ((uint32_t(data[1]) << 8 | data[2]) % 7000);
    const uint32_t height = 1 + data[3] % 64;
    const int chunk = 1 + (data[0] >> 5) * 150;
    RstRead* src = RstTestChunkSource::create(rst_test_header(width, height, 1, 1, kind + 1), data + 4, size - 4, chunk);
    RstRead* dec = nullptr;
    try {
        if (kind == 0) {
            RstMHOption o(end_marker, false, eol, false, fill);
            dec = RstDecodeMH::create(src, &o);
        } else if (kind == 1) {
            RstMROption o(end_marker, false, false, fill, 0);
            dec = RstDecodeMR::create(src, &o);
        } else {
            RstMMROption o(end_marker, false, fill);
            dec = RstDecodeMMR::create(src, &o);
        }
    } catch (const RstStatus&) {
        src->release();
        return 0;
    }
    // Exactly the list size the stage promises, so a write past it shows.
    std::vector<uint8_t> line(size_t(dec->read_size()));
    try {
        for (uint32_t y = 0; y <= height; ++y) {
            int n = dec->read(line.data());
            if (n == 0) break;
            if (n < 8 || n > int(line.size())) __builtin_trap();
            int32_t prev = -2;
            for (int off = 0; off + 8 <= n; off += 8) {
                int32_t pair[2];
                std::memcpy(pair, line.data() + off, 8);
                if (pair[0] == -1) break;
                // Runs stay inside the line, ordered and maximal.
                if (pair[0] <= prev + 1 || pair[1] < pair[0] || uint32_t(pair[1]) >= width) __builtin_trap();
                prev = pair[1];
            }
        }
    } catch (const RstStatus&) {
    }
    dec->release();
    return 0;
}
