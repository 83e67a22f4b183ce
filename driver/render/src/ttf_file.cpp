// The TrueType file of a font: its table directory, checked once against the file so that the
// downloads that read glyphs and metrics from it later cannot leave it. The check covers every
// glyph of the font, since a run that cannot be downloaded as outlines must know before its
// font name is made (it then goes as bitmaps).
#include "ttf_file.h"

#include <cstring>
#include <iterator>

#include "drvpdev.h"
#include "wtext.h"

namespace {

inline constexpr DWORD kTagMaxp = Ttf_Tag('m', 'a', 'x', 'p'), kTagHhea = Ttf_Tag('h', 'h', 'e', 'a'),
                       kTagHead = Ttf_Tag('h', 'e', 'a', 'd'), kTagVhea = Ttf_Tag('v', 'h', 'e', 'a'),
                       kTagVmtx = Ttf_Tag('v', 'm', 't', 'x'), kTagHmtx = Ttf_Tag('h', 'm', 't', 'x'),
                       kTagLoca = Ttf_Tag('l', 'o', 'c', 'a'), kTagGlyf = Ttf_Tag('g', 'l', 'y', 'f'),
                       kTagName = Ttf_Tag('n', 'a', 'm', 'e');
// The tables a download reads; the directory keeps these and no others.
inline constexpr DWORD kUsedTables[] = {
    Ttf_Tag('c', 'm', 'a', 'p'), Ttf_Tag('c', 'v', 't', ' '), Ttf_Tag('f', 'p', 'g', 'm'), kTagGlyf,
    Ttf_Tag('G', 'S', 'U', 'B'), kTagHead, kTagHhea, kTagHmtx, kTagLoca, kTagMaxp, Ttf_Tag('m', 'o', 'r', 't'),
    kTagName, Ttf_Tag('O', 'S', '/', '2'), Ttf_Tag('P', 'C', 'L', 'T'), Ttf_Tag('p', 'o', 's', 't'),
    Ttf_Tag('p', 'r', 'e', 'p'), kTagVhea, kTagVmtx};
static_assert(std::size(kUsedTables) + 1 == kTtfTableSlots);

inline constexpr DWORD kOffsetTable = 12, kDirectoryEntry = 16;
inline constexpr DWORD kAtGlyphCount = 4, kAtMetricCount = 34, kAtLocaFormat = 50;
inline constexpr DWORD kCollectionCount = 8, kCollectionOffsets = 12, kMaxCollectionFonts = 256;
inline constexpr WORD kNamePlatformWindows = 3, kNameFullName = 4;
inline constexpr WCHAR kVerticalMark = 0x40;

// Composite flags of a component record.
inline constexpr WORD kArgsAreWords = 0x1, kHaveScale = 0x8, kMoreComponents = 0x20, kHaveXYScale = 0x40,
                      kHaveTwoByTwo = 0x80;

bool inside(DWORD offset, DWORD length, DWORD size) { return offset <= size && length <= size - offset; }

// The offset table at `at`: the used tables into `file`; false when the directory or a used
// table does not lie inside the file.
bool readDirectory(const BYTE* data, DWORD size, DWORD at, TtfFile* file) {
    WORD count = 0;
    if (!Ttf_U32(data, size, at, &file->sfntVersion) || !Ttf_U16(data, size, at + 4, &count)) return false;
    if (!inside(at, kOffsetTable + DWORD(count) * kDirectoryEntry, size)) return false;
    DWORD n = 0;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD e = at + kOffsetTable + i * kDirectoryEntry;
        DWORD tag = 0, offset = 0, length = 0;
        (void)Ttf_U32(data, size, e, &tag);  // inside: the whole directory was checked above
        (void)Ttf_U32(data, size, e + 8, &offset);
        (void)Ttf_U32(data, size, e + 12, &length);
        bool used = false;
        for (DWORD t : kUsedTables) used |= t == tag;
        const BYTE* known = nullptr;
        DWORD knownLength = 0;
        if (!used || Ttf_Table(file, tag, &known, &knownLength)) continue;  // the first of a tag counts
        if (!inside(offset, length, size)) return false;
        file->tables[n++] = TtfTableEntry{tag, offset, length};
        file->tables[n].tag = kTtfTagEnd;
    }
    return true;
}

