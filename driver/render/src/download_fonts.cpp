// The download-font list of a PDEV and the codes its fonts give their glyphs. A font's code
// space is its glyph table: a glyph's code is its place there, so a full table means the font
// must go and come again; the entries outlive a PDEV reset, since the device still holds the
// fonts, and so live in global memory rather than on a PDEV's heap.
#include "download_fonts.h"

#include <cstring>

#include "bitmap_font.h"
#include "drvpdev.h"
#include "truetype_font.h"
#include "xl_ops.h"

namespace {

// An inner table takes a run while it keeps one code free.
inline constexpr DWORD kInnerLimit = kDownloadInnerCapacity - 1;
inline constexpr DWORD kCapacityMax = 0xFFFF;  // codes are 16 bits, and 0xFFFF is the components'

DownloadFontEntry*& head(DrvPdev* pdev) { return reinterpret_cast<DownloadFontEntry*&>(pdev->fontListHead); }

WORD nameLength(const char* name) { return WORD(strnlen(name, kTextFontNameSize - 1)); }
const BYTE* nameBytes(const char* name) { return reinterpret_cast<const BYTE*>(name); }

DownloadFontEntry* find(DrvPdev* pdev, const char* name, DownloadFontEntry** before) {
    *before = nullptr;
    for (DownloadFontEntry* e = head(pdev); e; *before = e, e = e->next)
        if (std::strncmp(e->name, name, kTextFontNameSize) == 0) return e;
    return nullptr;
}

void freeEntry(DownloadFontEntry* e) {
    if (e->separate && e->glyphs) GlobalFree(e->glyphs);
    GlobalFree(e);
}

// Removes the font from the device and the list; -1 (and listed still) when RemoveFont fails.
int removeEntry(DrvPdev* pdev, DownloadFontEntry* e, DownloadFontEntry* before) {
    if (Xl_RemoveFont(pdev, nameLength(e->name), nameBytes(e->name))) return -1;
    (before ? before->next : head(pdev)) = e->next;
    if (pdev->fontListCount) --pdev->fontListCount;
    freeEntry(e);
    return 0;
}

}  // namespace

void DownloadFontList_Reset(DrvPdev* pdev) {
    if (!pdev) return;
    // Entries a failed page end left behind name fonts of a stream the device no longer holds.
    for (DownloadFontEntry* e = head(pdev); e;) {
        DownloadFontEntry* next = e->next;
        freeEntry(e);
        e = next;
    }
    pdev->fontListHead = nullptr;
    pdev->fontListCount = 0;
}

int DownloadFontList_RemoveAll(DrvPdev* pdev) {
    if (!pdev) return -1;
    bool removed = false;
    while (head(pdev)) {
        DownloadFontEntry *before = nullptr, *last = head(pdev);
        while (last->next) before = last, last = last->next;  // oldest first
        if (removeEntry(pdev, last, before)) return -1;
        removed = true;
    }
    pdev->fontListCount = 0;
    if (removed) Xl_ResetTextState(pdev);
    return 0;
}

int DownloadFontList_Add(DrvPdev* pdev, BYTE mode, WORD capacity, BOOL separate, const TextRun* run,
                         const TtfFile* file) {
    if (!pdev || !run || (mode != kTextModeOutline && mode != kTextModeBitmap) || capacity == 0 ||
        (mode == kTextModeOutline && !file) || (!separate && capacity > kDownloadInnerCapacity))
        return -1;
    DownloadFontEntry* before = nullptr;
    if (DownloadFontEntry* e = find(pdev, run->fontName, &before)) {
        if (before) before->next = e->next, e->next = head(pdev), head(pdev) = e;
        return 0;
    }
    auto* e = static_cast<DownloadFontEntry*>(GlobalAlloc(GPTR, sizeof(DownloadFontEntry)));
    if (!e) return -1;
    std::memcpy(e->name, run->fontName, nameLength(run->fontName));
    e->mode = mode;
    e->capacity = capacity;
    e->separate = separate ? 1 : 0;
    e->glyphs = separate ? static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * capacity)) : e->inner;
    if (!e->glyphs) {
        GlobalFree(e);
        return -1;
    }
    e->next = head(pdev);
    head(pdev) = e;
    ++pdev->fontListCount;
    // A font whose header failed stays listed: the page's end removes it with the others.
    return mode == kTextModeOutline ? TrueTypeFont_SendHeader(pdev, e->name, capacity, file)
                                    : BitmapFont_SendHeader(pdev, e->name, capacity);
}

