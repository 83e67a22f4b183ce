// What the encoder and decoder share: contexts and memory, byte-level streams, statuses, the
// process-wide default quantisation tables, Huffman tables and the range-limit table.
#include <cstdlib>
#include <cstring>

#include "JpegAnnexK.h"
#include "jpeg_codec.h"
#include "jpeg_codec_context.h"

namespace {

const JpegCodecAllocator kDefaultAllocator = {JpegCodec_DefaultAllocate, JpegCodec_DefaultRelease};

uint32_t g_default_quant[2][64];
bool g_default_quant_loaded = false;

// Built once from the Annex K tables, before anything reads them.
void ensure_defaults() {
    if (g_default_quant_loaded) return;
    for (int i = 0; i < 64; ++i) {
        g_default_quant[0][i] = kJpegAnnexKLuminanceQuant[i];
        g_default_quant[1][i] = kJpegAnnexKChrominanceQuant[i];
    }
    g_default_quant_loaded = true;
}

constexpr int kRangeLimitEntries = 2048;
constexpr int kRangeLimitCentre = 640;
int32_t* g_range_limit = nullptr;

int build_range_limit(const JpegCodecAllocator* allocator, void* user) {
    if (g_range_limit) return kJpegOk;
    auto* table = static_cast<int32_t*>(allocator->allocate(user, kRangeLimitEntries * sizeof(int32_t)));
    if (!table) return kJpegMemory;
    std::memset(table, 0, kRangeLimitEntries * sizeof(int32_t));
    for (int i = 0; i < 256; ++i) table[512 + i] = i;
    for (int i = 768; i < 1280; ++i) table[i] = 255;
    g_range_limit = table;
    return kJpegOk;
}

}  // namespace

void* JpegCodec_DefaultAllocate(void*, size_t size) { return std::malloc(size); }
void JpegCodec_DefaultRelease(void*, void* block) { std::free(block); }

JpegCodecContext* JpegCodec_NewContext(const JpegCodecAllocator* allocator, void* user) {
    const JpegCodecAllocator& a = allocator ? *allocator : kDefaultAllocator;
    auto* context = static_cast<JpegCodecContext*>(a.allocate(user, sizeof(JpegCodecContext)));
    if (!context) return nullptr;
    std::memset(static_cast<void*>(context), 0, sizeof(JpegCodecContext));
    context->allocator = a;
    context->user = user;
    return context;
}

JpegCodecContext* JpegCodec_NewTableSet(const JpegCodecAllocator* allocator) {
    return JpegCodec_NewContext(allocator, nullptr);
}

void* JpegCodec_Calloc(JpegCodecContext* context, size_t count, size_t size) {
    if (!context) return nullptr;
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    void* block = context->allocator.allocate(context->user, count * size);
    if (block) std::memset(block, 0, count * size);
    return block;
}

void JpegCodec_Free(JpegCodecContext* context, void* block) {
    if (context && block) context->allocator.release(context->user, block);
}

int JpegCodec_PutByte(JpegCodecContext* c, int value) { return c->output.put_byte(c->user, value & 0xFF); }

int JpegCodec_PutWord(JpegCodecContext* c, int value) {
    if (!JpegCodec_PutByte(c, (value >> 8) & 0xFF)) return 0;
    return JpegCodec_PutByte(c, value & 0xFF) ? 1 : 0;
}

int32_t JpegCodec_PutBytes(JpegCodecContext* c, const uint8_t* buffer, int32_t count) {
    return c->output.write_block(c->user, buffer, count);
}

int64_t JpegCodec_Tell(JpegCodecContext* c) {
    if (c->output.tell) return c->output.tell(c->user);
    return c->input.tell ? c->input.tell(c->user) : -1;
}

int JpegCodec_Seek(JpegCodecContext* c, int64_t position) {
    if (c->output.seek) return c->output.seek(c->user, position);
    return c->input.seek ? c->input.seek(c->user, position) : -1;
}

int JpegCodec_GetByte(JpegCodecContext* c) {
    return c->decoder ? jpeg_decoder_get_byte(c) : c->input.get_byte(c->user);
}

int32_t JpegCodec_GetWord(JpegCodecContext* c) {
    const int high = JpegCodec_GetByte(c);
    if (high < 0) return -1;
    const int low = JpegCodec_GetByte(c);
    if (low < 0) return -1;
    return ((high & 0xFF) << 8) | (low & 0xFF);
}

int32_t JpegCodec_GetBytes(JpegCodecContext* c, uint8_t* buffer, int32_t count) {
    return c->decoder ? jpeg_decoder_get_bytes(c, buffer, count) : c->input.read_block(c->user, buffer, count);
}

void JpegCodec_SetInput(JpegCodecContext* c, const JpegCodecInputOps* ops) {
    if (c && ops) c->input = *ops;
}

