// The direction in which the paper travels (short or long edge first) against the direction a
// page's orientation and layout expect, which decides whether the page image is turned by 180
// degrees; and whether a tray and a medium allow two-sided printing.
#pragma once

#include <windows.h>

#include "ddd_access.h"

struct DrvPdev;
struct SheetLayout;

// Feed directions.
inline constexpr int kFeedUnknown = 0, kFeedShortEdge = 1, kFeedLongEdge = 2;
// Pseudo-IDs naming description records by a value: a paper source (tray), an output bin (the
// medium's record) and the flagged record of setting 388.
inline constexpr WORD kRecordOfTray = 32770, kRecordOfBin = 32771, kRecordOfFlagged = 32779;

// What the page-turn question is asked about, built per page.
struct FeedQuery {
    DWORD landscape;
    const WORD* paperCode;
    WORD tray;
    BYTE setting438;
    DWORD source;  // a second direction source: 0 here
    DWORD pagesPerSheet;
    DWORD reserved;
    const WORD* feedPair;  // settings 326 and 344
};

// The pair's first value when it gives a direction, else the second, else 0. 0x0606 leaves the
// choice to the paper code.
[[nodiscard]] int PaperFeed_FromPair(WORD paperCode, const WORD pair[2]);
[[nodiscard]] int PaperFeed_Expected(DWORD landscape, DWORD source, DWORD pagesPerSheet, int value);
// The feed value of the tray's record for the paper; the tray number itself when the record
// lists no such paper; 0 when there is no record (or no description, tray or paper).
[[nodiscard]] int PaperFeed_TrayRecord(DddHandle* ddd, WORD tray, const WORD* paperCode);
[[nodiscard]] int PaperFeed_FromTray(DrvPdev* pdev, WORD paperCode, WORD tray, BYTE setting438);
[[nodiscard]] int Page_FeedMismatch(DrvPdev* pdev, const FeedQuery* query);
// 1 when the current page's image is to be turned.
[[nodiscard]] int Page_NeedsTurn(DrvPdev* pdev);

// 1 when the description record of `kind` for `value` has its flag set, or has no readable
// flag; 0 when the flag is clear.
[[nodiscard]] int Tray_FlagAllows(DrvPdev* pdev, WORD value, WORD kind);
// 1 when a sheet of `layout` from `tray` can be printed on both sides.
[[nodiscard]] int Duplex_TrayAllows(DrvPdev* pdev, const SheetLayout* layout, WORD tray);
