// The LZW decoder: codes from an input block through a bit accumulator; each string of the
// table is kept once, whole, in a history of the strings decoded since the last clear code,
// and handed out with block copies.
#include "RstLzwDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RstStatus.h"

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxWidth = 12;
constexpr int kNoCode = -1;
// Plain TIFF bytes are taken from the stream this many at a time (GIF comes in sub-blocks of
// at most 255): the bytes past the end code are read but never decoded.
constexpr int kBlockSize = 4096;
constexpr size_t kHistoryStart = size_t{1} << 16;
// Room past the history's end, so that short strings move as one 16-byte block.
constexpr size_t kSlack = 16;

struct Lzw {
    CodecStream base;
    RstByteStream* stream;
    KestrinParams header;
    int kind;
    int line_size;

    unsigned char block[kBlockSize];
    int block_size;
    int block_pos;
    bool input_ended;
    bool lsb_first;
    // The unread bits: at the top, most significant first, or at the bottom, least first.
    uint64_t bits;
    int bit_count;

    int initial_width;
    int width;
    int clear;
    int end;
    int next;
    int limit;
    int previous;
    bool ended;

    // Entry c's string is history[offset[c]], length[c] bytes (codes above the end code). Each
    // new entry is the previous string and the first byte of the current one, which follow each
    // other in the history: an entry is a start and a length, never a chain to walk.
    uint32_t offset[kTableSize];
    uint16_t length[kTableSize];
    unsigned char* history;
    size_t history_size;
    size_t history_capacity;
    uint32_t previous_offset;
    uint32_t previous_length;

    // What is left of the string the last line ended inside.
    uint32_t pending_offset;
    uint32_t pending_length;

    // Strings decoded for the line and not yet copied into it: they follow each other in the
    // history, so they go out as one block, run_length bytes from run_offset to byte run_start
    // of run_line (none while lines are dropped). run_start + run_length is where the line is.
    unsigned char* run_line;
    uint32_t run_start;
    uint32_t run_offset;
    uint32_t run_length;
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
        const int n = s->read(z->block, 1, kBlockSize, s->storage);
        if (n > 0) z->block_size = n;
    }
    if (z->block_size <= 0) {
        z->block_size = 0;
        z->input_ended = true;
    }
    return z->block_size > 0;
}

// The next code of the current width, or -1 when the data ends before it.
[[gnu::always_inline]] inline int read_code(Lzw* z) {
    const int w = z->width;
    while (z->bit_count < w) {
        if (z->block_pos >= z->block_size && (z->input_ended || !refill(z))) return -1;
        // Whole bytes while the accumulator has room and the block holds them.
        do {
            const uint64_t byte = z->block[z->block_pos++];
            if (z->lsb_first)
                z->bits |= byte << z->bit_count;
            else
                z->bits |= byte << (56 - z->bit_count);
            z->bit_count += 8;
        } while (z->bit_count <= 56 && z->block_pos < z->block_size);
    }
    int code;
    if (z->lsb_first) {
        code = static_cast<int>(z->bits & ((uint64_t{1} << w) - 1));
        z->bits >>= w;
    } else {
        code = static_cast<int>(z->bits >> (64 - w));
        z->bits <<= w;
    }
    z->bit_count -= w;
    return code;
}

// The strings gathered for the line into it (before a clear code lets the history be
// overwritten, and whenever the line must hold what was decoded).
void flush_run(Lzw* z) {
    if (z->run_length && z->run_line)
        std::memcpy(z->run_line + z->run_start, z->history + z->run_offset, z->run_length);
    z->run_start += z->run_length;
    z->run_length = 0;
}

void restart(Lzw* z) {
    flush_run(z);
    z->width = z->initial_width;
    z->previous = kNoCode;
    z->next = z->clear + 2;
    z->limit = limit_for(z);
    z->history_size = 0;
}

// Room for n more bytes of history; false without memory.
bool history_room(Lzw* z, size_t n) {
    if (z->history_size + n + kSlack <= z->history_capacity) return true;
    size_t capacity = z->history_capacity;
    while (z->history_size + n + kSlack > capacity) capacity *= 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(z->history, capacity));
    if (!grown) return false;
    z->history = grown;
    z->history_capacity = capacity;
    return true;
}

// A string of the history onto the history's end: short ones as one 16-byte block, which the
// room kept past the end allows (the bytes past the string are overwritten by the next one).
[[gnu::always_inline]] inline void append_copy(unsigned char* to, const unsigned char* from, size_t n) {
    if (n <= kSlack) {
        unsigned char block[kSlack];
        std::memcpy(block, from, kSlack);
        std::memcpy(to, block, kSlack);
    } else {
        std::memcpy(to, from, n);
    }
}

// Exactly n bytes into a line (a damaged line keeps what its buffer held past the last string).
[[gnu::always_inline]] inline void copy_exact(unsigned char* to, const unsigned char* from, size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else if (n < 4) {
        for (size_t k = 0; k < n; ++k) to[k] = from[k];
    } else {
        std::memcpy(to, from, n);
    }
}

