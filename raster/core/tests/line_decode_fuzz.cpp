// libFuzzer entry over the line decoders of the core: the first bytes choose the geometry,
// the rest is Sun raster code for RstByteDecode and raw bytes for RstReadRaw (bottom-up and
// top-down, with bytes per line from the input). Every failure must come out as RstStatus.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstByteDecode.h"
#include "RstReadCode.h"
#include "RstReadRaw.h"
#include "RstStatus.h"

namespace {

void drain(RstRead* stage) {
    std::vector<unsigned char> line(static_cast<size_t>(stage->read_size()) + 1);
    int lines = 0;
    while (stage->read(line.data()) > 0 && ++lines < 4096) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    RstHeader h;
    h.width = 1 + data[0] % 64;
    h.height = 1 + data[1] % 64;
    h.bits_per_sample = (data[2] & 1) ? 8 : 1;
    h.samples_per_pixel = (data[2] & 2) ? 3 : 1;
    h.color_type = h.samples_per_pixel == 3 ? RstColorType::rgb() : RstColorType::gray();
    int extra = data[3] % 8;
    const uint8_t* body = data + 4;
    int length = static_cast<int>(size - 4);
    unsigned char none = 0;
    const void* bytes = length > 0 ? static_cast<const void*>(body) : &none;

    try {
        ByteArrayInputStorage in(bytes, length);
        RstHeader coded = h;
        coded.encode_type = RST_ENCODE_SUN_RASTER;
        RstReadCode* code = RstReadCode::create(&in, 1 + data[3] % 16, coded, false);
        RstByteDecode* decode = RstByteDecode::create(code);
        try {
            drain(decode);
        } catch (const RstStatus&) {
        }
        decode->release();
    } catch (const RstStatus&) {
    }
    try {
        ByteArrayInputStorage in(bytes, length);
        RstReadRaw* raw = RstReadRaw::create(&in, h, h.line_size() + extra, (data[2] & 4) != 0, (data[2] & 8) != 0);
        drain(raw);
        raw->skip(static_cast<int>(data[3]));
        raw->reset();
        drain(raw);
        raw->release();
    } catch (const RstStatus&) {
    }
    return 0;
}
