// The implementations behind the graphics entry points that have no header of their own (the
// font queries and the text output), the module entry routine and the glyph mode.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "blt.h"
#include "brush.h"
#include "escapes.h"
#include "path_draw.h"
#include "job_entries.h"

BOOL Drv_DllEntry(HINSTANCE instance, DWORD reason);
// The module's own instance, as its entry routine was given it.
HINSTANCE Drv_ModuleInstance();
ULONG Drv_GetGlyphMode(DHPDEV pdev, FONTOBJ* font);

PIFIMETRICS Drv_QueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR* id);
PVOID Drv_QueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR* id);
LONG Drv_QueryFontData(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH glyph, GLYPHDATA* data, PVOID buffer,
                       ULONG size);
BOOL Drv_QueryAdvanceWidths(DHPDEV pdev, FONTOBJ* font, ULONG mode, HGLYPH* glyphs, PVOID widths, ULONG count);
BOOL Drv_TextOut(SURFOBJ* surface, STROBJ* string, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                 BRUSHOBJ* fore, BRUSHOBJ* back, POINTL* origin, MIX mix);