int DownloadFont_Ensure(DrvPdev* pdev, FONTOBJ*, STROBJ*, ULONG glyphCount, BYTE mode, TextRun* run,
                        TtfFile* file) {
    if (!pdev || !run || (mode == kTextModeOutline && !file)) return -1;
    DownloadFontEntry* before = nullptr;
    if (DownloadFontEntry* e = find(pdev, run->fontName, &before)) {
        // A table that might not hold the run's new glyphs starts over: the font is downloaded
        // again from code 0. A separate bitmap table holds as many glyphs as the first run had.
        const unsigned long long need = (unsigned long long)e->glyphCount + glyphCount;
        if (e->separate ? (e->mode == kTextModeBitmap && need > e->capacity) : need > kInnerLimit) {
            if (removeEntry(pdev, e, before)) return -1;
            Xl_ResetTextState(pdev);
        }
    }
    const bool separate = glyphCount >= kDownloadInnerCapacity;
    DWORD capacity = kDownloadInnerCapacity;
    if (separate) capacity = mode == kTextModeOutline ? file->glyphCount : glyphCount;
    if (capacity > kCapacityMax) capacity = kCapacityMax;
    if (capacity == 0) return -1;
    return DownloadFontList_Add(pdev, mode, WORD(capacity), separate, run, file);
}

int DownloadFont_AssignCode(DownloadFontEntry* entry, WORD glyph, WORD* code) {
    if (!entry || !code || !entry->glyphs) return -1;
    for (DWORD i = 0; i < entry->glyphCount; ++i)
        if (entry->glyphs[i] == glyph) {
            *code = WORD(i);
            return 0;
        }
    if (entry->glyphCount >= entry->capacity) return -1;
    *code = entry->glyphCount;
    entry->glyphs[entry->glyphCount++] = glyph;
    return 1;
}

int DownloadFont_SendGlyphs(DrvPdev* pdev, FONTOBJ* fo, STROBJ*, ULONG glyphCount, GLYPHPOS* positions, BYTE mode,
                            TextRun* run, TtfFile* file, WORD* codes) {
    if (!pdev || !run || (glyphCount && !codes) || (mode == kTextModeOutline && !file) ||
        (mode == kTextModeBitmap && glyphCount && (!fo || !positions)))
        return -1;
    DownloadFontEntry* before = nullptr;
    DownloadFontEntry* e = find(pdev, run->fontName, &before);
    if (!e) return -1;
    bool begun = false;
    int rc = 0;
    for (ULONG i = 0; rc == 0 && i < glyphCount; ++i) {
        WORD code = 0;
        const int fresh = DownloadFont_AssignCode(e, codes[i], &code);
        if (fresh < 0) {
            rc = -1;
            break;
        }
        if (fresh) {
            if (!begun && Xl_BeginChar(pdev, nameLength(e->name), nameBytes(e->name))) {
                --e->glyphCount;
                return -1;
            }
            begun = true;
            rc = mode == kTextModeOutline ? TrueTypeGlyph_Send(pdev, file, codes[i], code)
                                          : BitmapGlyph_Send(pdev, fo, &positions[i], code, run->charSize);
            // A glyph that did not reach the device keeps no code: a later run sends it again.
            if (rc) --e->glyphCount;
        }
        if (rc == 0) codes[i] = code;
    }
    // A begun character is ended also after a failure, so the stream stays well formed.
    if (begun && Xl_EndChar(pdev)) rc = -1;
    return rc ? -1 : 0;
}
