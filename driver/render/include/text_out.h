// Text output: one text call of the engine turned into PCL XL. An opaque background rectangle,
// then each glyph run printed with a resident device font by name and symbol set, with its
// TrueType font downloaded as outlines, or with its glyphs downloaded as bitmaps, then the
// underline and strike-out bars. Each run writes the text state (bold, shear, scale, sub-mode,
// writing mode, font, cursor, angle) and one Text operator with its glyph spacing.
#pragma once

#include <windows.h>
#include <winddi.h>

#include "text_run.h"

struct DrvPdev;
struct DeviceFace;

// Settings the text output reads.
inline constexpr WORD kSetTrueTypeOption = 17;        // the device mode's TrueType option
inline constexpr WORD kSetTrueTypeAsBitmaps = 1335;   // 1: TrueType fonts go as glyph bitmaps
inline constexpr WORD kTrueTypeSubstitute = 3;        // the option's value: print with device fonts
inline constexpr WORD kSubstituteTableOnly = 2;       // setting 292: only faces the table names
inline constexpr WORD kSubstituteWithFallback = 0;    // setting 292: else the best-matching face

// Text state the set-up adds for the engine's simulations.
inline constexpr float kTextItalicShear = 0.3162f;
inline constexpr float kTextBoldValue = 0.015f;
inline constexpr WCHAR kTextVerticalMark = 0x40;  // a vertical face's name begins with it

// One run of `count` glyphs with its `characters`; pass 1 is the second pass of a dotted
// overlay. TRUE when printed.
[[nodiscard]] BOOL Text_DrawRun(DrvPdev* pdev, BRUSHOBJ* fore, ULONG count, GLYPHPOS* positions, FONTOBJ* font,
                                STROBJ* string, const WCHAR* characters, MIX mix, int pass);
// The colour, ROP and transfer modes of a run. TRUE, or FALSE when they cannot be set.
[[nodiscard]] BOOL Text_SetColour(DrvPdev* pdev, BRUSHOBJ* fore, MIX mix, int pass);
// The run's mode and device face. 0, or -1 when the font can be printed no way.
[[nodiscard]] int Text_ChooseMode(DrvPdev* pdev, FONTOBJ* font, STROBJ* string, TextRun* run);
// The device face that prints a TrueType font in its place: 0 with `*face` the face or
// kTextFaceNone, -1 when the lookup failed.
[[nodiscard]] int Text_SubstituteFont(DrvPdev* pdev, FONTOBJ* font, int* face);
// For a device face: codes the face's character set spells otherwise, and for a substituted
// TrueType font the switch to a download when the face lacks a character of the run.
void Text_CheckDeviceChars(DrvPdev* pdev, FONTOBJ* font, TextRun* run);
// Size, angle, scales, shear, bold value, modes and name of the run. 0 or -1.
[[nodiscard]] int Text_SetupFont(DrvPdev* pdev, FONTOBJ* font, TextRun* run);
// The run's PCL XL font name and symbol set; a bitmap font is made for one size, angle and
// scale, so its name carries them and the run then sets angle 0 and scale 1.
void Text_MakeFontName(FONTOBJ* font, const WCHAR* faceName, const DeviceFace* face, TextRun* run);
// The text state, the cursor and the Text operator of the run's codes. 0 or -1.
[[nodiscard]] int Text_Emit(DrvPdev* pdev, STROBJ* string, ULONG count, const GLYPHPOS* positions, const TextRun* run);
