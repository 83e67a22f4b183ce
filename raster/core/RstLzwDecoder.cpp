// The LZW decoder: codes from an input block through a bit accumulator, each string written
// once, straight into the line, from a string table of back links that carry eight bytes a link.
#include "RstLzwDecoder.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "RstStatus.h"

// A string's bytes are kept in 64-bit words in the order they lie in memory.
static_assert(std::endian::native == std::endian::little, "the word stores take a little-endian host");

namespace {

constexpr int kTableSize = 4096;
constexpr int kMaxWidth = 12;
constexpr int kNoCode = -1;
// Plain TIFF bytes are taken from the stream this many at a time (GIF comes in sub-blocks of
// at most 255): the bytes past the end code are read but never decoded.
constexpr int kBlockSize = 4096;
// No string is longer than the table has entries, plus the one being defined.
constexpr int kLongestString = kTableSize + 1;

// A string of the table: its bytes from the last multiple of eight on (one to eight of them,
// the first in the lowest byte of `tail`) and, in `meta`, its length (bits 0-11), the string
// of length (length - 1) & ~7 it continues (its code, bits 12-23) and its first byte (bits
// 24-31). A string of length 100 is written with thirteen word stores, one a link; the
// photographs' strings of one to eight bytes with one. No string is longer than 4095 bytes:
// each entry after a clear code is at most one byte longer than one before it, and the first
// ones are literals.
struct Entry {
    uint64_t tail;
    uint32_t meta;
};
constexpr uint32_t kLengthMask = 0xFFF;
constexpr int kLinkShift = 12;
constexpr uint32_t kLinkMask = 0xFFFu << kLinkShift;
constexpr int kFirstShift = 24;

uint32_t length_of(const Entry& e) { return e.meta & kLengthMask; }
uint32_t link_of(const Entry& e) { return (e.meta >> kLinkShift) & 0xFFF; }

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
    // The unread bits: at the top, most significant first, or at the bottom, least first. Bits
    // past the count are those of the block's next bytes or zero.
    uint64_t bits;
    int bit_count;

    int initial_width;
    int width;
    int clear;
    int next;
    int limit;
    int previous;
    bool ended;
    // The last line's strings were mostly longer than a word (text, flat areas): the next one
    // writes strings of up to four words without a branch on their length.
    bool long_strings;

    Entry table[kTableSize];

    // A string that did not fit the line it ends: written here whole, what the line could not
    // take handed to the next ones.
    unsigned char spill[kLongestString + 8];
    uint32_t pending_offset;
    uint32_t pending_length;