// Whether the font at `at` of a collection has this full name (UTF-16 of the Windows platform).
bool hasFullName(const BYTE* data, DWORD size, DWORD at, const WCHAR* name, DWORD nameLength) {
    WORD tables = 0;
    const BYTE* table = nullptr;
    DWORD length = 0;
    if (!inside(at, kOffsetTable, size) || !Ttf_U16(data, size, at + 4, &tables)) return false;
    for (DWORD i = 0; i < tables && !table; ++i) {
        DWORD tag = 0, offset = 0;
        const DWORD e = at + kOffsetTable + i * kDirectoryEntry;
        if (!Ttf_U32(data, size, e, &tag) || !Ttf_U32(data, size, e + 8, &offset) || !Ttf_U32(data, size, e + 12, &length))
            return false;
        if (tag != kTagName) continue;
        if (!inside(offset, length, size)) return false;
        table = data + offset;
    }
    if (!table) return false;
    WORD count = 0, strings = 0;
    if (!Ttf_U16(table, length, 2, &count) || !Ttf_U16(table, length, 4, &strings)) return false;
    for (DWORD i = 0; i < count; ++i) {
        const DWORD r = 6 + i * 12;
        WORD platform = 0, id = 0, bytes = 0, offset = 0;
        if (!Ttf_U16(table, length, r, &platform) || !Ttf_U16(table, length, r + 6, &id) ||
            !Ttf_U16(table, length, r + 8, &bytes) || !Ttf_U16(table, length, r + 10, &offset))
            return false;
        if (platform != kNamePlatformWindows || id != kNameFullName || bytes != nameLength * 2) continue;
        bool same = true;
        for (DWORD c = 0; same && c < nameLength; ++c) {
            WORD unit = 0;
            same = Ttf_U16(table, length, DWORD(strings) + offset + c * 2, &unit) && unit == name[c];
        }
        if (same) return true;
    }
    return false;
}

struct GlyphCheck {
    BYTE state;   // 0 not seen, 1 being checked (an ancestor of the glyph in hand), 2 good
    BYTE height;  // nesting below the glyph
    WORD sent;    // components that go with the glyph, shared ones counted each time
};

// Checks a glyph and everything it names; false for an outline outside "glyf", a component
// beyond the font or naming an ancestor, or a composite beyond the bounds.
bool checkGlyph(const TtfFile* file, WORD glyph, DWORD depth, GlyphCheck* checks) {
    if (glyph >= file->glyphCount) return false;
    GlyphCheck& c = checks[glyph];
    if (c.state == 2) return depth + c.height <= kTtfMaxComponentDepth;
    if (c.state == 1 || depth > kTtfMaxComponentDepth) return false;
    const BYTE* outline = nullptr;
    DWORD length = 0;
    WORD parts[kTtfMaxComponents];
    DWORD count = 0;
    if (Ttf_GlyphOutline(file, glyph, &outline, &length) || Ttf_Components(outline, length, parts, kTtfMaxComponents, &count))
        return false;
    c.state = 1;
    DWORD height = 0, sent = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!checkGlyph(file, parts[i], depth + 1, checks)) return false;
        const DWORD below = DWORD(checks[parts[i]].height) + 1;
        if (below > height) height = below;
        sent += 1 + checks[parts[i]].sent;
        if (sent > kTtfMaxComponentsSent) return false;
    }
    c = GlyphCheck{2, BYTE(height), WORD(sent)};
    return true;
}

bool checkGlyphs(const TtfFile* file) {
    const BYTE* loca = nullptr;
    DWORD locaLength = 0;
    const DWORD entry = file->locaFormat ? 4 : 2;
    if (!Ttf_Table(file, kTagLoca, &loca, &locaLength) || locaLength / entry < DWORD(file->glyphCount) + 1) return false;
    auto* checks = static_cast<GlyphCheck*>(GlobalAlloc(GPTR, sizeof(GlyphCheck) * (DWORD(file->glyphCount) + 1)));
    if (!checks) return false;
    bool good = true;
    for (DWORD g = 0; good && g < file->glyphCount; ++g) good = checkGlyph(file, WORD(g), 0, checks);
    GlobalFree(checks);
    return good;
}

// Whether a metrics table holds the metrics of every glyph.
bool metricsCover(const TtfFile* file, DWORD tag, WORD longCount) {
    const BYTE* table = nullptr;
    DWORD length = 0;
    if (!Ttf_Table(file, tag, &table, &length)) return true;  // needed only by some devices: checked when sent
    const DWORD shortCount = file->glyphCount > longCount ? file->glyphCount - longCount : 0;
    return longCount && length >= DWORD(longCount) * 4 + shortCount * 2;
}

