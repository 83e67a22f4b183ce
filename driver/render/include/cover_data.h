// The cover data block: the fax cover sheet's texts as the device lays them out itself, in
// records of two-letter tags with big-endian numbers and floats (their 32-bit IEEE patterns,
// most significant byte first).
#pragma once

#include <windows.h>

#include "fax_cover.h"
#include "font_metrics.h"

struct DrvPdev;
struct DddHandle;

inline constexpr int kCoverHeaderBytes = 12;
inline constexpr int kCoverModeBytes = 7;
inline constexpr int kCoverFontBytes = 4;
inline constexpr int kCoverSizeBytes = 26;
inline constexpr int kCoverTextMaxBytes = 258;  // an item's text in the ANSI code page

// A text matrix a b c d e f.
struct CoverMatrix {
    float m[6];
};

// The advance widths of an item's characters (at most one a byte).
struct CoverWidths {
    int count;
    float advance[kCoverTextMaxBytes];
};

// Each writer returns the bytes written to `out`, which has room for them.
// "AR" "AK" 2 "AL" 1 and the u32 13: 12 bytes.
int Cover_HeaderRecord(BYTE* out);
// "AM", value, type and the type's data: 7 bytes for type 4 (three bytes of data), 5 for
// type 3 (one byte); -1 for another type, nothing written.
[[nodiscard]] int Cover_ModeRecord(BYTE* out, BYTE value, BYTE type, DWORD data);
// "DA" and the font code: 4 bytes.
int Cover_FontRecord(BYTE* out, WORD fontCode);
// "Db" and the six floats: 26 bytes.
int Cover_SizeRecord(BYTE* out, const CoverMatrix* matrix);
// "Dd", x, y, 2, the widths and the text bytes: 15 + 4 count + length bytes; 0 for an empty
// text or more than kCoverTextMaxBytes of either, nothing written.
[[nodiscard]] int Cover_TextRecord(BYTE* out, float x, float y, const float* widths, int count, const char* text,
                                   int length);
// "Eg", the name, the identity matrix and a zero byte: 29 + length bytes; 0 for a length
// outside 0..65535.
[[nodiscard]] int Cover_NameRecord(BYTE* out, const char* name, int length);

// The text matrix of a size (tenths of a point) at the stream's resolutions: a = x dpi x size
// / 720, d = -(y dpi x size / 720), the rest 0.
void Cover_MatrixAt(int resolutionX, int resolutionY, int size, CoverMatrix* out);
// The same at the job's resolutions (settings 20 and 21).
void Cover_MatrixForSize(DrvPdev* pdev, int size, CoverMatrix* out);

// The advances of the characters of `text` (ANSI, a lead byte and its trail one character)
// for a size at resolutionX dots per inch. 1, or 0 when the font has no width for one of
// them or the text is longer than kCoverTextMaxBytes.
[[nodiscard]] int CoverText_WidthsAt(int resolutionX, FontMetrics* metrics, int size, const char* text, int length,
                                     CoverWidths* out);
// The same at the PDEV's horizontal resolution.
[[nodiscard]] int CoverText_Widths(DrvPdev* pdev, FontMetrics* metrics, int size, const char* text, int length,
                                   CoverWidths* out);

// The bytes a cover data block of these items takes at most: the header and mode records, a
// font record where the style changes, a size record where the size changes (both for the
// first item) and a text record of one width a byte.
[[nodiscard]] int Cover_ItemsDataSize(const FaxCoverItem* items, int count);
// The same for the items of one destination; -1 when they cannot be built.
[[nodiscard]] int Cover_DataSize(const FaxDestination* destination, const CoverSettings* settings,
                                 const FaxDialSettings* dial);

// One item as its text record carries it: the font code, the position in dots, the ANSI text
// and the advances of its characters.
struct CoverTextItem {
    WORD fontCode;
    float x, y;
    int length;
    char text[kCoverTextMaxBytes + 1];
    CoverWidths widths;
};

// The resolutions a block is written at: of the positions and advances, and of the size
// matrices (the job's settings 20 and 21).
struct CoverResolutions {
    int textX, textY;
    int matrixX, matrixY;
};

// An item's text record contents against an open description: the font record that entry 27
// names for its style (element 1 for style 2, else element 0). 1, or 0 when the entry, the font
// record or the width of one of its characters is missing.
[[nodiscard]] int Cover_TextItemIn(DddHandle* description, int resolutionX, int resolutionY, const FaxCoverItem* item,
                                   CoverTextItem* out);
// The same against the printer's description at the PDEV's resolution.
[[nodiscard]] int Cover_TextItem(DrvPdev* pdev, const FaxCoverItem* item, CoverTextItem* out);
// The cover data block of these items into `buffer` of `capacity` bytes: the bytes written, or
// -1 when an item cannot be measured or the block does not fit.
[[nodiscard]] int Cover_ItemsData(DddHandle* description, const CoverResolutions* resolutions,
                                  const FaxCoverItem* items, int count, BYTE* buffer, int capacity);
// The block of one destination against the printer's description; a buffer of
// Cover_DataSize bytes holds it. The bytes written, or -1.
[[nodiscard]] int Cover_BuildData(const FaxDestination* destination, const CoverSettings* settings,
                                  const FaxDialSettings* dial, DrvPdev* pdev, BYTE* buffer, int capacity);

// The document's name for the cover sheet: the file name of `path` without its folder and
// extension, at most 255 characters, as a new text (Mem_Free); null for a null path or when
// it cannot be allocated.
WCHAR* Doc_BaseNameOf(LPCWSTR path);
// The same of the job's document path (setting 1830).
WCHAR* Doc_BaseName(DrvPdev* pdev);
// The bytes of the name record of a document name: 29 + its ANSI length, 0 for a null or
// empty name, -1 when it cannot be converted.
[[nodiscard]] int CoverName_DataSizeOf(LPCWSTR name);
// The name record ("Eg" with the identity matrix and a zero byte) into `buffer` of `capacity`
// bytes: the bytes written, or -1 for no name, a failed conversion or too small a buffer.
[[nodiscard]] int CoverName_BuildDataOf(LPCWSTR name, BYTE* buffer, int capacity);
// Both for the job's document.
[[nodiscard]] int CoverName_DataSize(DrvPdev* pdev);
[[nodiscard]] int CoverName_BuildData(DrvPdev* pdev, BYTE* buffer, int capacity);
