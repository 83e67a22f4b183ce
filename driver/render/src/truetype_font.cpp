// TrueType fonts downloaded as outlines. The device builds each glyph from the font's programs
// and metrics, which travel once in the header; the outlines follow one by one as the runs
// first use them.
#include "truetype_font.h"

#include <cstring>
#include <iterator>

#include "drvpdev.h"
#include "ttf_file.h"
#include "xl_ops.h"

namespace {

inline constexpr BYTE kTechnologyTrueType = 1;
inline constexpr WORD kSymbolSetOutline = 590;
inline constexpr WORD kComponentCode = 0xFFFF;
inline constexpr DWORD kFontHead = 8, kSegmentHead = 6, kOffsetTable = 12, kDirectoryEntry = 16;
inline constexpr WORD kPieceMax = 0xFFFF;
inline constexpr BYTE kCharFormatTrueType = 1;
inline constexpr BYTE kClassPlain = 0, kClassHorizontal = 1, kClassVertical = 2;
inline constexpr DWORD kTagGdir = Ttf_Tag('g', 'd', 'i', 'r'), kTagHead = Ttf_Tag('h', 'e', 'a', 'd');
inline constexpr DWORD kAtHeadAdjustment = 8;
// The sfnt's tables in directory order; "gdir" is always listed, with nothing in it.
struct Listed {
    DWORD tag;
    bool metricsDevice, plainDevice, verticalOnly;
};
inline constexpr Listed kListed[] = {
    {Ttf_Tag('c', 'v', 't', ' '), true, true, false}, {Ttf_Tag('f', 'p', 'g', 'm'), true, true, false},
    {kTagGdir, true, true, false},                    {kTagHead, true, true, false},
    {Ttf_Tag('h', 'h', 'e', 'a'), false, true, false}, {Ttf_Tag('h', 'm', 't', 'x'), false, true, false},
    {Ttf_Tag('m', 'a', 'x', 'p'), true, true, false}, {Ttf_Tag('p', 'r', 'e', 'p'), true, true, false},
    {Ttf_Tag('v', 'h', 'e', 'a'), false, true, true}, {Ttf_Tag('v', 'm', 't', 'x'), false, true, true},
};

void put16(BYTE* p, WORD v) { p[0] = BYTE(v >> 8), p[1] = BYTE(v); }
void put32(BYTE* p, DWORD v) { put16(p, WORD(v >> 16)), put16(p + 2, WORD(v)); }

// The sum of a table's big-endian words, the last one padded with zeros. The head table's sum
// leaves out its whole-font adjustment, as every sfnt reader computes it.
// The big-endian word at `at`, the bytes past the end taken as zeros.
DWORD paddedWord(const BYTE* data, DWORD length, DWORD at) {
    DWORD word = 0;
    for (DWORD i = 0; i < 4; ++i) word = word << 8 | (at + i < length ? data[at + i] : 0);
    return word;
}

DWORD checksum(DWORD tag, const BYTE* data, DWORD length) {
    DWORD sum = 0, at = 0;
    // Whole words first (every page's header sums the font's tables again), then the padded
    // last one.
    for (; at + 4 <= length; at += 4)
        sum += DWORD(data[at]) << 24 | DWORD(data[at + 1]) << 16 | DWORD(data[at + 2]) << 8 | DWORD(data[at + 3]);
    if (at < length) sum += paddedWord(data, length, at);
    if (tag == kTagHead && length > kAtHeadAdjustment) sum -= paddedWord(data, length, kAtHeadAdjustment);
    return sum;
}

int sendTree(DrvPdev* pdev, const TtfFile* file, WORD glyph, WORD code, bool withMetrics, WORD* ancestors,
             DWORD depth, DWORD* sent) {
    DWORD size = 0;
    BYTE* data = TrueTypeGlyph_MakeData(file, glyph, withMetrics, &size);
    if (!data) return -1;
    int rc = Xl_ReadChar(pdev, code, size, data);
    GlobalFree(data);
    const BYTE* outline = nullptr;
    DWORD length = 0, count = 0;
    WORD parts[kTtfMaxComponents];
    if (rc || Ttf_GlyphOutline(file, glyph, &outline, &length) ||
        Ttf_Components(outline, length, parts, kTtfMaxComponents, &count))
        return -1;
    ancestors[depth] = glyph;
    for (DWORD i = 0; i < count; ++i) {
        // The file was checked when it was read; these bounds hold for any file all the same.
        for (DWORD a = 0; a <= depth; ++a)
            if (ancestors[a] == parts[i]) return -1;
        if (depth + 1 > kTtfMaxComponentDepth || ++*sent > kTtfMaxComponentsSent) return -1;
        if (sendTree(pdev, file, parts[i], kComponentCode, withMetrics, ancestors, depth + 1, sent)) return -1;
    }
    return 0;
}

}  // namespace

bool TrueTypeFont_DeviceTakesMetrics(DrvPdev* pdev) {
    return pdev && (pdev->capabilities[0] & kCapGlyphMetrics);
}