int metric(const TtfFile* file, DWORD tag, WORD longCount, WORD glyph, WORD* advance, SHORT* bearing) {
    *advance = 0, *bearing = 0;
    const BYTE* table = nullptr;
    DWORD length = 0;
    if (!file || !Ttf_Table(file, tag, &table, &length) || longCount == 0) return -1;
    WORD a = 0, b = 0;
    const DWORD last = DWORD(longCount) - 1;
    const bool good = glyph < longCount
                          ? Ttf_U16(table, length, DWORD(glyph) * 4, &a) && Ttf_U16(table, length, DWORD(glyph) * 4 + 2, &b)
                          : Ttf_U16(table, length, last * 4, &a) &&
                                Ttf_U16(table, length, DWORD(longCount) * 4 + (DWORD(glyph) - longCount) * 2, &b);
    if (!good) return -1;
    *advance = a, *bearing = SHORT(b);
    return 0;
}

}  // namespace

bool Ttf_Table(const TtfFile* file, DWORD tag, const BYTE** data, DWORD* length) {
    *data = nullptr, *length = 0;
    if (!file) return false;
    for (DWORD i = 0; i < kTtfTableSlots && file->tables[i].tag != kTtfTagEnd; ++i) {
        if (file->tables[i].tag != tag) continue;
        const TtfTableEntry& e = file->tables[i];
        if (!file->data || !inside(e.offset, e.length, file->size)) return false;
        *data = file->data + e.offset, *length = e.length;
        return true;
    }
    return false;
}

int Ttf_GlyphOutline(const TtfFile* file, WORD glyph, const BYTE** outline, DWORD* length) {
    *outline = nullptr, *length = 0;
    const BYTE *loca = nullptr, *glyf = nullptr;
    DWORD locaLength = 0, glyfLength = 0;
    if (!file || glyph >= file->glyphCount || !Ttf_Table(file, kTagLoca, &loca, &locaLength)) return -1;
    DWORD from = 0, to = 0;
    if (file->locaFormat) {
        if (!Ttf_U32(loca, locaLength, DWORD(glyph) * 4, &from) || !Ttf_U32(loca, locaLength, DWORD(glyph) * 4 + 4, &to))
            return -1;
    } else {
        WORD f = 0, t = 0;
        if (!Ttf_U16(loca, locaLength, DWORD(glyph) * 2, &f) || !Ttf_U16(loca, locaLength, DWORD(glyph) * 2 + 2, &t))
            return -1;
        from = DWORD(f) * 2, to = DWORD(t) * 2;
    }
    if (from == to) return 0;  // no contours
    if (from > to || !Ttf_Table(file, kTagGlyf, &glyf, &glyfLength) || !inside(from, to - from, glyfLength) ||
        to - from < kTtfGlyphHeader)
        return -1;
    *outline = glyf + from, *length = to - from;
    return 0;
}

int Ttf_Components(const BYTE* outline, DWORD length, WORD* components, DWORD capacity, DWORD* count) {
    *count = 0;
    WORD contours = 0;
    if (!outline || length == 0) return 0;
    if (!Ttf_U16(outline, length, 0, &contours)) return -1;
    if (SHORT(contours) >= 0) return 0;
    DWORD at = kTtfGlyphHeader;
    for (;;) {
        WORD flags = 0, glyph = 0;
        if (!Ttf_U16(outline, length, at, &flags) || !Ttf_U16(outline, length, at + 2, &glyph)) return -1;
        at += 4 + ((flags & kArgsAreWords) ? 4 : 2);
        at += (flags & kHaveTwoByTwo) ? 8 : (flags & kHaveXYScale) ? 4 : (flags & kHaveScale) ? 2 : 0;
        if (at > length || *count >= capacity) return -1;
        components[(*count)++] = glyph;
        if (!(flags & kMoreComponents)) return 0;
    }
}

int Ttf_HMetric(const TtfFile* file, WORD glyph, WORD* advance, SHORT* bearing) {
    return metric(file, kTagHmtx, file ? file->hMetricCount : 0, glyph, advance, bearing);
}

int Ttf_VMetric(const TtfFile* file, WORD glyph, WORD* advance, SHORT* bearing) {
    return metric(file, kTagVmtx, file ? file->vMetricCount : 0, glyph, advance, bearing);
}

