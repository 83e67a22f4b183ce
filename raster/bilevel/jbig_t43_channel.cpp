// The T.43 channels: the start marker, the "G3FAX" marker segments (version and resolution,
// gamut, illuminant, palette, end of segments), the bit-planes of one JBIG image, the end
// marker; lines are split into planes (Gray-coded where the type says so) and merged back.
#include <cstring>
#include <memory>
#include <new>

#include "InputStorage.h"
#include "jbig_channel_io.h"
#include "jbig_channels.h"

namespace {

constexpr uint8_t kSoi = 0xA8;   // start of a T.43 stream
constexpr uint8_t kEoi = 0xA9;
constexpr uint8_t kApp1 = 0xE1;  // segment with a 2-byte length
constexpr uint8_t kApp3 = 0xE3;  // segment with a 4-byte length
constexpr uint8_t kCodeVersion = 0x00, kCodeGamut = 0x01, kCodeIlluminant = 0x02, kCodePalette = 0x03, kCodeEnd = 0xFF;
constexpr uint32_t kMaxComponents = 4;

struct T43Type {
    uint16_t colour;        // of the image record
    uint32_t bits_per_pixel;
    bool palette;
    uint8_t type;           // of the version segment
    uint32_t components;
    uint8_t bits[4];        // per component
    bool gray_code;
    uint8_t segment_bits[4];
};

// What the encoder writes, by image record.
const T43Type kWriteTypes[] = {
    {JBIG_COLOUR_RGB, 3, false, 0, 3, {1, 1, 1, 0}, false, {3, 0, 0, 0}},
    {JBIG_COLOUR_CMYK, 3, false, 1, 3, {1, 1, 1, 0}, false, {3, 0, 0, 0}},
    {JBIG_COLOUR_CMYK, 4, false, 2, 4, {1, 1, 1, 1}, false, {4, 0, 0, 0}},
    {JBIG_COLOUR_ITU_LAB, 8, true, 16, 1, {8, 0, 0, 0}, false, {8, 0, 0, 0}},
    {JBIG_COLOUR_LSTAR, 8, false, 32, 1, {8, 0, 0, 0}, true, {8, 0, 0, 0}},
    {JBIG_COLOUR_GRAY, 8, false, 32, 1, {8, 0, 0, 0}, true, {8, 0, 0, 0}},
    {JBIG_COLOUR_ITU_LAB, 24, false, 48, 3, {8, 8, 8, 0}, true, {8, 8, 8, 0}},
};

uint64_t plane_memory(uint32_t planes, uint64_t rows, uint32_t width) { return planes * rows * ((uint64_t(width) + 7) / 8); }

// One component value of n bits at bit position pos of a packed line, and back.
inline uint32_t get_bits(const uint8_t* line, uint64_t pos, uint32_t n) {
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i, ++pos) v = v << 1 | ((line[pos >> 3] >> (7 - (pos & 7))) & 1);
    return v;
}

inline void put_bits(uint8_t* line, uint64_t pos, uint32_t n, uint32_t v) {
    for (uint32_t i = 0; i < n; ++i, ++pos)
        if ((v >> (n - 1 - i)) & 1) line[pos >> 3] |= uint8_t(0x80 >> (pos & 7));
}

// The planes of the components, most significant bit of component 0 first.
struct PlaneLayout {
    uint32_t components = 0;
    uint32_t bits[kMaxComponents] = {};
    bool gray_code = false;
    uint32_t planes = 0;
    uint32_t bits_per_pixel = 0;
};

