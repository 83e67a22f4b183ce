// The GIF block scan and the codec stream over the LZW decoder, with the interlaced row
// order undone through a buffer of the even rows.
#include "RstGifCodec.h"

#include <cstring>
#include <new>

#include "RstLzwDecoder.h"
#include "RstStatus.h"

namespace {

constexpr int kExtension = 0x21;
constexpr int kImage = 0x2C;
constexpr int kTrailer = 0x3B;

int get(RstByteStream* s) { return s->get_byte(s->storage); }
int read16(RstByteStream* s) { return s->read16(s->storage); }

void read_table(RstByteStream* s, unsigned char* table, int n) {
    for (int i = 0; i < (1 << n); ++i)
        for (int plane = 0; plane < 3; ++plane) {
            const int byte = get(s);
            table[plane * 256 + i] = static_cast<unsigned char>(byte < 0 ? 0 : byte);
        }
}

int scan(RstByteStream* s, GifDescription* d, int& n) {
    unsigned char signature[6];
    if (s->read(signature, 1, 6, s->storage) != 6 ||
        (std::memcmp(signature, "GIF87a", 6) != 0 && std::memcmp(signature, "GIF89a", 6) != 0))
        return RST_ERROR_NOT_FORMAT;
    read16(s);
    read16(s);
    const int packed = get(s);
    get(s);
    get(s);
    n = 0;
    if (packed > 0 && (packed & 0x80)) {
        n = (packed & 7) + 1;
        d->colour_table.reset(new (std::nothrow) unsigned char[3 * 256]());
        if (!d->colour_table) return RST_ERROR_MEMORY;
        read_table(s, d->colour_table.get(), n);
    }
    int result = 1;
    for (int b = get(s); b >= 0 && b != kTrailer; b = get(s)) {
        if (b == 0) continue;
        if (b == kExtension) {
            get(s);  // label
            unsigned char skipped[256];
            for (int length = get(s); length > 0; length = get(s))
                if (s->read(skipped, 1, length, s->storage) != length) break;
            continue;
        }
        if (b != kImage) {
            result = RST_ERROR_UNSUITABLE;
            continue;
        }
        read16(s);
        read16(s);
        // A field cut off by the end of data is an empty image.
        const int width = read16(s), height = read16(s);
        d->width = width < 0 ? 0 : width;
        d->height = height < 0 ? 0 : height;
        const int image_packed = get(s);
        if (image_packed > 0 && (image_packed & 0x80)) {
            n = (image_packed & 7) + 1;
            d->colour_table.reset(new (std::nothrow) unsigned char[3 * 256]());
            if (!d->colour_table) return RST_ERROR_MEMORY;
            read_table(s, d->colour_table.get(), n);
        } else if (!d->colour_table) {
            return RST_ERROR_UNSUITABLE;
        }
        d->interlace = image_packed > 0 ? (image_packed & 0x40) : 0;
        break;
    }
    return result;
}

}  // namespace

int GifCodec_ParseHeader(RstByteStream* stream, GifDescription* d, bool keep_colour_table) {
    const int previous_order = stream->set_byte_order(stream, 1);
    int n = 0;
    int result = scan(stream, d, n);
    if (result > 0) {
        const unsigned char* t = d->colour_table.get();
        if (n == 1)
            d->colour_code = 1u << 16 | (t && t[0] == 0 && t[256] == 0 && t[512] == 0 ? 0x48u : 0x49u);
        else
            d->colour_code = 8u << 16 | 8u;
    }
    d->status = result;
    if (!keep_colour_table) d->colour_table.reset();
    stream->set_byte_order(stream, previous_order);
    return result;
}

std::unique_ptr<GifDescription> GifCodec_Describe(RstByteStream* stream) {
    const int position = stream->tell(stream->storage);
    std::unique_ptr<GifDescription> d(new (std::nothrow) GifDescription);
    if (!d) return d;
    // Only a header that parses whole describes the image; a failed parse leaves the record zeroed
    // rather than half filled.
    if (GifCodec_ParseHeader(stream, d.get(), false) <= 0) *d = GifDescription{};
    stream->seek(position, 0, stream->storage);
    return d;
}