// The next string, added to the history while the table grows: its offset and length there
// (through the arguments), 1; 0 at the end or for an invalid code, -1 without memory.
int decode_string(Lzw* z, uint32_t& at, uint32_t& n) {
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
        if (!history_room(z, 1)) return -1;
        at = static_cast<uint32_t>(z->history_size);
        n = 1;
        z->history[z->history_size++] = static_cast<unsigned char>(c);
        z->previous = c;
        z->previous_offset = at;
        z->previous_length = 1;
        return 1;
    }
    if (c > z->next) return 0;
    // A full table stays as it is until the encoder sends a clear code: its strings are handed
    // out from where they are.
    if (z->next >= kTableSize) {
        if (c < z->clear) {
            // A literal of a full table has no place in the history: it goes at its end, in the
            // room kept there, which the next string overwrites.
            if (!history_room(z, 1)) return -1;
            z->history[z->history_size] = static_cast<unsigned char>(c);
            at = static_cast<uint32_t>(z->history_size);
            n = 1;
        } else {
            at = z->offset[c];
            n = z->length[c];
        }
        z->previous = c;
        return 1;
    }
    // The string c is appended; the new entry is the previous string and its first byte.
    const uint32_t length = c < z->clear ? 1 : c == z->next ? z->previous_length + 1 : z->length[c];
    if (!history_room(z, length)) return -1;
    unsigned char* to = z->history + z->history_size;
    if (c < z->clear) {
        *to = static_cast<unsigned char>(c);
    } else if (c == z->next) {
        // The string being defined: the previous one and its own first byte.
        const unsigned char* from = z->history + z->previous_offset;
        append_copy(to, from, length - 1);
        to[length - 1] = *from;
    } else {
        append_copy(to, z->history + z->offset[c], length);
    }
    z->offset[z->next] = z->previous_offset;
    z->length[z->next] = static_cast<uint16_t>(z->previous_length + 1);
    ++z->next;
    if (z->next == z->limit && z->next != kTableSize && z->width < kMaxWidth) {
        ++z->width;
        z->limit = limit_for(z);
    }
    at = static_cast<uint32_t>(z->history_size);
    n = length;
    z->history_size += length;
    z->previous = c;
    z->previous_offset = at;
    z->previous_length = length;
    return 1;
}

// size bytes of strings into out (dropped when out is none): 1, or the failure.
int fill(Lzw* z, unsigned char* out, int size) {
    int i = 0;
    if (z->pending_length) {
        const uint32_t k = z->pending_length < static_cast<uint32_t>(size) ? z->pending_length : size;
        if (out) std::memcpy(out, z->history + z->pending_offset, k);
        z->pending_offset += k;
        z->pending_length -= k;
        i = static_cast<int>(k);
    }
    z->run_line = out;
    z->run_start = static_cast<uint32_t>(i);
    z->run_length = 0;
    while (i < size) {
        uint32_t at, n;
        const int r = decode_string(z, at, n);
        if (r <= 0) {
            flush_run(z);
            return r < 0 ? r : RST_ERROR_UNSUITABLE;
        }
        const int room = size - i;
        if (n <= static_cast<uint32_t>(room)) {
            // A string just appended to the history, right after the ones gathered, joins them;
            // any other (a full table hands out strings from where they are) goes alone.
            if (at + n == z->history_size) {
                if (z->run_length == 0) {
                    z->run_offset = at;
                } else if (at != z->run_offset + z->run_length) {
                    flush_run(z);
                    z->run_offset = at;
                }
                z->run_length += n;
            } else {
                flush_run(z);
                if (out) copy_exact(out + i, z->history + at, n);
                z->run_start += n;
            }
            i += static_cast<int>(n);
        } else {
            flush_run(z);
            if (out) std::memcpy(out + i, z->history + at, static_cast<size_t>(room));
            z->pending_offset = at + static_cast<uint32_t>(room);
            z->pending_length = n - static_cast<uint32_t>(room);
            i = size;
        }
    }
    flush_run(z);
    return 1;
}

int lzw_get_header(CodecStream* s, void* description) {
    auto* out = static_cast<KestrinParams*>(description);
    *out = self_of(s)->header;
    return 1;
}

int lzw_read_line(CodecStream* s, unsigned char* line) { return fill(self_of(s), line, self_of(s)->line_size); }

int lzw_release(CodecStream* s) {
    if (!s) return RST_ERROR_ARGUMENT;
    Lzw* z = self_of(s);
    std::free(z->history);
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
    // Zeroed, so that the blocks moved past a string's end never read unset bytes.
    z->history = static_cast<unsigned char*>(std::calloc(kHistoryStart, 1));
    if (!z->history) {
        delete z;
        return failed(RST_ERROR_MEMORY);
    }
    z->history_capacity = kHistoryStart;
    restart(z);
    // The lines before the first are decoded and dropped; a failure shows on the first read.
    for (int64_t skip = first_line; skip > 0; --skip)
        if (fill(z, nullptr, line_size) != 1) break;
    return &z->base;
}
