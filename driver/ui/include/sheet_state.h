// The property sheet's state as its pages and the common library's conflict messages reach
// it: the session each page keeps in its DWLP_USER word, the sheet state the session points
// to, the description's capability words and the measurement system held there, and the
// tests and unit preferences made of them.
#pragma once

#include <windows.h>

struct DddHandle;

struct PageTable;  // ctl_items.h
struct TextPair;   // text_pair.h

inline constexpr DWORD kHelpFileChars = 262;  // 261 characters and the terminator
inline constexpr DWORD kUserTextChars = 128;  // 127 characters and the terminator

struct SheetState {
    WCHAR* printerName;
    HANDLE printer;
    DddHandle* description;
    DWORD capabilities[2];  // the description's capability bits 0-31 and 32-63
    DWORD measureSystem;    // 0 metric, 1 U.S., as the user's locale says when the description lets it
    DWORD unit;             // the unit the pages show: 0 millimetres, 1 inches
    DWORD permission;       // 1 when the user may change settings, 0 for a read-only sheet
    DWORD resultFlag;       // 1 once the sheet reported its result to the common property sheet
    TextPair* notices;      // the start-up notices, or null
    DWORD busy;             // one change at a time per sheet
    WCHAR* portName;        // the kept copy of the printer's port name, or null
    WORD sheetFlags;        // 0x12 device sheet, 0x21 or 0x11 document sheet, 4 job-time dialog
    DWORD auxValue;
    WORD auxFlag;
    WORD pendingTitle;      // function ID whose name titles the next dialog; 0 none
    DWORD pageInit;         // 1 once the sheet-wide part of an apply or reset ran
    DWORD noticesDone;      // 1 once the start-up notices were collected
    INT32 activePage;
    PageTable* pageTable;
    WCHAR helpFile[kHelpFileChars];
    WCHAR userText[kUserTextChars];
    WORD* fontSizes;        // three numbers for the fax dialogs, or null
    DWORD extraValue;       // the job-owner tool's answer
};

struct UiSession;  // ui_session.h

// The session of a page or dialog (its DWLP_USER word), and that session's sheet state.
UiSession* Dlg_GetUserData(HWND window);
SheetState* Dlg_GetSheetState(HWND window);

// The accessors answer 0 for a null state or a null out argument and 1 otherwise.
[[nodiscard]] int SheetState_LoadCapabilities(SheetState* state, DddHandle* description);
[[nodiscard]] int SheetState_GetCapabilities(const SheetState* state, DWORD words[2]);
[[nodiscard]] int SheetState_LoadMeasureSystem(SheetState* state);
[[nodiscard]] int SheetState_GetMeasureSystem(const SheetState* state, DWORD* value);
[[nodiscard]] int SheetState_ResetUnit(SheetState* state);
[[nodiscard]] int SheetState_SetUnit(SheetState* state, DWORD value);

// 1 when the capability code (CapBit(n), or a mask of the first word) is set; 0 when not or
// when the words cannot be read.
[[nodiscard]] int SheetState_TestCapability(const SheetState* state, DWORD code);
// pair[0]: 1 when sizes are shown in inches (the description lets the unit follow the
// measurement system, and it is U.S.); pair[1]: 1 when inch sizes are whole tenths.
[[nodiscard]] int SheetState_GetUnitPrefs(const SheetState* state, DWORD pair[2]);
// 0, 1 or 2 by the two capability-level bits.
[[nodiscard]] int SheetState_GetCapabilityLevel(const SheetState* state, int* level);
