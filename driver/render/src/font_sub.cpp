// The device faces become the matcher's candidates for the length of one lookup.
#include "font_sub.h"

#include <new>
#include <vector>

#include "device_fonts.h"

namespace {

using Matcher = int (*)(WCHAR**, FONTOBJ*, const WCHAR*, HANDLE, void*, ULONG, const FontCandidate*, ULONG*);

int lookup(Matcher match, WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, ULONG count,
           DeviceFace* const* faces, ULONG* faceIndex) {
    if (!faces || !faceIndex) return kFontMatchBad;
    std::vector<FontCandidate> candidates;
    try {
        candidates.reserve(count);
    } catch (const std::bad_alloc&) {
        return kFontMatchNoMemory;
    }
    for (ULONG i = 0; i < count; ++i) {
        const DeviceFace* f = faces[i];
        if (!f) return kFontMatchBad;
        candidates.push_back(FontCandidate{f->faceName, f->pitchAndFamily, f->charSet, f->weight, f->italic});
    }
    // The matchers ask for a context of their caller; the table's holder is ours.
    return match(cache, font, faceName, printer, cache, count, candidates.data(), faceIndex);
}

}  // namespace

int FontSub_Lookup(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, ULONG faceCount,
                   DeviceFace* const* faces, ULONG* faceIndex) {
    return lookup(&Font_MatchBySubstitution, cache, font, faceName, printer, faceCount, faces, faceIndex);
}

int FontSub_LookupFallback(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, ULONG faceCount,
                           DeviceFace* const* faces, ULONG* faceIndex) {
    return lookup(&Font_MatchDeviceFont, cache, font, faceName, printer, faceCount, faces, faceIndex);
}
