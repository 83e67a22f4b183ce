// The baseline encoder: creation (row buffer, MCU geometry, tables by quality), the header
// segments, row intake with edge filling, MCU-row coding with one restart interval per MCU row,
// and the close that completes a stream cut short.
#include <algorithm>
#include <cstring>

#include "JpegAnnexK.h"
#include "jpeg_block_kernels.h"
#include "jpeg_codec.h"
#include "jpeg_codec_context.h"

namespace {

constexpr uint32_t kUnknownHeight = 0xFFFF;
constexpr int kMaxMarkerIndex = 16;
// The most blocks transformed before coding: a 4:1:1 or 4:2:0 MCU's six, or the gray group.
constexpr int kJpegMaxBlocksPerMcu = 8;

struct KindRatios {
    uint8_t h[3];
    uint8_t v[3];
};
constexpr KindRatios kKinds[4] = {
    {{1, 1, 1}, {1, 1, 1}}, {{1, 2, 2}, {1, 1, 1}}, {{1, 2, 2}, {1, 2, 2}}, {{1, 4, 4}, {1, 1, 1}}};

enum Marker : int { kSOI = 0xD8, kEOI = 0xD9, kSOF0 = 0xC0, kDHT = 0xC4, kDQT = 0xDB, kDRI = 0xDD, kSOS = 0xDA, kRST0 = 0xD0 };

// Header writes remember the first failure, so a segment is written as a whole or reported.
struct Emit {
    JpegCodecContext* c;
    bool ok = true;
    void byte(int v) { ok = ok && JpegCodec_PutByte(c, v) != 0; }
    void word(int v) { ok = ok && JpegCodec_PutWord(c, v) == 1; }
    void marker(int m) {
        byte(0xFF);
        byte(m);
    }
    int32_t here() { return static_cast<int32_t>(JpegCodec_Tell(c)); }
    int status() const { return ok ? kJpegOk : kJpegIo; }
};

void free_encoder(JpegCodecContext* c) {
    JpegCodec_Free(c, c->row_buffer);
    for (auto* p : c->planes) JpegCodec_Free(c, p);
    for (auto* p : c->chroma) JpegCodec_Free(c, p);
    JpegCodec_Free(c, c->blocks);
    JpegCodec_Free(c, c->entropy);
    JpegCodec_Free(c, c->raw);
    for (auto& h : c->huffman) JpegCodec_FreeHuffmanTable(c, &h);
    const JpegCodecAllocator a = c->allocator;
    a.release(c->user, c);
}

// Rows go into three planes as they come, converted where RGB becomes YCbCr and for the 4:1:1
// road, so an MCU reads its blocks from planes; unconverted components stay interleaved.
bool planar(const JpegCodecContext* c) { return c->kind == 3 || (c->nf == 3 && c->convert); }

// Sizes are taken in 64 bits: a 65535-wide 4:1:1 row buffer is far from 32-bit limits, but the
// products are computed where they cannot wrap.
int setup_rows(JpegCodecContext* c) {
    const size_t width = c->padded_width;
    if (planar(c)) {
        for (auto*& p : c->planes)
            if (!(p = static_cast<uint8_t*>(JpegCodec_Calloc(c, width, c->mcu_height)))) return kJpegMemory;
        if (c->kind == 3)
            for (auto*& p : c->chroma)
                if (!(p = static_cast<uint8_t*>(JpegCodec_Calloc(c, width / 4, 8)))) return kJpegMemory;
        for (int i = 0; i < 3; ++i)
            c->buffers[i] = {width, c->mcu_height, width, c->planes[i], c->planes[i], static_cast<size_t>(8 * c->h[i])};
        return kJpegOk;
    }
    const size_t stride = width * static_cast<size_t>(c->nf);
    c->row_buffer = static_cast<uint8_t*>(JpegCodec_Calloc(c, stride, c->mcu_height));
    if (!c->row_buffer) return kJpegMemory;
    for (int i = 0; i < c->nf; ++i)
        c->buffers[i] = {width, c->mcu_height, stride, c->row_buffer, c->row_buffer,
                         static_cast<size_t>(c->nf) * 8 * c->h[0]};
    return kJpegOk;
}

int setup_mcu(JpegCodecContext* c) {
    const KindRatios& k = kKinds[c->nf == 1 ? 0 : c->kind];
    const int hmax = *std::max_element(k.h, k.h + 3);
    const int vmax = *std::max_element(k.v, k.v + 3);
    c->blocks_per_mcu = 0;
    for (int i = 0; i < c->nf; ++i) {
        c->h_ratio[i] = k.h[i];
        c->v_ratio[i] = k.v[i];
        c->h[i] = hmax / k.h[i];
        c->v[i] = vmax / k.v[i];
        c->blocks_per_mcu += c->h[i] * c->v[i];
    }
    c->mcu_width = 8 * static_cast<uint32_t>(c->h[0]);
    c->mcu_height = 8 * static_cast<uint32_t>(c->v[0]);
    c->padded_width = (static_cast<size_t>(c->width) + c->mcu_width - 1) / c->mcu_width * c->mcu_width;
    c->mcus_per_row = static_cast<uint32_t>(c->padded_width / c->mcu_width);
    c->mcu_rows = (c->height + c->mcu_height - 1) / c->mcu_height;
    c->blocks = static_cast<int16_t(*)[64]>(JpegCodec_Calloc(c, kJpegMaxBlocksPerMcu, sizeof(int16_t[64])));
    return c->blocks ? kJpegOk : kJpegMemory;
}

void scale_quant_tables(JpegCodecContext* c, int quality) {
    // Single precision throughout, as the tables of existing files were computed.
    const float scale = 2.0f - 0.01f * static_cast<float>(2 * quality);
    for (int t = 0; t < 2; ++t) {
        const uint32_t* base = JpegCodec_DefaultQuantTable(t);
        for (int i = 0; i < 64; ++i) {
            int32_t q = static_cast<int32_t>(static_cast<float>(base[i]) * scale + 0.5f);
            c->quant[t][i] = static_cast<uint32_t>(std::clamp(q, 1, 255));
        }
        jpeg_forward_quant_init(&c->forward[t], c->quant[t]);
    }
}

const JpegHuffmanDefinition* const kHuffmanDefinitions[4] = {&kJpegAnnexKDcLuminance, &kJpegAnnexKDcChrominance,
                                                  &kJpegAnnexKAcLuminance, &kJpegAnnexKAcChrominance};

int init_huffman(JpegCodecContext* c) {
    for (int t = 0; t < 4; ++t) {
        const JpegHuffmanDefinition& s = *kHuffmanDefinitions[t];
        const int symbols = t < 2 ? 16 : 256;
        const int status = JpegCodec_BuildHuffmanTable(c, &c->huffman[t], s.counts, s.values, symbols);
        if (status != kJpegOk) return status;
        jpeg_size_codes(c->huffman[t].codes, symbols, c->sized_codes[t]);
    }
    return kJpegOk;
}

int write_entropy(JpegCodecContext* c) {
    const size_t n = c->entropy_fill;
    c->entropy_fill = 0;
    if (n == 0 || c->failure) return c->failure ? c->failure : kJpegOk;
    if (JpegCodec_PutBytes(c, c->entropy, static_cast<int32_t>(n)) != static_cast<int32_t>(n)) c->failure = kJpegIo;
    return c->failure ? c->failure : kJpegOk;
}

// The coder's bytes so far, stuffed, into the entropy buffer, written out first where it might
// not take them.
void settle(JpegCodecContext* c) {
    const size_t n = static_cast<size_t>(c->bits.out - c->raw);
    if (n == 0) return;
    if (c->entropy_fill + 2 * n > kJpegEntropyBufferSize) write_entropy(c);
    c->entropy_fill = static_cast<size_t>(jpeg_stuff_bytes(c->raw, n, c->entropy + c->entropy_fill) - c->entropy);
    c->bits.out = c->raw;
}

int drain(JpegCodecContext* c) {
    settle(c);
    return write_entropy(c);
}

// Room in the raw buffer for blocks more blocks' codes.
inline void make_room(JpegCodecContext* c, size_t blocks = 1) {
    if (static_cast<size_t>(c->bits.out - c->raw) + blocks * kJpegMaxBlockBytes > kJpegRawBufferSize) settle(c);
}

void put_marker_bytes(JpegCodecContext* c, int m) {
    settle(c);
    if (c->entropy_fill + 2 > kJpegEntropyBufferSize) write_entropy(c);
    c->entropy[c->entropy_fill++] = 0xFF;
    c->entropy[c->entropy_fill++] = static_cast<uint8_t>(m);
}

// The quantisation and Huffman tables a component is coded on.
int table_of(const JpegCodecContext* c, int component) { return component == 0 || c->one_table_set ? 0 : 1; }

// Blocks in a row, block k of component components[k], coded in one call.
void encode_blocks(JpegCodecContext* c, const int16_t (*blocks)[64], const int* components, int count) {
    make_room(c, static_cast<size_t>(count));
    c->kernels->encode_blocks(c->bits, blocks, components, count, c->coding);
}

void transform_block(JpegCodecContext* c, int component, int16_t* block) {
    c->kernels->fdct_quantize(block, c->forward[table_of(c, component)], block);
}

// A block of a plane (or of the gray row buffer), its samples taken as they stand.
void transform_plane_block(JpegCodecContext* c, int component, const uint8_t* plane, size_t stride, int16_t* block) {
    c->kernels->fdct_quantize_gray(plane, stride, c->forward[table_of(c, component)], block);
}

void flush_interval(JpegCodecContext* c) {
    make_room(c);
    jpeg_flush_bits(c->bits);
    c->last_dc[0] = c->last_dc[1] = c->last_dc[2] = 0;
}

// The gray road transforms this many MCUs (one block each) before coding them.
constexpr uint32_t kGrayGroup = 4;

// An MCU's blocks (or a group of gray MCUs) are all transformed before any is coded: the
// transforms do not wait on each other or on the coder, so they overlap where one block's
// transform then coding would run one after the other.
void transform_mcu(JpegCodecContext* c, uint32_t m, int16_t (*b)[64], int* component) {
    const size_t stride = c->buffers[0].stride;
    const size_t chroma_width = c->padded_width / 4;
    if (c->nf == 1) {
        transform_plane_block(c, 0, c->row_buffer + static_cast<size_t>(m) * 8, stride, b[0]);
        component[0] = 0;
    } else if (c->kind == 3) {
        for (int k = 0; k < 4; ++k)
            jpeg_load_plane_block(c->planes[0] + static_cast<size_t>(m) * 32 + k * 8, c->padded_width, b[k]);
        jpeg_load_plane_block(c->chroma[0] + static_cast<size_t>(m) * 8, chroma_width, b[4]);
        jpeg_load_plane_block(c->chroma[1] + static_cast<size_t>(m) * 8, chroma_width, b[5]);
        for (int k = 0; k < 6; ++k) {
            component[k] = k < 4 ? 0 : k - 3;
            transform_block(c, component[k], b[k]);
        }
    } else {
        const int luma = c->h[0] * c->v[0];
        for (int k = 0; k < luma + 2; ++k) component[k] = k < luma ? 0 : k - luma + 1;
        if (c->convert) {
            const size_t at = static_cast<size_t>(m) * c->mcu_width;
            for (int k = 0; k < luma; ++k)
                transform_plane_block(c, 0,
                                      c->planes[0] + static_cast<size_t>(k / c->h[0]) * 8 * c->padded_width + at +
                                          static_cast<size_t>(k % c->h[0]) * 8,
                                      c->padded_width, b[k]);
            for (int i = 1; i <= 2; ++i) {
                // Chroma at full size is its plane's block as it stands.
                if (luma == 1) {
                    transform_plane_block(c, i, c->planes[i] + at, c->padded_width, b[i]);
                    continue;
                }
                c->kernels->load_chroma(c->planes[i] + at, c->padded_width, c->h[0], c->v[0], b[luma + i - 1]);
                transform_block(c, i, b[luma + i - 1]);
            }
        } else {
            const uint8_t* src = c->row_buffer + static_cast<size_t>(m) * c->buffers[0].mcu_advance;
            c->kernels->load_sample_down(src, stride, c->h[0], c->v[0], b[0], b[luma], b[luma + 1]);
            for (int k = 0; k < luma + 2; ++k) transform_block(c, component[k], b[k]);
        }
    }
}

int encode_mcu_row(JpegCodecContext* c) {
    const size_t chroma_width = c->padded_width / 4;
    if (c->kind == 3)
        for (int r = 0; r < 8; ++r)
            for (int i = 0; i < 2; ++i)
                jpeg_average_horizontal4(c->planes[1 + i] + r * c->padded_width, c->chroma[i] + r * chroma_width,
                                         chroma_width);
    const uint32_t group = c->nf == 1 ? kGrayGroup : 1;
    int component[kJpegMaxBlocksPerMcu];
    for (uint32_t m = 0; m < c->mcus_per_row; m += group) {
        const uint32_t n = std::min(group, c->mcus_per_row - m);
        for (uint32_t g = 0; g < n; ++g) transform_mcu(c, m + g, c->blocks + g, component + g);
        // The group's MCUs up to the end of the restart interval are coded in one call; a gray
        // group holds one block an MCU, a colour group one MCU.
        const int blocks = c->nf == 1 ? 1 : c->blocks_per_mcu;
        for (uint32_t g = 0; g < n;) {
            const uint32_t span = std::min(n - g, c->restart_interval - c->mcus_in_interval);
            encode_blocks(c, c->blocks + g, component + g, static_cast<int>(span) * blocks);
            g += span;
            c->mcus_in_interval += span;
            if (c->mcus_in_interval == c->restart_interval) {
                flush_interval(c);
                if (c->rows_written < c->height) {
                    put_marker_bytes(c, kRST0 + static_cast<int>(c->restart_counter % 8));
                    ++c->restart_counter;
                }
                c->mcus_in_interval = 0;
            }
        }
    }
    c->buffered_rows = 0;
    for (int i = 0; i < c->nf; ++i) c->buffers[i].cursor = c->buffers[i].mcu_start;
    return drain(c);
}

// Copies a row in and repeats its last pixel across the padding.
void take_row(JpegCodecContext* c, const uint8_t* row) {
    const size_t nf = static_cast<size_t>(c->nf);
    if (planar(c)) {
        uint8_t* p[3];
        for (int i = 0; i < 3; ++i) p[i] = c->buffers[i].cursor;
        if (c->kind == 3)
            jpeg_split_planes(row, c->width, c->convert != 0, p[0], p[1], p[2]);
        else
            c->kernels->split_ycc(row, c->width, p[0], p[1], p[2]);
        for (int i = 0; i < 3; ++i) {
            std::fill(p[i] + c->width, p[i] + c->padded_width, p[i][c->width - 1]);
            c->buffers[i].cursor += c->buffers[i].stride;
        }
    } else {
        uint8_t* dst = c->buffers[0].cursor;
        std::memcpy(dst, row, c->width * nf);
        for (size_t x = c->width; x < c->padded_width; ++x) std::memcpy(dst + x * nf, dst + (c->width - 1) * nf, nf);
        for (int i = 0; i < c->nf; ++i) c->buffers[i].cursor += c->buffers[i].stride;
    }
    ++c->buffered_rows;
}

void pad_last_mcu_row(JpegCodecContext* c) {
    const int planes = planar(c) ? 3 : 1;
    while (c->buffered_rows > 0 && static_cast<uint32_t>(c->buffered_rows) < c->mcu_height) {
        for (int i = 0; i < planes; ++i) {
            JpegComponentBuffer& b = c->buffers[i];
            std::memcpy(b.cursor, b.cursor - b.stride, b.stride);
            b.cursor += b.stride;
        }
        ++c->buffered_rows;
    }
}

int finish_stream(JpegCodecContext* c) {
    flush_interval(c);
    put_marker_bytes(c, kEOI);
    c->complete = 1;
    return drain(c);
}

}  // namespace