void split_line(const PlaneLayout& l, const uint8_t* line, uint32_t width, uint8_t* const* rows) {
    const uint32_t stride = (width + 7) / 8;
    for (uint32_t p = 0; p < l.planes; ++p) std::memset(rows[p], 0, stride);
    for (uint32_t x = 0; x < width; ++x) {
        uint64_t pos = uint64_t(x) * l.bits_per_pixel;
        uint32_t plane = 0;
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        for (uint32_t c = 0; c < l.components; ++c) {
            const uint32_t n = l.bits[c];
            const uint32_t v = get_bits(line, pos, n);
            pos += n;
            const uint32_t coded = l.gray_code ? v ^ (v >> 1) : v;
            for (uint32_t b = 0; b < n; ++b, ++plane)
                if ((coded >> (n - 1 - b)) & 1) rows[plane][x >> 3] |= mask;
        }
    }
}

void merge_line(const PlaneLayout& l, const uint8_t* const* rows, uint32_t width, uint8_t* line) {
    std::memset(line, 0, (uint64_t(width) * l.bits_per_pixel + 7) / 8);
    for (uint32_t x = 0; x < width; ++x) {
        uint64_t pos = uint64_t(x) * l.bits_per_pixel;
        uint32_t plane = 0;
        const uint32_t shift = 7 - (x & 7);
        for (uint32_t c = 0; c < l.components; ++c) {
            const uint32_t n = l.bits[c];
            uint32_t v = 0, bit = 0;
            for (uint32_t b = 0; b < n; ++b, ++plane) {
                const uint32_t coded = (rows[plane][x >> 3] >> shift) & 1;
                bit = l.gray_code && b > 0 ? coded ^ bit : coded;
                v = v << 1 | bit;
            }
            put_bits(line, pos, n, v);
            pos += n;
        }
    }
}

// ---- encoder ----

struct T43Encoder {
    CodecStream base;
    std::unique_ptr<JbigCodec> codec;
    RstByteStream* out;
    int32_t l0, mx, options;
    uint32_t width, height;
    PlaneLayout layout;
    bool smid;
    uint32_t rows;  // per plane buffer
    uint32_t stride;
    std::unique_ptr<uint8_t[]> planes;
    std::unique_ptr<uint8_t*[]> row_ptrs;
    uint32_t received, coded;
};

T43Encoder* encoder_of(CodecStream* s) { return reinterpret_cast<T43Encoder*>(s); }

bool put(RstByteStream* out, uint32_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        if (out->put_byte(int((v >> (8 * i)) & 0xFF), out->storage) == -1) return false;
    return true;
}

bool put_marker_id(RstByteStream* out, uint8_t marker, uint32_t length, int length_bytes, bool g4, uint8_t code) {
    return put(out, 0xFF, 1) && put(out, marker, 1) && put(out, length, length_bytes) && put(out, 'G', 1) &&
           put(out, g4 ? '4' : '3', 1) && put(out, 'F', 1) && put(out, 'A', 1) && put(out, 'X', 1) && put(out, code, 1);
}

