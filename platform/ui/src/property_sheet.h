// What the property sheet (property_sheet.cpp) shares with its page records
// (property_pages.cpp) and shows the user's side (ui_testing.cpp): its tab control and which
// window is which of its buttons.
#pragma once

#include <windows.h>
#include <winuser.h>
#include <prsht.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dialog_manager.h"

// A page record: the caller's description as it gave it, its template read once, and the
// window once the page has been shown.
struct _PSP {
    std::vector<uint64_t> record;  // at least a whole PROPSHEETPAGEW, 8-aligned
    plat::ui::detail::DialogShape shape;
    WORD templateId = 0;  // of a template named by number, which wizard pages answer with
    std::u16string title;
    HWND window = nullptr;
    bool changed = false;
    bool ownedBySheet = false;
    PROPSHEETPAGEW* psp() { return reinterpret_cast<PROPSHEETPAGEW*>(record.data()); }
};

namespace plat::ui::detail {

// A text given as itself or as the id of a string of the module.
std::u16string textOrString(HINSTANCE module, LPCWSTR textOrId);
// The record goes: its window (if still there), then the caller's release callback.
void releasePage(HPROPSHEETPAGE page);
// A sheet takes the page: false for a handle that is no live record or that a sheet holds.
[[nodiscard]] bool claimPage(HPROPSHEETPAGE page);

// The sheet's tab control; null for a window that is no sheet and for a wizard (no tabs).
HWND sheetTabControl(HWND sheet);
// The sheet's button for a PSBTN_* code; null when the sheet has none.
HWND sheetButtonOf(HWND sheet, int psbtn);

}  // namespace plat::ui::detail