int JpegCodec_MapStatus(int status) {
    switch (status) {
    case kJpegOk:
    case kJpegDamaged:
    case kJpegMemory:
    case kJpegArgument:
    case kJpegMalformed:
    case kJpegIo:
    case kJpegNotJpeg:
    case kJpegUnsupported:
    case kJpegTooLarge: return status;
    default: return 0;
    }
}

const uint32_t* JpegCodec_DefaultQuantTable(int selector) {
    ensure_defaults();
    return g_default_quant[selector == 0 ? 0 : 1];
}

void JpegCodec_LoadDefaultTables(const uint32_t* luminance, const uint32_t* chrominance) {
    ensure_defaults();
    if (luminance) std::memcpy(g_default_quant[0], luminance, sizeof(g_default_quant[0]));
    if (chrominance) std::memcpy(g_default_quant[1], chrominance, sizeof(g_default_quant[1]));
}

void JpegCodec_ReloadDefaultTables() {
    g_default_quant_loaded = false;
    ensure_defaults();
}

int JpegCodec_BuildHuffmanTable(JpegCodecContext* context, JpegHuffmanRecord* record, const uint8_t* counts,
                                const uint8_t* values, int symbols) {
    int total = 0;
    for (int l = 0; l < 16; ++l) total += counts[l];
    if (total > symbols) return kJpegArgument;
    for (int i = 0; i < total; ++i)
        if (values[i] >= symbols) return kJpegArgument;

    JpegHuffmanRecord r{};
    r.symbols = symbols;
    r.codes = static_cast<int32_t(*)[2]>(JpegCodec_Calloc(context, symbols, sizeof(int32_t[2])));
    r.counts = static_cast<uint8_t*>(JpegCodec_Calloc(context, 16, 1));
    r.values = static_cast<uint8_t*>(JpegCodec_Calloc(context, total ? total : 1, 1));
    if (!r.codes || !r.counts || !r.values) {
        JpegCodec_FreeHuffmanTable(context, &r);
        return kJpegMemory;
    }
    std::memcpy(r.counts, counts, 16);
    std::memcpy(r.values, values, total);
    uint32_t code = 0;
    int at = 0;
    for (int l = 1; l <= 16; ++l) {
        r.valptr[l - 1] = at;
        if (counts[l - 1] == 0) {
            r.mincode[l - 1] = 0;
            r.maxcode[l - 1] = -1;
        } else {
            r.mincode[l - 1] = static_cast<int32_t>(code);
            r.maxcode[l - 1] = static_cast<int32_t>(code + counts[l - 1] - 1);
        }
        for (int i = 0; i < counts[l - 1]; ++i, ++at, ++code) {
            r.codes[values[at]][0] = l;
            r.codes[values[at]][1] = static_cast<int32_t>(code);
        }
        // Codes of length l must stay below 2^l; an over-full table cannot be a prefix code.
        if (code > (1u << l)) {
            JpegCodec_FreeHuffmanTable(context, &r);
            return kJpegArgument;
        }
        code <<= 1;
    }
    *record = r;
    return kJpegOk;
}

void JpegCodec_FreeHuffmanTable(JpegCodecContext* context, JpegHuffmanRecord* record) {
    if (!record) return;
    JpegCodec_Free(context, record->codes);
    JpegCodec_Free(context, record->counts);
    JpegCodec_Free(context, record->values);
    JpegCodec_Free(context, record->lookahead);
    *record = JpegHuffmanRecord{};
}

int JpegCodec_InitTables(const JpegCodecAllocator* allocator, void* user) {
    ensure_defaults();
    return build_range_limit(allocator ? allocator : &kDefaultAllocator, user);
}

void JpegCodec_FreeTables(const JpegCodecAllocator* allocator, void* user) {
    if (!g_range_limit) return;
    (allocator ? allocator : &kDefaultAllocator)->release(user, g_range_limit);
    g_range_limit = nullptr;
}

int JpegCodec_Startup() { return JpegCodec_InitTables(nullptr, nullptr); }
void JpegCodec_Shutdown() { JpegCodec_FreeTables(nullptr, nullptr); }

int JpegCodec_AttachRangeLimit(JpegCodecContext* context) {
    const int status = build_range_limit(&context->allocator, context->user);
    if (status != kJpegOk) return status;
    context->range_limit = g_range_limit + kRangeLimitCentre;
    return kJpegOk;
}

const int32_t* JpegCodec_RangeLimit(const JpegCodecContext* context) { return context->range_limit; }

int32_t JpegCodec_LimitSample(const int32_t* centre, int32_t sample) {
    if (sample < -511) return 0;
    if (sample > 127) return 255;
    return centre[sample];
}
