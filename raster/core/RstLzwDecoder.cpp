// The LZW decoder: codes from an input block, strings through the prefix and suffix tables
// onto a stack, bytes popped off it.
#include "RstLzwDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RstStatus.h"

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxWidth = 12;
constexpr int kStackStart = 1024;
constexpr int kStackStep = 256;
constexpr int kNoCode = -1;

struct Lzw {
    CodecStream base;
    RstByteStream* stream;
    KestrinParams header;
    int kind;
    int line_size;

    unsigned char block[256];
    int block_size;
    int block_pos;
    bool input_ended;
    bool lsb_first;
    uint32_t bits;
    int bit_count;

    int initial_width;
    int width;
    int clear;
    int end;
    int next;
    int limit;
    int previous;
    bool ended;
    unsigned char first_byte;

    uint16_t prefix[kTableSize];
    unsigned char suffix[kTableSize];

    unsigned char* stack;
    int stack_capacity;
    int stack_count;
};

Lzw* self_of(CodecStream* s) { return reinterpret_cast<Lzw*>(s); }

int limit_for(const Lzw* z) { return (1 << z->width) - (z->kind == kLzwKindTiff ? 1 : 0); }

// GIF data comes in sub-blocks of a length byte and that many bytes; a length of 0 ends it.
bool refill(Lzw* z) {
    RstByteStream* s = z->stream;
    z->block_pos = 0;
    z->block_size = 0;
    if (z->kind == kLzwKindGif) {
        const int length = s->get_byte(s->storage);
        if (length > 0) z->block_size = s->read(z->block, 1, length, s->storage);
    } else {
        const int byte = s->get_byte(s->storage);
        if (byte >= 0) {
            z->block[0] = static_cast<unsigned char>(byte);
            z->block_size = 1;
        }
    }
    if (z->block_size == 0) z->input_ended = true;
    return z->block_size > 0;
}

int next_input(Lzw* z) {
    if (z->block_pos >= z->block_size && (z->input_ended || !refill(z))) return -1;
    return z->block[z->block_pos++];
}

int read_code(Lzw* z) {
    const int w = z->width;
    while (z->bit_count < w) {
        const int byte = next_input(z);
        if (byte < 0) return -1;
        if (z->lsb_first)
            z->bits |= static_cast<uint32_t>(byte) << z->bit_count;
        else
            z->bits = z->bits << 8 | static_cast<uint32_t>(byte);
        z->bit_count += 8;
    }
    const uint32_t mask = (1u << w) - 1;
    int code;
    if (z->lsb_first) {
        code = static_cast<int>(z->bits & mask);
        z->bits >>= w;
    } else {
        code = static_cast<int>(z->bits >> (z->bit_count - w) & mask);
    }
    z->bit_count -= w;
    if (!z->lsb_first) z->bits &= (1u << z->bit_count) - 1;
    return code;
}

bool push(Lzw* z, unsigned char byte) {
    if (z->stack_count == z->stack_capacity) {
        auto* grown =
            static_cast<unsigned char*>(std::realloc(z->stack, static_cast<size_t>(z->stack_capacity) + kStackStep));
        if (!grown) return false;
        z->stack = grown;
        z->stack_capacity += kStackStep;
    }
    z->stack[z->stack_count++] = byte;
    return true;
}

void restart(Lzw* z) {
    z->width = z->initial_width;
    z->previous = kNoCode;
    z->next = z->clear + 2;
    z->limit = limit_for(z);
}

