// The property sheet's state as its pages and the common library's conflict messages reach
// it: the session each page keeps in its DWLP_USER word, the sheet state the session points
// to, the description's capability words and the measurement system held there, and the
// tests and unit preferences made of them.
#pragma once

#include <windows.h>

struct DddHandle;

struct SheetState {
    WCHAR* printerName;
    HANDLE printer;
    DddHandle* description;
    DWORD capabilities[2];  // the description's capability bits 0-31 and 32-63
    DWORD measureSystem;    // 0 metric, 1 U.S., as the user's locale says when the description lets it
    DWORD unit;             // the unit the pages show: 0 millimetres, 1 inches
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