JpegCodecContext* JpegCodec_CreateEncoder(const JpegCodecOutputOps* output, const JpegCodecAllocator* allocator,
                                          JpegMarkerCallback markers, void* user, uint32_t width, uint32_t height,
                                          int32_t x_density, int32_t y_density, int components, int kind,
                                          int quality, int convert, int32_t* table_positions, int32_t* restart_out,
                                          int* status_out) {
    auto fail = [&](int status, JpegCodecContext* c) -> JpegCodecContext* {
        if (c) free_encoder(c);
        if (status_out) *status_out = status;
        return nullptr;
    };
    if (!output || !output->put_byte || !output->write_block || quality > 100 || (components != 1 && components != 3) ||
        kind < 0 || kind > 3 || width == 0 || width > 0xFFFF || height > 0xFFFF)
        return fail(kJpegArgument, nullptr);

    JpegCodecContext* c = JpegCodec_NewContext(allocator, user);
    if (!c) return fail(kJpegMemory, nullptr);
    c->width = width;
    c->height = height == 0 ? kUnknownHeight : height;
    c->x_density = x_density;
    c->y_density = y_density;
    c->nf = static_cast<int16_t>(components);
    c->kind = components == 1 ? 0 : kind;
    c->convert = components == 3 && convert ? 1 : 0;
    c->markers = markers;
    c->output = *output;
    c->kernels = &jpeg_kernels();

    int status = setup_mcu(c);
    if (status == kJpegOk) status = setup_rows(c);
    if (status != kJpegOk) return fail(status, c);
    c->restart_interval = c->mcus_per_row;
    if (restart_out) *restart_out = static_cast<int32_t>(c->restart_interval);

    c->entropy = static_cast<uint8_t*>(JpegCodec_Calloc(c, kJpegEntropyBufferSize, 1));
    c->raw = static_cast<uint8_t*>(JpegCodec_Calloc(c, kJpegRawBufferSize + 8, 1));
    if (!c->entropy || !c->raw) return fail(kJpegMemory, c);
    c->bits.out = c->raw;
    scale_quant_tables(c, quality);
    status = init_huffman(c);
    if (status != kJpegOk) return fail(status, c);
    c->table_positions = table_positions;
    if (status_out) *status_out = kJpegOk;
    return c;
}

