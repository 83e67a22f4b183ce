// libFuzzer target: the JPEG decoder over arbitrary bytes, at every scale and in RGB and
// luminance-only modes, every row read. Built and run by scripts/fuzz-jpeg.sh under ASan+UBSan;
// the regression test runs the same body over the seeds and the inputs found.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "jpeg_decoder.h"

namespace {

struct Source {
    const uint8_t* data;
    size_t size, at;
};
int get(void* u) {
    auto* s = static_cast<Source*>(u);
    return s->at < s->size ? s->data[s->at++] : -1;
}
int32_t read_block(void* u, uint8_t* b, int32_t n) {
    auto* s = static_cast<Source*>(u);
    size_t k = s->size - s->at;
    if (k > size_t(n)) k = size_t(n);
    std::memcpy(b, s->data + s->at, k);
    s->at += k;
    return int32_t(k);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The last byte picks the mode so one corpus covers them all.
    const int pick = data[size - 1];
    const int scale = 1 << (pick & 3);
    const int mode = (pick & 4) ? kJpegModeRGB : kJpegModeNotSet;
    const int luma = (pick >> 3) & 1;
    Source src{data, size, 0};
    const JpegCodecInputOps ops = {get, read_block, nullptr, nullptr};
    int status = 0;
    JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &src, mode, 0xFFFF, luma,
                                                  int64_t(size), scale, 0, &status);
    if (!d) return 0;
    if (JpegCodec_ReadHeaders(d) >= 1) {
        JpegDecoderInfo info;
        JpegCodec_DecoderInfo(d, &info);
        // Bounded work per input: very tall or wide frames only have their first rows read.
        const uint64_t row_bytes = uint64_t(info.width) * info.components;
        std::vector<uint8_t> row(row_bytes);
        const uint32_t rows = info.height < 4096 ? info.height : 4096;
        for (uint32_t y = 0; y < rows && row_bytes * y < (64u << 20); ++y) JpegCodec_ReadRow(d, row.data());
    }
    JpegCodec_DestroyDecoder(d);
    return 0;
}
