// The sheets' presenter of the conflict messages.
#include "sheet_messages.h"

#include "sheet_state.h"
#include "ui_units.h"

namespace {

bool sheetUnits(HWND window, DWORD units[2]) {
    const SheetState* state = Dlg_GetSheetState(window);
    return state && SheetState_GetUnitPrefs(state, units);
}

int sheetBox(HWND window, LPCWSTR text, UINT style) {
    return Res_MessageBox(window, int(kMsgCaption), nullptr, style, kResTextGiven, text);
}

constexpr ConflictPresenter kSheetPresenter{sheetUnits, sheetBox};

}  // namespace

const ConflictPresenter* SheetMessages_Presenter() { return &kSheetPresenter; }