int Ttf_ParseData(const BYTE* data, DWORD size, const WCHAR* faceName, TtfFile* file) {
    if (!file) return -1;
    std::memset(file, 0, sizeof *file);
    file->tables[0].tag = kTtfTagEnd;
    if (!data || !Ttf_U32(data, size, 0, &file->fileTag)) return -1;
    file->data = data, file->size = size;
    const bool vertical = faceName && faceName[0] == kVerticalMark;
    DWORD at = 0;
    if (file->fileTag == kTtfTagCollection) {
        const WCHAR* name = faceName ? faceName + (vertical ? 1 : 0) : nullptr;
        DWORD nameLength = 0;
        while (name && name[nameLength]) ++nameLength;
        DWORD fonts = 0;
        if (!name || !Ttf_U32(data, size, kCollectionCount, &fonts)) return -1;
        bool found = false;
        // Collections hold a few dozen fonts at most; a count beyond the bound only costs time.
        for (DWORD i = 0; !found && i < fonts && i < kMaxCollectionFonts; ++i) {
            if (!Ttf_U32(data, size, kCollectionOffsets + i * 4, &at)) return -1;
            found = hasFullName(data, size, at, name, nameLength);
        }
        if (!found) return -1;
    }
    if (!readDirectory(data, size, at, file)) return -1;
    const BYTE *maxp = nullptr, *hhea = nullptr, *head = nullptr, *vhea = nullptr;
    DWORD maxpLength = 0, hheaLength = 0, headLength = 0, vheaLength = 0;
    WORD locaFormat = 0;
    if (!Ttf_Table(file, kTagMaxp, &maxp, &maxpLength) || !Ttf_Table(file, kTagHhea, &hhea, &hheaLength) ||
        !Ttf_Table(file, kTagHead, &head, &headLength) || !Ttf_U16(maxp, maxpLength, kAtGlyphCount, &file->glyphCount) ||
        !Ttf_U16(hhea, hheaLength, kAtMetricCount, &file->hMetricCount) ||
        !Ttf_U16(head, headLength, kAtLocaFormat, &locaFormat) || locaFormat > 1)
        return -1;
    file->locaFormat = SHORT(locaFormat);
    if (vertical && Ttf_Table(file, kTagVhea, &vhea, &vheaLength)) {
        const BYTE* vmtx = nullptr;
        DWORD vmtxLength = 0;
        if (!Ttf_U16(vhea, vheaLength, kAtMetricCount, &file->vMetricCount)) return -1;
        file->hasVerticalMetrics = file->vMetricCount && Ttf_Table(file, kTagVmtx, &vmtx, &vmtxLength) ? 1 : 0;
        if (file->hasVerticalMetrics && !metricsCover(file, kTagVmtx, file->vMetricCount)) return -1;
    }
    if (!metricsCover(file, kTagHmtx, file->hMetricCount) || !checkGlyphs(file)) return -1;
    return 0;
}

int Ttf_ParseFile(DrvPdev* pdev, FONTOBJ* fo, const WCHAR* faceName, TtfFile* file) {
    if (!pdev || !fo || !file) return -1;
    ULONG size = 0;
    const void* data = FONTOBJ_pvTrueTypeFontFile(fo, &size);
    // The memo holds only names that fit, so a font of a longer one is read every time.
    DWORD faceLength = 0;
    while (faceName && faceName[faceLength] && faceLength < kTtfMemoFaceMax) ++faceLength;
    const bool memorable = fo->iTTUniq != 0 && data && faceLength < kTtfMemoFaceMax;
    const WCHAR* face = faceName ? faceName : WTEXT("");
    const size_t faceBytes = (faceLength + 1) * sizeof(WCHAR);
    TtfParseMemo& memo = pdev->ttfMemo;
    if (memorable)
        for (const TtfParseMemoEntry& e : memo.entries)
            if (e.fontId == fo->iTTUniq && e.size == size && std::memcmp(e.face, face, faceBytes) == 0) {
                // The directory holds offsets into the file: it stands for this view of it too.
                *file = e.file;
                file->data = static_cast<const BYTE*>(data);
                return e.result;
            }
    const int result = Ttf_ParseData(static_cast<const BYTE*>(data), size, faceName, file);
    if (memorable) {
        TtfParseMemoEntry& e = memo.entries[memo.next % kTtfMemoFiles];
        memo.next = (memo.next + 1) % kTtfMemoFiles;
        e.fontId = fo->iTTUniq, e.size = size, e.result = result, e.file = *file;
        std::memcpy(e.face, face, faceBytes);
    }
    return result;
}
