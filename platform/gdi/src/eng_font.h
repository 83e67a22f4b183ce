// The engine's fonts and strings: a FONTOBJ over a FreeType face of one of the machine's font
// files, and the STROBJ of one text call with its glyph positions.
#pragma once

#include "eng_objects.h"

#include <map>
#include <memory>
#include <vector>

struct FT_FaceRec_;

namespace eng {

struct Font : FONTOBJ {
    FT_FaceRec_* face = nullptr;
    std::shared_ptr<const std::vector<BYTE>> file;  // the font file's bytes, which the face reads
    std::vector<BYTE> ifi;         // IFIMETRICS followed by its names
    std::vector<BYTE> glyphset;    // FD_GLYPHSET of the face's Unicode characters
    Xform xform;                   // notional to device
    LONG emPixels = 0;
    LONG ascentPixels = 0, descentPixels = 0;
    double angle = 0;              // escapement, radians counter-clockwise
    struct Glyph {
        GLYPHDATA data;
        LONG advanceX = 0, advanceY = 0;  // 26.6, device axes (y down), turned with the escapement
        std::vector<BYTE> bits;    // GLYPHBITS
        GLYPHDEF bitsDef{};        // what a string's positions point at: always the bits
        std::unique_ptr<Path> outline;
    };
    std::map<HGLYPH, Glyph> glyphs;
    // A device font: the driver's glyph set and its advance widths stand for the face.
    struct DeviceSide {
        DHPDEV pdev = nullptr;
        PFN_DrvQueryAdvanceWidths widths = nullptr;
        const FD_GLYPHSET* glyphs = nullptr;
    } device;
    ~Font();
};

// The face of the machine's fonts (C:\Windows\Fonts) nearest the logical font, sized for the
// device's resolution; null when no font file is there. A face name with a leading '@' is the
// family's vertical form, whose names keep the '@'.
std::unique_ptr<Font> createFont(const LOGFONTW& lf, LONG logPixels);
// The same, a realisation the thread made before of the same logical font, resolution and font
// file when there is one.
std::shared_ptr<Font> realiseFont(const LOGFONTW& lf, LONG logPixels);
struct Device;
// The driver's device font named by the logical font (its face name equal to the font's, case
// aside), sized for the device's resolution; null when the driver offers none of that name.
std::unique_ptr<Font> createDeviceFont(const LOGFONTW& lf, LONG logPixels, Device& device);
// HGLYPH of a character (the face's glyph index; 0 the missing glyph).
HGLYPH glyphOf(Font* f, WCHAR c);
// The glyph realised as its bits (FO_GLYPHBITS) or outline (FO_PATHOBJ); null on a FreeType error.
Font::Glyph* realizeGlyph(Font* f, HGLYPH hg, ULONG mode);

struct Str : STROBJ {
    Font* font = nullptr;
    std::vector<GLYPHPOS> positions;
    std::vector<WCHAR> text;
    bool enumerated = false;
    double advance = 0;  // how far the pen went along the baseline, in pixels
};
// The string's glyphs from the reference point (the top left of the first cell), advancing by
// FreeType's hinted advances or by the caller's spacing.
void layoutString(Str& s, Font* f, LONG x, LONG y, const WCHAR* text, size_t n, const INT* dx);

// The path of a machine font file with that family (case-insensitive), nearest weight and
// slant first; empty when none.
std::string fontFileFor(const std::u16string& family, int weight, bool italic);

}  // namespace eng