int t43_start(CodecStream* s, void* description) {
    T43Encoder* e = encoder_of(s);
    const KestrinWriteParams* d = static_cast<const KestrinWriteParams*>(description);
    const uint16_t colour = uint16_t(d->params.format & 0xFFFF);
    const uint32_t bpp = d->params.format >> 16;
    const unsigned char* palette = d->params.table;
    const T43Type* type = nullptr;
    bool colour_known = false;
    for (const T43Type& t : kWriteTypes) {
        if (t.colour != colour) continue;
        colour_known = true;
        if (t.bits_per_pixel == bpp) type = &t;
    }
    if (!colour_known) return kJbigStatusColourCode;
    // A palette only with the palette type, and that type only with one: checked before a byte
    // is written, so a refused image leaves no partial segment behind.
    if (!type || type->palette != (palette != nullptr)) return kJbigStatusBitDepth;
    e->width = d->params.width;
    e->height = d->params.height;
    PlaneLayout& l = e->layout;
    l.components = type->components;
    for (uint32_t c = 0; c < l.components; ++c) l.bits[c] = type->bits[c];
    l.gray_code = type->gray_code;
    l.planes = 0;
    for (uint32_t c = 0; c < l.components; ++c) l.planes += l.bits[c];
    l.bits_per_pixel = bpp;

    RstByteStream* out = e->out;
    const bool g4 = e->options & JBIG_CHANNEL_G4FAX;
    const uint32_t resolution = static_cast<uint32_t>(d->option_value);
    bool ok = put(out, 0xFF, 1) && put(out, kSoi, 1) && put_marker_id(out, kApp1, 0x12, 2, g4, kCodeVersion) &&
              put(out, 0x07CD, 2) && put(out, resolution & 0xFFFF, 2) && put(out, 0, 1) && put(out, type->type, 1);
    for (int i = 0; i < 4 && ok; ++i) ok = put(out, type->segment_bits[i], 1);
    if (ok && (type->type == 16 || type->type == 48)) {
        const uint32_t na = type->type == 16 ? 8 : type->bits[1], nb = type->type == 16 ? 8 : type->bits[2];
        const uint32_t gamut[6] = {0, 100, 1u << (na - 1), 1, (1u << (nb - 3)) + (1u << (nb - 2)), 1};
        ok = put_marker_id(out, kApp1, 0x14, 2, g4, kCodeGamut);
        for (int i = 0; i < 6 && ok; ++i) ok = put(out, gamut[i], 2);
        ok = ok && put_marker_id(out, kApp1, 0x0C, 2, g4, kCodeIlluminant) && put(out, 0, 1) && put(out, 'D', 1) &&
             put(out, '5', 1) && put(out, '0', 1);
    }
    if (ok && palette) {
        const uint32_t n = 1u << type->bits[0];
        ok = put_marker_id(out, kApp3, 16 + 3 * n, 4, g4, kCodePalette) && put(out, 0, 1) && put(out, 0, 1) && put(out, n, 4);
        for (uint32_t i = 0; i < n && ok; ++i)
            ok = put(out, palette[i], 1) && put(out, palette[256 + i], 1) && put(out, palette[512 + i], 1);
    }
    ok = ok && put_marker_id(out, kApp1, 0x08, 2, g4, kCodeEnd);
    if (!ok) return jbig_status(JBIG_ERR_IO);

    JbigCodec* c = e->codec.get();
    jbig_setup_encoder(c, JBIG_MODE_T43, e->width, e->height, out, e->l0, e->mx, e->options);
    jbig_set_planes(c, l.planes);
    e->smid = !(e->options & JBIG_CHANNEL_PLANE_BY_PLANE);
    jbig_set_order(c, JBIG_ORDER_ILEAVE | (e->smid ? JBIG_ORDER_SMID : 0));
    if (jbig_write_header(c) || jbig_start(c)) return jbig_status(c->error);

    const uint32_t l0 = jbig_l0(c);
    e->rows = e->smid && l0 < e->height ? l0 : e->height;
    e->stride = (e->width + 7) / 8;
    const uint64_t bytes = plane_memory(l.planes, e->rows, e->width);
    if (bytes > kJbigPlaneMemoryCap) return -1;
    e->planes.reset(new (std::nothrow) uint8_t[bytes]);
    e->row_ptrs.reset(new (std::nothrow) uint8_t*[l.planes]);
    if (!e->planes || !e->row_ptrs) return -1;
    return 1;
}