    // The line the lines before the first are decoded into.
    std::unique_ptr<unsigned char[]> dropped;
    // What the line's buffer held, for the bytes past its last string when a line fails: a
    // string's words can reach seven bytes past it, where the next string goes.
    std::unique_ptr<unsigned char[]> held;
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

void restart(Lzw* z) {
    z->width = z->initial_width;
    z->previous = kNoCode;
    z->next = z->clear + 2;
    z->limit = limit_for(z);
}

uint64_t load64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

void store64(unsigned char* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The bytes of entry e's string before its tail, eight a link, ending at `to` + `at` (a
// multiple of eight).
[[gnu::always_inline]] inline void write_links(const Entry* table, const Entry& e, unsigned char* to, uint32_t at) {
    uint32_t link = link_of(e);
    while (at) {
        at -= 8;
        store64(to + at, table[link].tail);
        link = link_of(table[link]);
    }
}

// Entry e's string whole at `to`, which has room for seven bytes more.
void write_string(const Entry* table, const Entry& e, unsigned char* to) {
    const uint32_t head = (length_of(e) - 1u) & ~7u;
    store64(to + head, e.tail);
    write_links(table, e, to, head);
}

// The next code of the current width for the slow road (the block's last bytes, the next
// block), or -1 when the data ends before it.
template <bool Msb>
int read_code_slowly(Lzw* z, uint64_t& bits, int& bit_count) {
    const int w = z->width;
    while (bit_count < w) {
        if (z->block_pos >= z->block_size && (z->input_ended || !refill(z))) return -1;
        do {
            const uint64_t byte = z->block[z->block_pos++];
            if (Msb)
                bits |= byte << (56 - bit_count);
            else
                bits |= byte << bit_count;
            bit_count += 8;
        } while (bit_count <= 56 && z->block_pos < z->block_size);
    }
    int code;
    if (Msb) {
        code = static_cast<int>(bits >> (64 - w));
        bits <<= w;
    } else {
        code = static_cast<int>(bits & ((uint64_t{1} << w) - 1));
        bits >>= w;
    }
    bit_count -= w;
    return code;
}

// A string too near the line's end for its words: written whole into the spill, what fits
// into the line at `at`, the rest left for the next lines. The bytes taken.
[[gnu::noinline]] int spill_string(Lzw* z, const Entry& s, unsigned char* out, int at, int room) {
    write_string(z->table, s, z->spill);
    const uint32_t n = length_of(s);
    const uint32_t k = n < static_cast<uint32_t>(room) ? n : static_cast<uint32_t>(room);
    std::memcpy(out + at, z->spill, k);
    z->pending_offset = k;
    z->pending_length = n - k;
    return static_cast<int>(k);
}

// size bytes of strings into out: 1, or the failure (the line keeps what its buffer held past
// the strings written into it).
template <bool Msb, bool Long>
int fill(Lzw* z, unsigned char* __restrict out, int size) {
    int i = 0;
    if (z->pending_length) {
        const uint32_t k = z->pending_length < static_cast<uint32_t>(size) ? z->pending_length : size;
        std::memcpy(out, z->spill + z->pending_offset, k);
        z->pending_offset += k;
        z->pending_length -= k;
        i = static_cast<int>(k);
    }
    if (i >= size) return 1;
    if (z->ended) return RST_ERROR_UNSUITABLE;

    Entry* const __restrict table = z->table;
    uint64_t bits = z->bits;
    int bit_count = z->bit_count;
    int width = z->width;
    uint32_t next = static_cast<uint32_t>(z->next);
    uint32_t previous = static_cast<uint32_t>(z->previous);
    const uint32_t clear = static_cast<uint32_t>(z->clear);
    const unsigned char* in = z->block + z->block_pos;
    const unsigned char* in_end = z->block + z->block_size;
    unsigned char* o = out + i;
    unsigned char* const o_end = out + size;
    if (z->held) std::memcpy(z->held.get() + i, o, static_cast<size_t>(size - i));
    int result = 1;
    int codes = 0;

    while (o < o_end) {
        uint32_t c;
        if (bit_count >= width || in_end - in >= 8) [[likely]] {
            if (bit_count < width) {
                // Whole bytes of the block into the accumulator; the bytes counted are those
                // whose every bit it holds.
                const uint64_t word = load64(in);
                if (Msb)
                    bits |= __builtin_bswap64(word) >> bit_count;
                else
                    bits |= word << bit_count;
                in += (63 - bit_count) >> 3;
                bit_count |= 56;
            }
            if (Msb) {
                c = static_cast<uint32_t>(bits >> (64 - width));
                bits <<= width;
            } else {
                c = static_cast<uint32_t>(bits & ((uint64_t{1} << width) - 1));
                bits >>= width;
            }
            bit_count -= width;
        } else {
            z->width = width;
            z->block_pos = static_cast<int>(in - z->block);
            const int code = read_code_slowly<Msb>(z, bits, bit_count);
            in = z->block + z->block_pos;
            in_end = z->block + z->block_size;
            if (code < 0) {
                result = RST_ERROR_UNSUITABLE;
                break;
            }
            c = static_cast<uint32_t>(code);
        }
        // The clear code, or the end code after it.
        if (c - clear <= 1u) [[unlikely]] {
            if (c != clear) {
                z->ended = true;
                result = RST_ERROR_UNSUITABLE;
                break;
            }
            restart(z);
            width = z->width;
            next = static_cast<uint32_t>(z->next);
            previous = static_cast<uint32_t>(kNoCode);
            continue;
        }
        if (previous == static_cast<uint32_t>(kNoCode)) [[unlikely]] {
            // Only a literal can follow a clear code.
            if (c > clear) {
                result = RST_ERROR_UNSUITABLE;
                break;
            }
        } else if (next < kTableSize) [[likely]] {
            if (c > next) [[unlikely]] {
                result = RST_ERROR_UNSUITABLE;
                break;
            }
            // The new entry is the previous string and the first byte of this one, which for
            // the string being defined (c == next) is the previous string's own.
            const Entry& p = table[previous];
            const uint32_t first = table[c == next ? previous : c].meta >> kFirstShift;
            const uint32_t used = p.meta & 7u;
            Entry& e = table[next];
            e.tail = (used ? p.tail : 0) | uint64_t{first} << (8 * used);
            e.meta = (used ? p.meta : (p.meta & ~kLinkMask) | previous << kLinkShift) + 1;
            ++next;
            if (next == static_cast<uint32_t>(z->limit)) [[unlikely]] {
                if (next != kTableSize && width < kMaxWidth) {
                    ++width;
                    z->width = width;
                }
                z->limit = limit_for(z);
            }
        }
        // A full table stays as it is until the encoder sends a clear code.
        previous = c;
        ++codes;
        const Entry& s = table[c];
        const uint32_t n = length_of(s);
        if (n + 7 <= static_cast<size_t>(o_end - o)) [[likely]] {
            // The string's last one to eight bytes as one word, then eight bytes a link back to
            // its start; the word's bytes past the string are the next string's place.
            const uint32_t head = (n - 1) & ~7u;
            if (Long) {
                // The three words before the last one, or as many as the string has: a shorter
                // string's words start at its start, each written over by the next.
                const Entry& l1 = table[link_of(s)];
                const Entry& l2 = table[link_of(l1)];
                const Entry& l3 = table[link_of(l2)];
                const int h = static_cast<int>(head);
                store64(o + std::max(h - 24, 0), l3.tail);
                store64(o + std::max(h - 16, 0), l2.tail);
                store64(o + std::max(h - 8, 0), l1.tail);
                store64(o + head, s.tail);
                if (head > 24) [[unlikely]]
                    write_links(table, l3, o, head - 24);
            } else {
                store64(o + head, s.tail);
                if (head) [[unlikely]]
                    write_links(table, s, o, head);
            }
            o += n;
        } else {
            o += spill_string(z, s, out, static_cast<int>(o - out), static_cast<int>(o_end - o));
        }
    }
    if (result != 1 && z->held) {
        const size_t at = static_cast<size_t>(o - out);
        std::memcpy(o, z->held.get() + at, std::min<size_t>(7, static_cast<size_t>(size) - at));
    }
    z->bits = bits;
    z->bit_count = bit_count;
    z->block_pos = static_cast<int>(in - z->block);
    z->width = width;
    z->next = static_cast<int>(next);
    z->previous = static_cast<int>(previous);
    z->long_strings = o - out - i > 8 * codes;
    return result;
}

int fill(Lzw* z, unsigned char* out, int size) {
    if (z->long_strings) return z->lsb_first ? fill<false, true>(z, out, size) : fill<true, true>(z, out, size);
    return z->lsb_first ? fill<false, false>(z, out, size) : fill<true, false>(z, out, size);
}

int lzw_get_header(CodecStream* s, void* description) {
    auto* out = static_cast<KestrinParams*>(description);
    *out = self_of(s)->header;
    return 1;
}

int lzw_read_line(CodecStream* s, unsigned char* line) { return fill(self_of(s), line, self_of(s)->line_size); }

int lzw_release(CodecStream* s) {
    if (!s) return RST_ERROR_ARGUMENT;
    delete self_of(s);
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
    z->initial_width = min_code_size == 1 ? 3 : min_code_size + 1;
    // The literals are the table's first strings and never change.
    for (int c = 0; c < z->clear; ++c) z->table[c] = {static_cast<uint64_t>(c), uint32_t(c) << kFirstShift | 1u};
    restart(z);
    z->held.reset(new (std::nothrow) unsigned char[static_cast<size_t>(line_size) + 1]);
    if (!z->held) {
        delete z;
        return failed(RST_ERROR_MEMORY);
    }
    // The lines before the first are decoded and dropped; a failure shows on the first read.
    if (first_line > 0) {
        z->dropped.reset(new (std::nothrow) unsigned char[static_cast<size_t>(line_size) + 1]);
        if (!z->dropped) {
            delete z;
            return failed(RST_ERROR_MEMORY);
        }
        for (int64_t skip = first_line; skip > 0; --skip)
            if (fill(z, z->dropped.get(), line_size) != 1) break;
    }
    return &z->base;
}