// One string onto the stack: its byte count, 0 at the end or for an invalid code, -1 when
// the stack cannot grow.
int decode_string(Lzw* z) {
    if (z->ended) return 0;
    int c;
    for (;;) {
        c = read_code(z);
        if (c < 0) return 0;
        if (c == z->end) {
            z->ended = true;
            return 0;
        }
        if (c != z->clear) break;
        restart(z);
    }
    if (z->previous == kNoCode) {
        // Only a literal can follow a clear code.
        if (c > z->clear) return 0;
        if (!push(z, z->suffix[c])) return -1;
        z->first_byte = z->suffix[c];
        z->previous = c;
        return 1;
    }
    if (c > z->next) return 0;
    int code = c;
    if (c == z->next) {
        if (!push(z, z->first_byte)) return -1;
        code = z->previous;
    }
    // Every entry's prefix is an older entry, so the walk ends at a literal.
    while (code > z->clear) {
        if (!push(z, z->suffix[code])) return -1;
        code = z->prefix[code];
    }
    if (!push(z, z->suffix[code])) return -1;
    z->first_byte = z->suffix[code];
    // A full table stays as it is until the encoder sends a clear code.
    if (z->next < kTableSize) {
        z->prefix[z->next] = static_cast<uint16_t>(z->previous);
        z->suffix[z->next] = z->first_byte;
        ++z->next;
        if (z->next == z->limit && z->next != kTableSize && z->width < kMaxWidth) {
            ++z->width;
            z->limit = limit_for(z);
        }
    }
    z->previous = c;
    return z->stack_count;
}

int next_byte(Lzw* z) {
    if (z->stack_count == 0) {
        const int n = decode_string(z);
        if (n < 0) return n;
        if (n == 0) return RST_ERROR_UNSUITABLE;
    }
    return z->stack[--z->stack_count];
}

int lzw_get_header(CodecStream* s, void* description) {
    auto* out = static_cast<KestrinParams*>(description);
    *out = self_of(s)->header;
    return 1;
}

int lzw_read_line(CodecStream* s, unsigned char* line) {
    Lzw* z = self_of(s);
    for (int i = 0; i < z->line_size; ++i) {
        const int b = next_byte(z);
        if (b < 0) return b;
        line[i] = static_cast<unsigned char>(b);
    }
    return 1;
}

int lzw_release(CodecStream* s) {
    if (!s) return RST_ERROR_ARGUMENT;
    Lzw* z = self_of(s);
    std::free(z->stack);
    delete z;
    return 1;
}

CodecStream* failed(int status) { return JpegCodec_ErrorStream(status); }

}  // namespace

CodecStream* LzwDecoder_Open(RstByteStream* stream, int first_line, int line_count,
                                const KestrinParams* parameters, int line_size, int min_code_size, int kind,
                                int lsb_first) {
    if (!stream || !parameters || first_line < 0 || line_count <= 0 || line_size < 0) return failed(RST_ERROR_ARGUMENT);
    // Wider codes would index past the 4096-entry tables.
    if (min_code_size < 1 || min_code_size > kMaxWidth - 1) return failed(RST_ERROR_UNSUITABLE);
    const int64_t height = parameters->height;
    if (first_line >= height) first_line = static_cast<int>(height - 1);
    if (first_line < 0) return failed(RST_ERROR_ARGUMENT);
    const int64_t lines = line_count < height - first_line ? line_count : height - first_line;

    Lzw* z = new (std::nothrow) Lzw{};
    if (!z) return failed(RST_ERROR_MEMORY);
    z->base = {1, &lzw_get_header, &lzw_read_line, &lzw_release};
    z->stream = stream;
    z->header = *parameters;
    z->header.height = static_cast<uint32_t>(lines);
    z->kind = kind;
    z->line_size = line_size;
    z->lsb_first = lsb_first == 1 || kind == kLzwKindGif;
    z->clear = 1 << min_code_size;
    z->end = z->clear + 1;
    z->initial_width = min_code_size == 1 ? 3 : min_code_size + 1;
    restart(z);
    z->stack = static_cast<unsigned char*>(std::malloc(kStackStart));
    if (!z->stack) {
        delete z;
        return failed(RST_ERROR_MEMORY);
    }
    z->stack_capacity = kStackStart;
    for (int c = 0; c < z->clear; ++c) {
        z->prefix[c] = 0;
        z->suffix[c] = static_cast<unsigned char>(c);
    }
    // The lines before the first are decoded and dropped; a failure shows on the first read.
    for (int64_t skip = static_cast<int64_t>(first_line) * line_size; skip > 0; --skip)
        if (next_byte(z) < 0) break;
    return &z->base;
}