int t43_write(CodecStream* s, unsigned char* line) {
    T43Encoder* e = encoder_of(s);
    JbigCodec* c = e->codec.get();
    if (!c || !e->planes) return e->coded >= e->height && !c ? 1 : -3;
    if (e->received >= e->height) return 1;
    const uint32_t row = e->received % e->rows;
    const uint64_t plane_bytes = uint64_t(e->rows) * e->stride;
    for (uint32_t p = 0; p < e->layout.planes; ++p) e->row_ptrs[p] = e->planes.get() + p * plane_bytes + uint64_t(row) * e->stride;
    split_line(e->layout, line, e->width, e->row_ptrs.get());
    ++e->received;
    if (e->received % e->rows != 0 && e->received != e->height) return 1;
    // Code the buffered rows in the order the codec asks for planes and lines.
    const uint64_t batch = uint64_t(e->received - e->coded) * e->layout.planes;
    for (uint64_t i = 0; i < batch; ++i) {
        const uint32_t p = jbig_plane(c), y = jbig_line(c);
        if (p >= e->layout.planes || y >= e->height) break;
        const uint32_t r = e->smid ? y % jbig_l0(c) : y;
        if (jbig_encode_line(c, e->planes.get() + p * plane_bytes + uint64_t(r) * e->stride)) return jbig_status(c->error);
    }
    e->coded = e->received;
    if (e->coded == e->height) {
        jbig_finish(c);
        const bool ok = put(e->out, 0xFF, 1) && put(e->out, kEoi, 1);
        const int32_t err = c->error;
        e->codec.reset();
        e->planes.reset();
        if (err) return jbig_status(err);
        if (!ok) return jbig_status(JBIG_ERR_IO);
    }
    return 1;
}

int t43_close(CodecStream* s) {
    T43Encoder* e = encoder_of(s);
    int status = 1;
    if (e->codec) {
        // Incomplete: the last stripes and the end marker are missing.
        JbigCodec* c = e->codec.get();
        if (c->state != JBIG_ENC_INIT && c->state != JBIG_ENC_HEADER) jbig_finish(c);
        status = c->error ? jbig_status(c->error) : jbig_status(JBIG_ERR_STATE);
    }
    delete e;
    return status;
}

// ---- decoder ----

struct T43Decoder {
    CodecStream base;
    std::unique_ptr<JbigCodec> codec;
    InputStorage* storage;
    uint32_t width;
    PlaneLayout layout;
    uint32_t info_bpp;
    uint16_t info_colour;
    uint8_t t43_type;
    uint8_t segment_bits[4];
    int32_t resolution;
    bool has_palette;
    uint8_t palette[768];
    bool smid;
    uint32_t l0, rows, stride;
    uint32_t lines, decoded, delivered;
    std::unique_ptr<uint8_t[]> planes;
    std::unique_ptr<const uint8_t*[]> row_ptrs;
};

T43Decoder* t43_decoder_of(CodecStream* s) { return reinterpret_cast<T43Decoder*>(s); }
const T43Decoder* t43_decoder_of(const CodecStream* s) { return reinterpret_cast<const T43Decoder*>(s); }

int t43_info(CodecStream* s, void* description) {
    auto* record = static_cast<KestrinParams*>(description);
    T43Decoder* d = t43_decoder_of(s);
    *record = KestrinParams{};
    record->width = d->width;
    record->height = d->lines;
    record->format = d->info_bpp << 16 | d->info_colour;
    record->layout = kKestrinLayoutFromStage;
    record->table = d->has_palette ? d->palette : nullptr;
    return 1;
}

int t43_read(CodecStream* s, unsigned char* line) {
    T43Decoder* d = t43_decoder_of(s);
    JbigCodec* c = d->codec.get();
    if (d->delivered >= d->lines) return 0;
    const uint64_t plane_bytes = uint64_t(d->rows) * d->stride;
    if (d->delivered >= d->decoded) {
        uint64_t batch = d->smid ? d->l0 : d->lines;
        batch *= d->layout.planes;
        for (uint64_t i = 0; i < batch; ++i) {
            const uint32_t p = c->plane, y = c->y;
            if (p >= c->p || y >= c->yd) break;
            const uint32_t r = d->smid ? y % d->l0 : y;
            if (r >= d->rows) return jbig_status(jbig_fail(c, JBIG_ERR_NEWLEN));
            if (jbig_decode_line(c, d->planes.get() + p * plane_bytes + uint64_t(r) * d->stride)) return jbig_status(c->error);
            if (p + 1 == d->layout.planes) ++d->decoded;
            if (d->smid && c->plane == 0 && p + 1 == d->layout.planes && c->y % d->l0 == 0) break;
        }
        if (c->yd < d->lines) d->lines = c->yd;
        if (d->delivered >= d->decoded || d->delivered >= d->lines) return 0;
    }
    const uint32_t row = d->smid ? d->delivered % d->l0 : d->delivered;
    for (uint32_t p = 0; p < d->layout.planes; ++p) d->row_ptrs[p] = d->planes.get() + p * plane_bytes + uint64_t(row) * d->stride;
    merge_line(d->layout, d->row_ptrs.get(), d->width, line);
    ++d->delivered;
    return 1;
}