BYTE* TrueTypeFont_MakeHeader(const TtfFile* file, WORD capacity, bool withMetrics, DWORD* size) {
    *size = 0;
    if (!file) return nullptr;
    struct Table {
        DWORD tag;
        const BYTE* data;
        DWORD length;
    } tables[std::size(kListed)];
    DWORD n = 0;
    unsigned long long sfnt = kOffsetTable;
    for (const Listed& l : kListed) {
        if (!(withMetrics ? l.metricsDevice : l.plainDevice) || (l.verticalOnly && !file->hasVerticalMetrics)) continue;
        Table t{l.tag, nullptr, 0};
        if (l.tag != kTagGdir && !Ttf_Table(file, l.tag, &t.data, &t.length)) continue;  // the font lacks it
        tables[n++] = t;
        sfnt += kDirectoryEntry + (t.length + 3ull) / 4 * 4;
    }
    const unsigned long long total = kFontHead + kSegmentHead + sfnt + kSegmentHead;
    if (total > 0xFFFFFFFFull) return nullptr;
    auto* header = static_cast<BYTE*>(GlobalAlloc(GPTR, SIZE_T(total)));
    if (!header) return nullptr;
    put16(header + 2, kSymbolSetOutline);
    header[4] = kTechnologyTrueType;
    put16(header + 6, capacity);
    header[8] = 'G', header[9] = 'T';
    put32(header + 10, DWORD(sfnt));
    BYTE* s = header + kFontHead + kSegmentHead;
    WORD power = 1, selector = 0;
    while (DWORD(power) * 2 <= n) power = WORD(power * 2), ++selector;
    put32(s, file->sfntVersion);
    put16(s + 4, WORD(n));
    put16(s + 6, WORD(power * 16));
    put16(s + 8, selector);
    put16(s + 10, WORD(n * 16 - power * 16));
    DWORD at = kOffsetTable + n * kDirectoryEntry;
    for (DWORD i = 0; i < n; ++i) {
        BYTE* e = s + kOffsetTable + i * kDirectoryEntry;
        put32(e, tables[i].tag);
        if (tables[i].tag == kTagGdir) continue;
        put32(e + 4, checksum(tables[i].tag, tables[i].data, tables[i].length));
        put32(e + 8, at);
        put32(e + 12, tables[i].length);
        std::memcpy(s + at, tables[i].data, tables[i].length);
        at += (tables[i].length + 3) / 4 * 4;
    }
    BYTE* tail = s + sfnt;
    put16(tail, 0xFFFF);
    *size = DWORD(total);
    return header;
}

int TrueTypeFont_SendHeader(DrvPdev* pdev, const char* name, WORD capacity, const TtfFile* file) {
    if (!pdev || !name || !file) return -1;
    DWORD size = 0;
    BYTE* header = TrueTypeFont_MakeHeader(file, capacity, TrueTypeFont_DeviceTakesMetrics(pdev), &size);
    if (!header) return -1;
    int rc = Xl_BeginFontHeader(pdev, WORD(strnlen(name, 0xFFFF)), reinterpret_cast<const BYTE*>(name));
    if (rc == 0) {
        for (DWORD at = 0; rc == 0 && at < size; at += kPieceMax) {
            const WORD piece = WORD(size - at < kPieceMax ? size - at : kPieceMax);
            rc = Xl_ReadFontHeader(pdev, piece, header + at);
        }
        // A begun header is ended whatever happened to its data, so the stream stays well formed.
        if (Xl_EndFontHeader(pdev)) rc = -1;
    }
    GlobalFree(header);
    return rc ? -1 : 0;
}

BYTE* TrueTypeGlyph_MakeData(const TtfFile* file, WORD glyph, bool withMetrics, DWORD* size) {
    *size = 0;
    const BYTE* outline = nullptr;
    DWORD length = 0;
    if (Ttf_GlyphOutline(file, glyph, &outline, &length)) return nullptr;
    const BYTE kind = !withMetrics ? kClassPlain : file->hasVerticalMetrics ? kClassVertical : kClassHorizontal;
    WORD advance = 0, vAdvance = 0;
    SHORT bearing = 0, top = 0;
    if (kind != kClassPlain && Ttf_HMetric(file, glyph, &advance, &bearing)) return nullptr;
    if (kind == kClassVertical && Ttf_VMetric(file, glyph, &vAdvance, &top)) return nullptr;
    const DWORD head = kind == kClassPlain ? 6 : kind == kClassHorizontal ? 10 : 12;
    const DWORD total = head + length;
    // The size field counts what follows the first two bytes and must fit its 16 bits.
    if (total - 2 > 0xFFFF) return nullptr;
    auto* data = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
    if (!data) return nullptr;
    data[0] = kCharFormatTrueType, data[1] = kind;
    put16(data + 2, WORD(total - 2));
    BYTE* p = data + 4;
    if (kind != kClassPlain) put16(p, WORD(bearing)), put16(p + 2, advance), p += 4;
    if (kind == kClassVertical) put16(p, WORD(top)), p += 2;
    put16(p, glyph);
    if (length) std::memcpy(p + 2, outline, length);
    *size = total;
    return data;
}

int TrueTypeGlyph_Send(DrvPdev* pdev, const TtfFile* file, WORD glyph, WORD code) {
    if (!pdev || !file) return -1;
    WORD ancestors[kTtfMaxComponentDepth + 1];
    DWORD sent = 0;
    return sendTree(pdev, file, glyph, code, TrueTypeFont_DeviceTakesMetrics(pdev), ancestors, 0, &sent);
}
