// The session of one property sheet: its settings sets, the restore point an apply moves and a
// reset returns to, and the way a page's window reaches them.
#include "ui_session.h"

#include <cstring>

#include "devmode_upgrade.h"
#include "drvmem.h"
#include "fax_info.h"
#include "sheet_state.h"
#include "winuser.h"

namespace {

constexpr UINT kStrWarnCaption = 265, kStrWarnRange = 377, kStrWarnValue = 379;
constexpr int kWarnTextChars = 256;

int warn(HWND owner, HINSTANCE resources, UINT textId) {
    WCHAR text[kWarnTextChars] = {}, caption[kWarnTextChars] = {};
    (void)LoadStringW(resources, textId, text, kWarnTextChars);
    (void)LoadStringW(resources, kStrWarnCaption, caption, kWarnTextChars);
    return MessageBoxW(owner, text, caption, MB_ICONWARNING);
}

}  // namespace

int SettingsSet_Create(SettingsSet* set) {
    if (!set) return 0;
    *set = SettingsSet{};
    set->devmode = Devmode_Alloc(kDevmodeFullKind);
    set->printerSettings = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    set->fax = DirectFaxInfo_Create();
    if (set->devmode && set->printerSettings && set->fax) return 1;
    (void)SettingsSet_Free(set);
    return 0;
}

int SettingsSet_Free(SettingsSet* set) {
    if (!set) return 1;
    Mem_Free(set->devmode);
    Mem_Free(set->printerSettings);
    Mem_Free(set->extra);
    const int result = DirectFaxInfo_Clear(set->fax);
    *set = SettingsSet{};
    return result;
}

int SettingsSet_IsValid(const SettingsSet* set) { return set && set->devmode && set->printerSettings ? 1 : 0; }

int SettingsSet_Copy(SettingsSet* destination, const SettingsSet* source) {
    if (!SettingsSet_IsValid(destination) || !SettingsSet_IsValid(source)) return 0;
    Devmode_Copy(destination->devmode, source->devmode, kDevmodeFullKind);
    std::memcpy(destination->printerSettings, source->printerSettings, sizeof(PrinterDataBlock));
    void* extra = nullptr;
    if (source->extra && source->extraSize) {
        extra = Mem_Alloc(source->extraSize);
        if (!extra) return 0;
        std::memcpy(extra, source->extra, source->extraSize);
    }
    Mem_Free(destination->extra);
    destination->extra = extra;
    destination->extraSize = extra ? source->extraSize : 0;
    if (!source->fax) return 0;
    if (!destination->fax) {
        destination->fax = DirectFaxInfo_Create();
        if (!destination->fax) return 0;
    }
    return DirectFaxInfo_Copy(destination->fax, source->fax);
}

UiSession* UiSession_Alloc(HWND parent, SheetState* sheetState, const SettingsSet* source, const SettingsSet* restoreSource) {
    if (!sheetState || !SettingsSet_IsValid(source)) return nullptr;
    auto* session = static_cast<UiSession*>(Mem_Alloc(sizeof(UiSession)));
    if (!session) return nullptr;
    session->sheetState = sheetState;
    bool ok = SettingsSet_Create(&session->working) && SettingsSet_Copy(&session->working, source) &&
              SettingsSet_Create(&session->initial) && SettingsSet_Copy(&session->initial, source);
    if (ok && SettingsSet_IsValid(restoreSource))
        ok = SettingsSet_Create(&session->restorePoint) && SettingsSet_Copy(&session->restorePoint, restoreSource);
    session->parent = parent;
    for (UiList*& store : session->dlgStores) ok = ok && (store = UiList_Create()) != nullptr;
    if (ok) {
        session->optionStores = static_cast<OptionStores*>(Mem_Alloc(sizeof(OptionStores)));
        ok = session->optionStores && (session->optionStores->itemStates = UiList_Create()) &&
             (session->optionStores->optionSlots = UiList_Create());
    }
    if (!ok) (void)UiSession_Free(&session);
    return session;
}

int UiSession_FreeSets(UiSession* session) {
    if (!session) return 1;
    (void)SettingsSet_Free(&session->working);
    (void)SettingsSet_Free(&session->initial);
    (void)SettingsSet_Free(&session->restorePoint);
    return 1;
}

int UiSession_Free(UiSession** session) {
    if (!session) return 0;
    UiSession* s = *session;
    if (!s) return 1;
    (void)UiSession_FreeSets(s);
    // Every store goes, also one still holding entries: the nodes are the session's, the entries'
    // data their dialogs' (a list left behind would be lost with the session).
    for (UiList*& store : s->dlgStores) UiList_Destroy(&store);
    if (s->optionStores) {
        UiList_Destroy(&s->optionStores->itemStates);
        UiList_Destroy(&s->optionStores->optionSlots);
        Mem_Free(s->optionStores);
    }
    Mem_Free(s);
    *session = nullptr;
    return 1;
}

int PageData_Save(UiSession* session) {
    if (!session) return 0;
    if (!SettingsSet_IsValid(&session->restorePoint)) {
        (void)SettingsSet_Free(&session->restorePoint);
        if (!SettingsSet_Create(&session->restorePoint)) return 0;
    }
    return SettingsSet_Copy(&session->restorePoint, &session->working) ? 1 : 0;
}

int PageData_Restore(UiSession* session, int initial) {
    if (!session || !SettingsSet_IsValid(&session->working)) return 0;
    const SettingsSet* from =
        initial || !SettingsSet_IsValid(&session->restorePoint) ? &session->initial : &session->restorePoint;
    return SettingsSet_Copy(&session->working, from) ? 1 : 0;
}

int Dlg_GetDevmodePair(HWND window, DrvDevmode** devmode, PrinterDataBlock** settings) {
    UiSession* session = Dlg_GetUserData(window);
    if (!session || !devmode) return 0;
    *devmode = session->working.devmode;
    if (!settings) return 0;
    *settings = session->working.printerSettings;
    return 1;
}

int Dlg_GetInitialDevmodePair(HWND window, DrvDevmode** devmode, PrinterDataBlock** settings) {
    if (!devmode || !settings) return 0;
    UiSession* session = Dlg_GetUserData(window);
    if (!session) return 0;
    *devmode = session->initial.devmode;
    *settings = session->initial.printerSettings;
    return 1;
}

int Msg_WarnValue(HWND owner, HINSTANCE resources) { return warn(owner, resources, kStrWarnValue); }

int Msg_WarnRange(HWND owner, HINSTANCE resources) { return warn(owner, resources, kStrWarnRange); }