int t43_release(CodecStream* s) {
    T43Decoder* d = t43_decoder_of(s);
    JbigCodec* c = d->codec.get();
    if (c->state != JBIG_DEC_HEADER && !c->error) jbig_finish(c);
    delete d;
    return 1;
}

// The prologue reader: bytes, markers and segments of the storage, each failure a status.
class Prologue {
public:
    explicit Prologue(InputStorage* storage) : storage_(storage) {}
    bool byte(uint32_t& v) {
        const int b = storage_->get();
        if (b < 0) return false;
        v = uint32_t(b);
        return true;
    }
    bool number(uint32_t& v, int bytes) {
        v = 0;
        for (int i = 0; i < bytes; ++i) {
            uint32_t b;
            if (!byte(b)) return false;
            v = v << 8 | b;
        }
        return true;
    }
    bool skip(uint64_t n) {
        uint32_t b;
        for (; n; --n)
            if (!byte(b)) return false;
        return true;
    }
    // Up to a 0xFF, past further 0xFF bytes, the code after them.
    bool marker(uint32_t& code) {
        uint32_t b = 0;
        do {
            if (!byte(b)) return false;
        } while (b != 0xFF);
        do {
            if (!byte(b)) return false;
        } while (b == 0xFF);
        code = b;
        return true;
    }

private:
    InputStorage* storage_;
};

int read_prologue(T43Decoder* d) {
    Prologue in(d->storage);
    uint32_t code;
    if (!in.marker(code) || code != kSoi) return -12;
    for (;;) {
        if (!in.marker(code)) return -11;
        if (code != kApp1 && code != kApp3) return -3;
        uint32_t length;
        if (!in.number(length, code == kApp1 ? 2 : 4)) return -11;
        int64_t left = int64_t(length) - (code == kApp1 ? 2 : 4);
        uint32_t id[5], segment;
        for (uint32_t& b : id)
            if (!in.byte(b)) return -11;
        // The second letter names the fax group; any is taken.
        if (id[0] != 'G' || id[2] != 'F' || id[3] != 'A' || id[4] != 'X') return -3;
        if (!in.byte(segment)) return -11;
        left -= 6;
        if (left < 0) return -3;
        switch (segment) {
        case kCodeVersion: {
            if (left != 10) return -3;
            uint32_t resolution, type;
            if (!in.skip(2) || !in.number(resolution, 2) || !in.skip(1) || !in.byte(type)) return -11;
            for (uint8_t& b : d->segment_bits) {
                uint32_t v;
                if (!in.byte(v)) return -11;
                b = uint8_t(v);
            }
            d->resolution = int32_t(resolution);
            d->t43_type = uint8_t(type);
            break;
        }
        case kCodeGamut:
        case kCodeIlluminant:
            if (!in.skip(uint64_t(left))) return -11;
            break;
        case kCodePalette: {
            uint32_t form, n;
            if (!in.number(form, 2) || !in.number(n, 4)) return -11;
            const int32_t count = int32_t(n);
            if (count <= 0) break;
            if (count > 256) return -50;
            std::memset(d->palette, 0, sizeof d->palette);
            for (int32_t i = 0; i < count; ++i)
                for (int k = 0; k < 3; ++k) {
                    uint32_t v;
                    if (!in.number(v, form == 0 ? 1 : 2)) return -11;
                    d->palette[k * 256 + i] = uint8_t(form == 0 ? v : v >> 4);
                }
            d->has_palette = true;
            break;
        }
        case kCodeEnd: return 1;
        default: break;
        }
    }
}

