// The probe, then each reader's own path over the same bytes: GIF rows through the codec
// stream, Sun raster lines through the reading chain, a bare DIB, and the bytes as TIFF LZW
// code. Work per input is bounded so the fuzzer keeps its pace.
#include "probe_fuzz_body.h"

#include <climits>
#include <memory>
#include <vector>

#include "ByteArrayInputStorage.h"
#include "RstByteStream.h"
#include "RstGifCodec.h"
#include "RstImageInfo.h"
#include "RstLzwDecoder.h"
#include "RstReadBMPHeader.h"
#include "RstReadGIFHeader.h"
#include "RstReadSunras.h"
#include "RstStatus.h"

namespace {

constexpr uint64_t kMaxPixels = 1 << 20;

template <class F>
void guarded(F f) {
    try {
        f();
    } catch (const RstStatus&) {
    }
}

void gif_rows(ByteArrayInputStorage& storage) {
    storage.rewind();
    RstReadGIFHeader gif(&storage);
    if (gif.status != 1 || uint64_t{gif.header.width} * gif.header.height > kMaxPixels) return;
    storage.rewind();
    RstByteStream* stream = rstCreateStreamByDovrelInputStorage(&storage);
    if (!stream) return;
    CodecStream* codec = GifCodec_Open(stream, 0, INT_MAX);
    if (codec) {
        std::vector<unsigned char> line(gif.header.width + 1);
        for (uint32_t y = 0; y < gif.header.height && codec->row(codec, line.data()) == 1; ++y) {
        }
        codec->close(codec);
    }
    stream->close(stream);
}

void sun_lines(ByteArrayInputStorage& storage) {
    storage.rewind();
    RstSunrasHeader* sun = RstReadSunras::private_header(&storage);
    if (!sun) return;
    std::unique_ptr<RstSunrasHeader> owned(sun);
    if (uint64_t(sun->width) * uint64_t(sun->height) > kMaxPixels) return;
    RstRead* chain = RstReadSunras::create(&storage, sun);
    if (!chain) return;
    guarded([&] {
        std::vector<unsigned char> line(static_cast<size_t>(chain->read_size()) + 1);
        for (int y = 0; y < sun->height && chain->read(line.data()) > 0; ++y) {
        }
        chain->reset();
        (void)chain->skip(2);  // how many lines are left to skip is the input's business
    });
    chain->release();
}

void lzw_code(const uint8_t* data, size_t size) {
    if (size < 2) return;
    ByteArrayInputStorage storage(data + 2, static_cast<int>(size - 2));
    RstByteStream* stream = rstCreateStreamByDovrelInputStorage(&storage);
    if (!stream) return;
    const int line_size = 1 + data[0] % 64;
    const KestrinParams parameters{static_cast<uint32_t>(line_size), 64, 8u << 16 | 8u, 0, nullptr};
    CodecStream* lzw = LzwDecoder_Open(stream, data[1] % 4, 64, &parameters, line_size, 1 + data[1] % 12,
                                          (data[1] & 0x10) ? kLzwKindGif : kLzwKindTiff, (data[1] >> 5) & 1);
    if (lzw) {
        unsigned char line[64];
        for (int y = 0; y < 64 && lzw->row(lzw, line) == 1; ++y) {
        }
        lzw->close(lzw);
    }
    stream->close(stream);
}

}  // namespace

void probe_fuzz_one(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return;
    ByteArrayInputStorage storage(data, static_cast<int>(size));
    guarded([&] { delete RstImageInfo::create(&storage, 1); });
    guarded([&] { gif_rows(storage); });
    guarded([&] { sun_lines(storage); });
    guarded([&] {
        storage.rewind();
        RstReadDIBHeader dib;
        dib.read_info(&storage);
        dib.rst_header();
    });
    guarded([&] { lzw_code(data, size); });
}
