// The vertical forms of a TrueType font's glyphs: the glyph pairs of an old-style 'mort' table,
// or else the first lookup of the GSUB feature 'vert' (one single substitution). Both tables
// come from the file as they stand, so every read is checked against the table's end.
#include "ttf_vertical.h"

#include "ttf_file.h"

namespace {

inline constexpr DWORD kTagMort = Ttf_Tag('m', 'o', 'r', 't'), kTagGsub = Ttf_Tag('G', 'S', 'U', 'B'),
                       kFeatureVert = Ttf_Tag('v', 'e', 'r', 't');
inline constexpr DWORD kMortPairs = 76;  // the pairs of the table's single substitution subtable
inline constexpr WORD kMortEnd = 0xFFFF;
inline constexpr DWORD kAtFeatureList = 6, kAtLookupList = 8;
inline constexpr WORD kLookupSingle = 1;

// The substitute of `glyph` in the 'mort' pairs; false when it has none.
bool mortSubstitute(const BYTE* mort, DWORD length, WORD glyph, WORD* out) {
    for (DWORD at = kMortPairs; at <= length && length - at >= 4; at += 4) {
        WORD from = 0, to = 0;
        (void)Ttf_U16(mort, length, at, &from);  // inside: the pair was checked above
        (void)Ttf_U16(mort, length, at + 2, &to);
        if (from == kMortEnd) return false;
        if (from == glyph) {
            *out = to;
            return true;
        }
    }
    return false;
}

// The one single-substitution subtable of the first lookup of feature 'vert', as an offset into
// the GSUB table; false when the font has none that can be used.
bool vertSubtable(const BYTE* gsub, DWORD length, DWORD* subtable) {
    WORD featureList = 0, lookupList = 0, features = 0;
    if (!Ttf_U16(gsub, length, kAtFeatureList, &featureList) || !Ttf_U16(gsub, length, kAtLookupList, &lookupList) ||
        !Ttf_U16(gsub, length, featureList, &features))
        return false;
    for (DWORD i = 0; i < features; ++i) {
        const DWORD record = DWORD(featureList) + 2 + i * 6;
        DWORD tag = 0;
        WORD feature = 0, lookupCount = 0, lookupIndex = 0, lookups = 0, lookup = 0, type = 0, subtables = 0,
             first = 0;
        if (!Ttf_U32(gsub, length, record, &tag) || !Ttf_U16(gsub, length, record + 4, &feature)) return false;
        if (tag != kFeatureVert) continue;
        const DWORD at = DWORD(featureList) + feature;
        if (!Ttf_U16(gsub, length, at + 2, &lookupCount) || lookupCount == 0 ||
            !Ttf_U16(gsub, length, at + 4, &lookupIndex) || !Ttf_U16(gsub, length, lookupList, &lookups) ||
            lookupIndex >= lookups || !Ttf_U16(gsub, length, DWORD(lookupList) + 2 + DWORD(lookupIndex) * 2, &lookup))
            return false;
        const DWORD table = DWORD(lookupList) + lookup;
        if (!Ttf_U16(gsub, length, table, &type) || !Ttf_U16(gsub, length, table + 4, &subtables) ||
            type != kLookupSingle || subtables != 1 || !Ttf_U16(gsub, length, table + 6, &first))
            return false;
        *subtable = table + first;
        return true;
    }
    return false;
}

// The coverage index of a glyph; false when the coverage does not hold it.
bool coverageIndex(const BYTE* gsub, DWORD length, DWORD coverage, WORD glyph, DWORD* index) {
    WORD format = 0, count = 0;
    if (!Ttf_U16(gsub, length, coverage, &format) || !Ttf_U16(gsub, length, coverage + 2, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
        WORD first = 0, last = 0, start = 0;
        if (format == 1) {
            if (!Ttf_U16(gsub, length, coverage + 4 + i * 2, &first)) return false;
            if (first != glyph) continue;
            *index = i;
            return true;
        }
        if (format != 2) return false;
        const DWORD range = coverage + 4 + i * 6;
        if (!Ttf_U16(gsub, length, range, &first) || !Ttf_U16(gsub, length, range + 2, &last) ||
            !Ttf_U16(gsub, length, range + 4, &start))
            return false;
        if (glyph < first || glyph > last) continue;
        *index = DWORD(start) + (glyph - first);
        return true;
    }
    return false;
}

bool gsubSubstitute(const BYTE* gsub, DWORD length, DWORD subtable, WORD glyph, WORD* out) {
    WORD format = 0, coverage = 0, value = 0;
    DWORD index = 0;
    if (!Ttf_U16(gsub, length, subtable, &format) || !Ttf_U16(gsub, length, subtable + 2, &coverage) ||
        !coverageIndex(gsub, length, subtable + coverage, glyph, &index))
        return false;
    if (format == 1) {
        if (!Ttf_U16(gsub, length, subtable + 4, &value)) return false;
        *out = WORD(glyph + value);  // the delta is added modulo 65536
        return true;
    }
    WORD count = 0;
    if (format != 2 || !Ttf_U16(gsub, length, subtable + 4, &count) || index >= count) return false;
    return Ttf_U16(gsub, length, subtable + 6 + index * 2, out);
}

}  // namespace

int Ttf_SubstituteVertical(DrvPdev*, const TtfFile* file, ULONG glyphCount, WORD* glyphs) {
    if (!file || !glyphs) return 0;
    const BYTE* table = nullptr;
    DWORD length = 0, subtable = 0;
    const bool mort = Ttf_Table(file, kTagMort, &table, &length);
    if (!mort && (!Ttf_Table(file, kTagGsub, &table, &length) || !vertSubtable(table, length, &subtable))) return 0;
    for (ULONG i = 0; i < glyphCount; ++i) {
        WORD to = 0;
        const bool found = mort ? mortSubstitute(table, length, glyphs[i], &to)
                                : gsubSubstitute(table, length, subtable, glyphs[i], &to);
        // A substitute the font does not hold would fail the whole run: the glyph stays upright.
        if (found && to < file->glyphCount) glyphs[i] = to;
    }
    return 0;
}
