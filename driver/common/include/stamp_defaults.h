// Font descriptions and the six default stamps filled from templates whose numbers and texts
// are string resources of the resource module, and the function IDs that belong to a paper.
#pragma once

#include <windows.h>

#include <cstddef>

struct FontTemplate {
    WORD heightString;
    LONG width;
    WORD escapementString, orientationString;
    LONG weight;
    BYTE italic, underline, strikeOut;
    WORD charSetString;
    BYTE outPrecision, clipPrecision, quality, pitchAndFamily;
    WORD faceString;
};

struct StampTemplate {
    WORD nameString, textString;
    DWORD n1;
    SHORT n2;
    DWORD n3;
    SHORT n4, n5;
    DWORD n6;
    FontTemplate font;
    SHORT closing;
};

// The stamp record as the stamps store keeps it: 832 bytes, written and read whole.
struct StampRecord {
    WCHAR name[33];
    WCHAR text[65];
    DWORD n1;
    SHORT n2;
    DWORD n3;
    SHORT n4, n5;
    DWORD n6;
    LOGFONTW font;
    SHORT closing;
    SHORT zero;
    BYTE rest[832 - 312];
};
static_assert(offsetof(StampRecord, text) == 66 && offsetof(StampRecord, n1) == 196);
static_assert(offsetof(StampRecord, n2) == 200 && offsetof(StampRecord, n3) == 204);
static_assert(offsetof(StampRecord, n4) == 208 && offsetof(StampRecord, n5) == 210);
static_assert(offsetof(StampRecord, n6) == 212 && offsetof(StampRecord, font) == 216);
static_assert(offsetof(StampRecord, closing) == 308 && offsetof(StampRecord, zero) == 310);
static_assert(sizeof(StampRecord) == 832);

inline constexpr int kDefaultStampCount = 6;
extern const StampTemplate kDefaultStamps[kDefaultStampCount];
extern const FontTemplate kDefaultStampFont;

void Font_FromResources(LOGFONTW* font, const FontTemplate* tpl);
void Stamp_InitDefault(LOGFONTW* font);
void Stamp_FromResource(StampRecord* stamp, const StampTemplate* tpl);
// The five function IDs of a paper code; 1, or 0 (output untouched) for a code not in the table.
[[nodiscard]] int Paper_MapToIds(WORD paperCode, WORD ids[5]);
// The fourth and fifth IDs of the row whose first ID is `firstId`.
[[nodiscard]] int Paper_IdsForFirstId(WORD firstId, WORD* fourth, WORD* fifth);