namespace {

struct GifStream {
    CodecStream base;
    GifDescription description;
    RstByteStream* stream;
    CodecStream* lzw;
    int line_size;
    int lines;
    // Interlaced images: the even rows of the first three passes, and the next row to hand out.
    std::unique_ptr<unsigned char[]> even_rows;
    int row;
};

GifStream* self_of(CodecStream* s) { return reinterpret_cast<GifStream*>(s); }

int gif_get_header(CodecStream* s, void* description) {
    auto* out = static_cast<KestrinParams*>(description);
    GifStream* g = self_of(s);
    const int status = g->lzw->describe(g->lzw, out);
    out->height = static_cast<uint32_t>(g->lines);
    return status;
}

int gif_read_line(CodecStream* s, unsigned char* line) {
    GifStream* g = self_of(s);
    return g->lzw->row(g->lzw, line);
}

int fill_even_rows(GifStream* g) {
    const int64_t height = g->description.height;
    const int64_t bytes = (height / 2 + 1) * g->line_size;
    if (bytes > kGifMaxInterlaceBuffer) return RST_ERROR_UNSUPPORTED_VARIANT;
    g->even_rows.reset(new (std::nothrow) unsigned char[static_cast<size_t>(bytes)]);
    if (!g->even_rows) return RST_ERROR_MEMORY;
    static const int kPasses[3][2] = {{0, 8}, {4, 8}, {2, 4}};
    for (const auto& pass : kPasses)
        for (int64_t r = pass[0]; r < height; r += pass[1]) {
            const int status = g->lzw->row(g->lzw, g->even_rows.get() + r / 2 * g->line_size);
            if (status != 1) return status;
        }
    return 1;
}

// Even rows come from the buffer, odd rows (the fourth pass, in order) straight from the data.
int gif_read_interlaced(CodecStream* s, unsigned char* line) {
    GifStream* g = self_of(s);
    if (!g->even_rows) {
        const int status = fill_even_rows(g);
        if (status != 1) {
            g->even_rows.reset();
            return status;
        }
    }
    const int row = g->row++;
    if (row % 2 == 1) return g->lzw->row(g->lzw, line);
    if (row >= g->description.height) return RST_ERROR_UNSUITABLE;
    std::memcpy(line, g->even_rows.get() + static_cast<int64_t>(row / 2) * g->line_size,
                static_cast<size_t>(g->line_size));
    return 1;
}

int gif_release(CodecStream* s) {
    if (!s) return RST_ERROR_ARGUMENT;
    GifStream* g = self_of(s);
    if (g->lzw) g->lzw->close(g->lzw);
    delete g;
    return 1;
}

}  // namespace

CodecStream* GifCodec_Open(RstByteStream* stream, int first_line, int line_count) {
    if (!stream) return JpegCodec_ErrorStream(RST_ERROR_ARGUMENT);
    const int p0 = stream->tell(stream->storage);
    GifStream* g = new (std::nothrow) GifStream{};
    if (!g) return JpegCodec_ErrorStream(RST_ERROR_MEMORY);
    auto fail = [&](int status) {
        stream->seek(p0, 0, stream->storage);
        gif_release(&g->base);
        return JpegCodec_ErrorStream(status);
    };
    const int parsed = GifCodec_ParseHeader(stream, &g->description, true);
    if (parsed <= 0) return fail(parsed);
    const int height = g->description.height;
    if (first_line >= height) first_line = height - 1;
    if (static_cast<int64_t>(first_line) + line_count > height) line_count = height - first_line;
    g->base = {1, &gif_get_header, g->description.interlace ? &gif_read_interlaced : &gif_read_line, &gif_release};
    g->stream = stream;
    g->line_size = g->description.width;
    g->lines = line_count;
    const KestrinParams record{static_cast<uint32_t>(g->description.width), static_cast<uint32_t>(height),
                                      8u << 16 | 8u, 0, g->description.colour_table.get()};
    const int min_code_size = stream->get_byte(stream->storage);
    const bool interlaced = g->description.interlace != 0;
    g->lzw = LzwDecoder_Open(stream, interlaced ? 0 : first_line, interlaced ? height : line_count, &record,
                             g->line_size, min_code_size, kLzwKindGif, 1);
    if (!g->lzw || g->lzw->status <= 0) {
        const int status = g->lzw ? g->lzw->status : RST_ERROR_MEMORY;
        return fail(status);
    }
    if (interlaced && first_line > 0) {
        std::unique_ptr<unsigned char[]> scratch(
            new (std::nothrow) unsigned char[static_cast<size_t>(g->line_size) + 1]);
        if (!scratch) return fail(RST_ERROR_MEMORY);
        for (int r = 0; r < first_line; ++r)
            if (gif_read_interlaced(&g->base, scratch.get()) != 1) break;
    }
    return &g->base;
}