void JpegCodec_SetRGBComponentIds(JpegCodecContext* c) {
    if (c && c->nf == 3) c->rgb_ids = true;
}

void JpegCodec_SetOneTableSet(JpegCodecContext* c) {
    if (c && c->nf == 3) c->one_table_set = true;
}

int JpegCodec_StartEncoder(JpegCodecContext* c) {
    if (!c) return kJpegArgument;
    c->started = 1;
    for (int i = 0; i < c->nf; ++i) {
        const int t = table_of(c, i);
        c->coding[i] = {&c->last_dc[i], c->sized_codes[t], c->sized_codes[2 + t]};
    }
    Emit e{c};
    e.marker(kSOI);
    if (!e.ok) return kJpegIo;
    if (c->markers) {
        for (int index = 0; index < kMaxMarkerIndex;) {
            const int r = c->markers(c->user, index);
            if (r == 1) break;
            if (r <= 0) return r;
            if (r != 2) ++index;
        }
    }

    const bool one_set = c->nf == 1 || c->one_table_set;
    const int tables = one_set ? 2 : 4;
    const int order[4] = {0, 2, 1, 3};  // DC 0, AC 0, DC 1, AC 1
    const int class_ids[4] = {0x00, 0x01, 0x10, 0x11};
    int length = 2;
    for (int i = 0; i < tables; ++i) length += 17 + (order[i] < 2 ? 12 : 162);
    e.marker(kDHT);
    e.word(length);
    for (int i = 0; i < tables; ++i) {
        const int t = order[i];
        const JpegHuffmanDefinition& s = *kHuffmanDefinitions[t];
        e.byte(class_ids[t]);
        if (c->table_positions) {
            // Entries 3 (DC 0), 4-5 (DC 1), 6 (AC 0), 7-8 (AC 1): where each table's counts begin.
            const int32_t at = e.here();
            if (t == 0) c->table_positions[3] = at;
            if (t == 1 || (t == 0 && c->one_table_set)) c->table_positions[4] = c->table_positions[5] = at;
            if (t == 2) c->table_positions[6] = at;
            if (t == 3 || (t == 2 && c->one_table_set)) c->table_positions[7] = c->table_positions[8] = at;
        }
        for (int k = 0; k < 16; ++k) e.byte(s.counts[k]);
        for (int k = 0; k < s.value_count; ++k) e.byte(s.values[k]);
    }

    const int quant_tables = one_set ? 1 : 2;
    e.marker(kDQT);
    e.word(65 * quant_tables + 2);
    for (int t = 0; t < quant_tables; ++t) {
        if (c->table_positions) {
            const int32_t at = e.here();
            if (t == 0) c->table_positions[0] = at;
            if (t == 1 || c->one_table_set) c->table_positions[1] = c->table_positions[2] = at;
        }
        e.byte(t);
        for (int k = 0; k < 64; ++k) e.byte(static_cast<int>(c->quant[t][kJpegZigzag[k]]));
    }

    e.marker(kDRI);
    e.word(4);
    e.word(static_cast<int>(c->restart_interval));

    e.marker(kSOF0);
    e.word(8 + 3 * c->nf);
    e.byte(8);
    c->height_position = JpegCodec_Tell(c);
    e.word(static_cast<int>(c->height));
    e.word(static_cast<int>(c->width));
    e.byte(c->nf);
    static const int kRGBIds[3] = {'R', 'G', 'B'};
    const auto id = [c](int i) { return c->rgb_ids && i < 3 ? kRGBIds[i] : i; };
    for (int i = 0; i < c->nf; ++i) {
        e.byte(id(i));
        e.byte(c->h[i] * 16 + c->v[i]);
        e.byte(table_of(c, i));
    }

    e.marker(kSOS);
    e.word(6 + 2 * c->nf);
    e.byte(c->nf);
    for (int i = 0; i < c->nf; ++i) {
        e.byte(id(i));
        e.byte(table_of(c, i) * 0x11);
    }
    e.byte(0);
    e.byte(63);
    e.byte(0);
    if (!e.ok) c->failure = kJpegIo;
    return e.status();
}

