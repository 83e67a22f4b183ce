// The substitution lookups the text output asks before it prints a TrueType font: the device
// face that the printer's font substitution table names for it, and when that names none the
// device face that prints most like it. Both choose among the PDEV's device faces.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "font_match.h"

struct DeviceFace;

// `cache` holds the printer's substitution table (loaded on first use when empty). On
// kFontMatchFound `*faceIndex` is the chosen face. kFontMatchNone when the table names no face
// for it; any other value a failure.
[[nodiscard]] int FontSub_Lookup(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer, ULONG faceCount,
                                 DeviceFace* const* faces, ULONG* faceIndex);
// The same arguments; kFontMatchFound with the best-matching face, any other value none.
[[nodiscard]] int FontSub_LookupFallback(WCHAR** cache, FONTOBJ* font, const WCHAR* faceName, HANDLE printer,
                                         ULONG faceCount, DeviceFace* const* faces, ULONG* faceIndex);
