// The property sheet's state as its pages reach it through their windows.
#include "sheet_state.h"

#include "ddd_facts.h"
#include "ui_session.h"
#include "winuser.h"

UiSession* Dlg_GetUserData(HWND window) { return reinterpret_cast<UiSession*>(GetWindowLongPtrW(window, DWLP_USER)); }

SheetState* Dlg_GetSheetState(HWND window) {
    UiSession* session = Dlg_GetUserData(window);
    return session ? session->sheetState : nullptr;
}

int SheetState_LoadCapabilities(SheetState* state, DddHandle* description) {
    if (!state) return 0;
    DWORD words[2] = {};
    // A description whose bits cannot be read offers none of them.
    if (!Ddd_GetCapabilityBits(description, words)) words[0] = words[1] = 0;
    state->capabilities[0] = words[0];
    state->capabilities[1] = words[1];
    return 1;
}

int SheetState_GetCapabilities(const SheetState* state, DWORD words[2]) {
    if (!state || !words) return 0;
    words[0] = state->capabilities[0];
    words[1] = state->capabilities[1];
    return 1;
}

int SheetState_LoadMeasureSystem(SheetState* state) {
    if (!state) return 0;
    state->measureSystem = 0;
    WCHAR text[4];
    if (CapBits_Test(state->capabilities, CapBit(kCapMeasureFromLocale)) &&
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 4) > 0)
        state->measureSystem = text[0] == WCHAR('1') ? 1 : 0;
    return 1;
}

int SheetState_GetMeasureSystem(const SheetState* state, DWORD* value) {
    if (!state || !value) return 0;
    *value = state->measureSystem;
    return 1;
}

int SheetState_ResetUnit(SheetState* state) {
    if (!state) return 0;
    state->unit = state->measureSystem;
    return 1;
}

int SheetState_SetUnit(SheetState* state, DWORD value) {
    if (!state) return 0;
    state->unit = value;
    return 1;
}

int SheetState_TestCapability(const SheetState* state, DWORD code) {
    DWORD words[2];
    return SheetState_GetCapabilities(state, words) && CapBits_Test(words, code) ? 1 : 0;
}

int SheetState_GetUnitPrefs(const SheetState* state, DWORD pair[2]) {
    DWORD measure = 0;
    if (!pair || !SheetState_GetMeasureSystem(state, &measure)) return 0;
    pair[0] = SheetState_TestCapability(state, CapBit(kCapUnitFollowsMeasure)) && measure != 0 ? 1 : 0;
    pair[1] = SheetState_TestCapability(state, CapBit(kCapInchTenths)) ? 1 : 0;
    return 1;
}

int SheetState_GetCapabilityLevel(const SheetState* state, int* level) {
    if (!state || !level) return 0;
    *level = 0;
    if (SheetState_TestCapability(state, CapBit(kCapLevelOne)))
        *level = SheetState_TestCapability(state, CapBit(kCapLevelTwo)) ? 2 : 1;
    return 1;
}
