// One glyph run of a text call as the text output and the font downloads share it: how it
// prints (resident font, TrueType outlines, glyph bitmaps), the text state it sets, its PCL XL
// font name and codes, and for outlines the table directory of the font's TrueType file.
#pragma once

#include <windows.h>

// The tables a download reads, at most one entry each, and the end mark after them.
inline constexpr DWORD kTtfTableSlots = 19;
inline constexpr DWORD kTtfTagEnd = 0xFFFFFFFF;
// The font's file from its first four bytes: a collection holds several fonts.
inline constexpr DWORD kTtfTagCollection = 0x74746366;  // "ttcf"

struct TtfTableEntry {
    DWORD tag;     // four characters, big-endian ("glyf" is 0x676C7966); kTtfTagEnd ends the list
    DWORD offset;  // from the start of the file (also for a font inside a collection)
    DWORD length;
};

// A font's TrueType file as the engine hands it out, with the directory of the chosen font.
// Every entry lies inside the file; `data` stays the engine's and lives as long as the font
// object.
struct TtfFile {
    DWORD fileTag;      // the file's first four bytes, kTtfTagCollection for a collection
    DWORD sfntVersion;  // the chosen font's own version (the file tag unless a collection)
    TtfTableEntry tables[kTtfTableSlots];
    WORD glyphCount;     // maxp
    WORD hMetricCount;   // hhea
    WORD vMetricCount;   // vhea, 0 without vertical metrics
    SHORT locaFormat;    // head: 0 short offsets, 1 long
    BYTE hasVerticalMetrics;
    const BYTE* data;
    DWORD size;
};

// The font files the runs read, each with the face name it was read for and the answer:
// checking a file walks every glyph, and a job's runs mostly share a few fonts, made anew by
// the application as often as it likes. A file is known by the engine's id of it (iTTUniq, one
// for every font of the file) and its size, not by where the engine's view of it lies.
inline constexpr DWORD kTtfMemoFaceMax = 64;
inline constexpr DWORD kTtfMemoFiles = 8;
struct TtfParseMemoEntry {
    ULONG_PTR fontId;  // the engine's FONTOBJ iTTUniq; 0: nothing kept
    ULONG size;
    WCHAR face[kTtfMemoFaceMax];
    int result;
    TtfFile file;  // its data is the view of the call that read it
};
struct TtfParseMemo {
    TtfParseMemoEntry entries[kTtfMemoFiles];
    DWORD next;  // the entry the next new file takes
};

enum : BYTE { kTextModeDevice = 0, kTextModeOutline = 1, kTextModeBitmap = 2 };
inline constexpr int kTextFaceNone = -1;

// The face part of a font name (converted from the face name), the suffixes that may follow it
// (":OL:B:I", or the size, angle and scale with ":BM:B:I") and the NUL.
inline constexpr DWORD kTextFaceNameMax = 94;
inline constexpr DWORD kTextNameSuffixMax = 31;
inline constexpr DWORD kTextFontNameSize = kTextFaceNameMax + kTextNameSuffixMax + 1;

struct TextRun {
    BYTE mode;      // kTextMode*
    int faceIndex;  // into the PDEV's device faces, or kTextFaceNone
    int angle;      // whole degrees
    float xScale, yScale;  // the y scale is +1 or -1 once normalised
    float shearX, shearY;
    float boldValue;
    float charSize;  // device units per em
    WORD symbolSet;
    BYTE subMode;      // 1 for a vertical face
    BYTE writingMode;  // 1 for a vertical face
    char fontName[kTextFontNameSize];  // ASCII, NUL-terminated
    TtfFile ttf;                       // mode 1 only
    WORD* codes;                       // the run's codes, 16 bits each
    ULONG codeCount;
};
