// The text items of a fax cover sheet that the renderer lays out itself: labels, the
// recipient's name and number, the message and the sender, placed by four fixed tables and
// flattened into one list of positioned, sized texts that the cover data block draws.
#pragma once

#include <windows.h>

#include <cstddef>

#include "faxlines.h"

inline constexpr int kFaxCoverMaxItems = 40;
inline constexpr int kFaxCoverTextUnits = 128;  // an item's text without its terminator

// One positioned text: x and y in tenths of a millimetre from the page's top left, the size
// in tenths of a point.
struct FaxCoverItem {
    WORD x, y;
    SHORT size;
    SHORT style;
    WCHAR text[kFaxCoverTextUnits + 1];
};
static_assert(sizeof(FaxCoverItem) == 266);

// One row of a layout table. `kind` says which text goes there (11 ends a table).
struct FaxCoverRow {
    SHORT kind;
    WORD labelId;         // string of the resource module, for the label kinds
    SHORT style;
    SHORT rightAligned;   // 1: the item ends at x
    SHORT verticalMode;   // 2: y is the baseline
    WORD size;            // tenths of a point
    SHORT x, y;           // tenths of a millimetre
    SHORT lineWidth;      // bytes per line in the ANSI code page
    WORD lines;           // at most this many lines
    SHORT lineAdvance;    // tenths of a millimetre
};
static_assert(sizeof(FaxCoverRow) == 22);

// The cover-sheet values of the job, as the fax code reads them from the device mode.
struct CoverSettings {
    WORD variant;          // setting 1804: not 0 picks the second set of labels and positions
    WCHAR shortText[5];    // 1805
    WORD alternative;      // 379 with two destinations or more, else 0: 1 names only the alternative
    WCHAR altName[29];     // 1806
    WORD labelSwitch1;     // 1807
    WORD labelSwitch2;     // 1808
    WORD dialPrefix;       // 1809: 1 puts the dial prefix before the number
    WCHAR text1820[41];
    WCHAR message[209];    // 1821
    WCHAR text1822[31];
    WCHAR text1823[31];
};
static_assert(sizeof(CoverSettings) == 702);

// One destination: its fax address record and the two sender texts of the list's head.
struct FaxDestination {
    FaxAddressRecord address;
    WCHAR sender[41];       // the head's text at byte 18
    WCHAR senderText[671];  // the head's text at byte 100
};
static_assert(sizeof(FaxDestination) == 2166);

// Where the recipient's texts lie inside its address record (bytes, UTF-16 units).
inline constexpr size_t kFaxNameOffset = 262, kFaxNameUnits = 41;
inline constexpr size_t kFaxSecondOffset = 344, kFaxSecondUnits = 83;

// One split line, cut to an item's text.
struct FaxCoverLine {
    WCHAR text[kFaxCoverTextUnits + 1];
};

// The items of the cover sheet for one destination, labels from the resource module, into a
// new block of 40 items (*items, freed by the caller with Mem_Free) and their count. 1, or 0
// when the block cannot be allocated.
[[nodiscard]] int FaxCover_BuildItems(const FaxDestination* recipient, const CoverSettings* cover,
                                      const FaxDialSettings* dial, FaxCoverItem** items, int* count);
// The same with the labels from `labels` (a module of strings; null: no labels).
[[nodiscard]] int FaxCover_BuildItemsFrom(HMODULE labels, const FaxDestination* recipient, const CoverSettings* cover,
                                          const FaxDialSettings* dial, FaxCoverItem** items, int* count);
// Appends the items of one row for `text` to the 40-item list; never past the 40th item.
void FaxCover_LayoutText(LPCWSTR text, const FaxCoverRow* row, FaxCoverItem* items, int* count);
// Splits `text` into at most maxLines lines of at most lineWidth ANSI bytes each (CR LF ends a
// line), into a new block (*lines, freed by the caller) and their count. 1, or 0 when a
// conversion or allocation fails.
[[nodiscard]] int FaxCover_SplitLines(LPCWSTR text, int lineWidth, int maxLines, FaxCoverLine** lines, int* count);