// Components, bits and Gray code of a T.43 type, and the image type it reads back as.
int layout_of(T43Decoder* d) {
    PlaneLayout& l = d->layout;
    switch (d->t43_type) {
    case 0: case 1: case 2:
        l.components = d->t43_type == 2 ? 4 : 3;
        for (uint32_t c = 0; c < l.components; ++c) l.bits[c] = 1;
        d->info_colour = d->t43_type == 0 ? JBIG_COLOUR_RGB : JBIG_COLOUR_CMYK;
        break;
    case 16: case 17:
        l.components = 1;
        l.bits[0] = 8;
        d->info_colour = JBIG_COLOUR_ITU_LAB;
        break;
    case 32:
        l.components = 1;
        l.bits[0] = d->segment_bits[0];
        l.gray_code = true;
        d->info_colour = JBIG_COLOUR_LSTAR;
        break;
    case 48:
        l.components = 3;
        for (uint32_t c = 0; c < 3; ++c) l.bits[c] = d->segment_bits[c];
        l.gray_code = true;
        d->info_colour = JBIG_COLOUR_ITU_LAB;
        break;
    default: return kJbigStatusColourCode;
    }
    l.planes = 0;
    for (uint32_t c = 0; c < l.components; ++c) {
        if (l.bits[c] == 0 || l.bits[c] > 16) return kJbigStatusBitDepth;
        l.planes += l.bits[c];
    }
    l.bits_per_pixel = l.planes;
    d->info_bpp = l.planes;
    return 1;
}

int open_t43(T43Decoder* d) {
    int status = read_prologue(d);
    if (status != 1) return status;
    JbigCodec* c = d->codec.get();
    if (jbig_read_header(c)) return jbig_open_status(c->error);
    d->width = c->xd;
    d->lines = jbig_lines_to_deliver(c->yd);
    status = layout_of(d);
    if (status != 1) return status;
    // Merging reads every plane the type names, so the image must carry exactly those.
    if (c->p != d->layout.planes) return kJbigStatusBitDepth;
    d->smid = c->order & JBIG_ORDER_SMID;
    d->l0 = c->l0;
    d->rows = d->smid && d->l0 < d->lines ? d->l0 : d->lines;
    d->stride = (d->width + 7) / 8;
    if (d->rows > kJbigAheadLineBound || uint64_t(d->rows) * d->width > kJbigAheadPixelBound)
        return JBIG_STATUS_TOO_LARGE;
    const uint64_t bytes = plane_memory(d->layout.planes, d->rows, d->width);
    if (bytes > kJbigPlaneMemoryCap) return -1;
    // Every row is decoded before it is merged, so the buffers need no clearing.
    d->planes.reset(new (std::nothrow) uint8_t[bytes]);
    d->row_ptrs.reset(new (std::nothrow) const uint8_t*[d->layout.planes]);
    if (!d->planes || !d->row_ptrs) return -1;
    if (jbig_start(c)) return jbig_status(c->error);
    return 1;
}

}  // namespace

CodecStream* jbig_t43_open_encoder(RstByteStream* out, int32_t l0, int32_t mx, int32_t options) {
    return jbig_open_encoder_channel<T43Encoder>(out, l0, mx, options, {1, &t43_start, &t43_write, &t43_close});
}

CodecStream* jbig_t43_open_decoder(InputStorage* storage, int* status) {
    return jbig_open_decoder_channel<T43Decoder>(storage, status, JBIG_MODE_T43, {1, &t43_info, &t43_read, &t43_release},
                                                 &open_t43);
}

int32_t jbig_t43_resolution(const CodecStream* decoder) { return decoder ? t43_decoder_of(decoder)->resolution : 0; }
