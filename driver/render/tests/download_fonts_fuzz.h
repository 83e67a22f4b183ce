// The body of the font-download fuzz target, shared with the regression test that runs its
// seeds and kept crashers in every build: the input is a TrueType file (or collection), read
// as a horizontal and as a vertical face, its glyphs substituted, its header and glyphs sent
// as outlines; and the same bytes read as a device font's metrics block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "download_fonts.h"
#include "drvpdev.h"
#include "fuzz_pdev.h"
#include "font_metrics.h"
#include "spool_writer.h"
#include "truetype_font.h"
#include "ttf_file.h"
#include "ttf_vertical.h"
#include "xl_ops.h"

namespace fuzzdownload {

inline DrvPdev* pdev() { return fuzzpdev::discarding<600>(); }

// Sends a few glyphs of `file` every way: the list (header, codes, characters) and the glyph
// data with and without metrics. `file` may be one the reader refused: its directory is still
// inside the input, and the sending keeps its own bounds.
inline void sendGlyphs(TtfFile* file, const char* name, size_t most) {
    std::vector<WORD> glyphs;
    for (WORD g = 0; g < file->glyphCount && glyphs.size() < most; g = WORD(g + 1 + g / 8)) glyphs.push_back(g);
    glyphs.push_back(WORD(file->glyphCount));  // one beyond the font
    (void)Ttf_SubstituteVertical(pdev(), file, ULONG(glyphs.size()), glyphs.data());
    for (WORD g : glyphs)
        for (bool metrics : {false, true}) {
            DWORD size = 0;
            if (BYTE* data = TrueTypeGlyph_MakeData(file, g, metrics, &size)) GlobalFree(data);
        }
    for (bool metrics : {false, true}) {
        DWORD size = 0;
        if (BYTE* header = TrueTypeFont_MakeHeader(file, 1024, metrics, &size)) GlobalFree(header);
    }
    TextRun run{};
    run.mode = kTextModeOutline;
    for (size_t i = 0; name[i] && i + 1 < sizeof run.fontName; ++i) run.fontName[i] = name[i];
    if (DownloadFont_Ensure(pdev(), nullptr, nullptr, ULONG(glyphs.size()), kTextModeOutline, &run, file) == 0)
        (void)DownloadFont_SendGlyphs(pdev(), nullptr, nullptr, ULONG(glyphs.size()), nullptr, kTextModeOutline, &run,
                                      file, glyphs.data());
    (void)DownloadFontList_RemoveAll(pdev());
}

inline void run(const uint8_t* data, size_t size) {
    if (size > 0x200000) return;
    // A buffer of the input's own size, so that a read past its end is seen.
    std::vector<BYTE> bytes(data, data + size);
    const BYTE* p = bytes.empty() ? nullptr : bytes.data();
    static const WCHAR horizontal[] = {'D', 'l', ' ', 'O', 'u', 't', 'l', 'i', 'n', 'e', 0};
    static const WCHAR vertical[] = {'@', 'D', 'l', ' ', 'S', 'e', 'c', 'o', 'n', 'd', 0};
    for (const WCHAR* faceName : {horizontal, vertical}) {
        TtfFile file{};
        const int rc = Ttf_ParseData(p, DWORD(size), faceName, &file);
        // A refused file may nest its composites as deep and wide as the sending allows.
        sendGlyphs(&file, rc == 0 ? "Fuzz:OL" : "Refused:OL", rc == 0 ? 48 : 6);
    }
    if (p && size > kFontRecordHead) {
        static const WORD codes[] = {0, 0x20, 0x41, 0x7F, 0xFF, 0x8140, 0x889F, 0xFFFF};
        FontMetrics m{};
        if (FontMetrics_Parse(p + kFontRecordHead, &m, DWORD(size - kFontRecordHead)) == 0)
            for (WORD c : codes) (void)FontMetrics_CharWidth(&m, c);
    }
}

}  // namespace fuzzdownload