int JpegCodec_WriteRow(JpegCodecContext* c, const uint8_t* row) {
    if (!c || !row) return kJpegArgument;
    if (!c->started) return kJpegNotStarted;
    if (c->complete || c->rows_written >= c->height) return kJpegTooManyRows;
    if (c->failure) return c->failure;
    ++c->rows_written;
    take_row(c, row);
    if (c->rows_written < c->height) {
        if (static_cast<uint32_t>(c->buffered_rows) < c->mcu_height) return kJpegOk;
        return encode_mcu_row(c);
    }
    pad_last_mcu_row(c);
    const int status = encode_mcu_row(c);
    if (status != kJpegOk) return status;
    return finish_stream(c);
}

int JpegCodec_CloseEncoder(JpegCodecContext* c) {
    if (!c) return kJpegOk;
    int status = c->failure ? c->failure : kJpegOk;
    if (c->started && !c->complete && !c->failure) {
        c->height = c->rows_written;
        if (c->buffered_rows > 0) {
            pad_last_mcu_row(c);
            status = encode_mcu_row(c);
        }
        if (status == kJpegOk) status = finish_stream(c);
        if (status == kJpegOk) {
            // The frame was announced with a height it did not reach: patch in the rows written.
            const int64_t end = JpegCodec_Tell(c);
            if (c->height_position < 0 || end < 0 || JpegCodec_Seek(c, c->height_position) < 0 ||
                JpegCodec_PutWord(c, static_cast<int>(c->rows_written)) != 1 || JpegCodec_Seek(c, end) < 0)
                status = kJpegIo;
        }
    }
    free_encoder(c);
    return status;
}
