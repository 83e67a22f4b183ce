// The vertical forms of a TrueType font's glyphs, for a vertical face: the pairs of its 'mort'
// table, or else the single substitutions of its GSUB feature 'vert'.
#pragma once

#include <windows.h>

#include "text_run.h"

struct DrvPdev;

// Replaces each glyph index by its vertical form where the font has one; every read stays
// inside the font's tables. 0.
[[nodiscard]] int Ttf_SubstituteVertical(DrvPdev* pdev, const TtfFile* file, ULONG glyphCount, WORD* glyphs);
