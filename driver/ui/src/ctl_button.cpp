// The push-button kind and its actions.
#include "ctl_button.h"

#include <winuser.h>
#include <commctrl.h>
#include <prsht.h>
#include <shellapi.h>

#include <cstring>
#include <initializer_list>

#include "choice_check.h"
#include "constraint_dispatch.h"
#include "constraint_resolve.h"
#include "ctl_file.h"
#include "ctl_label.h"
#include "ctl_state.h"
#include "ctl_steps.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "devmode_upgrade.h"
#include "devmode_validation.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "module_actctx.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_help.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

constexpr INT32 kFaxButtonA = 1749, kFaxButtonB = 3831;
// Capability bits: a port whose name begins with "DIDIV" is local too; the page of index 39 is
// left out of sub-sheets.
constexpr DWORD kCapDirectPorts = 53, kCapNoPage39 = 51;
constexpr INT32 kPageLeftOut = 39;
constexpr WORD kEntryAddress = 29;
constexpr INT32 kDescriptionAddress = -3;
constexpr int kAddressChars = 260, kCaptionChars = 128;
constexpr WORD kTypeText = 6;
constexpr WORD kOutcomeSettled = 10, kOutcomeFailed = 1;
// The printer settings block, which the defaults' constraint walk leaves as it is.
constexpr WORD kFirstBlockId = 4097, kLastBlockId = 4362;
constexpr WORD kPromptCancelled = 8;
constexpr int kWalkDone = 1, kWalkHandsOut = 2;

const CtlItem* pageItems(const CtlEvent* event, INT32* count) {
    const CtlItem* items = nullptr;
    *count = 0;
    if (!PageTable_GetPageItems(CtlEvent_GetDialog(event), CtlEvent_GetPageIndex(event), &items, count)) {
        *count = 0;
        return nullptr;
    }
    return items;
}

bool startsWith(const WCHAR* text, const WCHAR* prefix) {
    for (; *prefix; ++text, ++prefix)
        if (*text != *prefix) return false;
    return true;
}

bool sameText(const WCHAR* a, const WCHAR* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return *a == *b;
}

// The model's name, lower-cased, names a fax.
bool faxModel(const CtlEvent* event) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(kFidModelName, event->devmode, event->printerSettings, &kind, &size, &value) != 0 ||
        kind != kTypeText)
        return false;
    const auto* name = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
    for (; name && *name; ++name) {
        auto lower = [](WCHAR c) { return c >= 'A' && c <= 'Z' ? WCHAR(c - 'A' + 'a') : c; };
        if (lower(name[0]) == 'f' && lower(name[1]) == 'a' && lower(name[2]) == 'x') return true;
    }
    return false;
}

// A port the fax features cannot be sent through: a parallel port, a USB one, or with the
// capability a direct one.
bool localPort(const SheetState* sheet) {
    const WCHAR* port = sheet->portName;
    if (!port) return false;
    for (const WCHAR* lpt : {WTEXT("LPT1:"), WTEXT("LPT2:"), WTEXT("LPT3:")})
        if (sameText(port, lpt)) return true;
    if (startsWith(port, WTEXT("USB"))) return true;
    return SheetState_TestCapability(sheet, CapBit(kCapDirectPorts)) && startsWith(port, WTEXT("DIDIV"));
}

int openAddress(const CtlEvent* event, const ButtonAction* action) {
    const auto* id = static_cast<const INT32*>(action->data);
    if (!id) return 0;
    WCHAR* address = nullptr;
    if (*id == kDescriptionAddress) {
        if (!event->description || Ddd_GetString(event->description->main, kEntryAddress, 0, &address) != 0 || !address)
            return 0;
    } else {
        address = static_cast<WCHAR*>(Mem_Alloc(kAddressChars * sizeof(WCHAR)));
        if (!address) return 0;
        if (LoadStringW(ResModule_Get(), UINT(*id), address, kAddressChars) <= 0) {
            Mem_Free(address);
            return 0;
        }
    }
    // What the shell makes of it is the user's to see; a failure is not reported.
    (void)ShellExecuteW(nullptr, WTEXT("open"), address, WTEXT(""), WTEXT(""), SW_SHOW);
    Mem_Free(address);
    return 1;
}

int showHelp(HWND dialog, const CtlEvent* event) {
    NMHDR notice{dialog, 0, UINT(PSN_HELP)};
    return Help_ShowForControl(dialog, kHelpNotify, 0, LPARAM(&notice), CtlEvent_GetPageIndex(event));
}

void focus(HWND dialog, const CtlItem* item) {
    if (HWND button = GetDlgItem(dialog, item->controlId)) (void)SetFocus(button);
}

// The named setting's constraints settled before a sub-dialog opens: 2 go on, 1 stop (the
// action done), 0 stop (failed).
int settle(HWND dialog, CtlEvent* event, WORD id) {
    SheetState* sheet = Dlg_GetSheetState(dialog);
    OptionSlot* slot = OptionSlot_Lookup(dialog, id);
    ConflictText* record = OptionSlot_GetSummary(slot);
    if (!sheet || !record) return 0;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, &value) != 0) return 0;
    const void* current = kind == kTypeText ? reinterpret_cast<const void*>(static_cast<UINT_PTR>(value)) : &value;
    if (Constraint_Resolve(0, sheet->printer, event->description, event->devmode, event->printerSettings, nullptr, id,
                           kind, current, record, nullptr, kJudgeSetting) != 0)
        return 0;
    WORD* changed = nullptr;
    const WORD outcome = Setting_CheckChoice(dialog, sheet->printer, 1, event->description, event->devmode,
                                             event->printerSettings, id, kind, current, &changed, record);
    Mem_Free(changed);
    if (outcome == kOutcomeSettled) return 1;
    if (outcome == kOutcomeFailed ||
        Setting_ApplyDefaults(event->description, event->devmode, event->printerSettings) != 1)
        return 0;
    return 2;
}

// A copy of a device mode pair to put back.
struct PairCopy {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
};

bool takeCopy(PairCopy* copy, const DrvDevmode* devmode, const PrinterDataBlock* settings) {
    if (!devmode || !settings) return false;
    if (!copy->devmode) copy->devmode = static_cast<DrvDevmode*>(Mem_Alloc(sizeof(DrvDevmode)));
    if (!copy->settings) copy->settings = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    if (!copy->devmode || !copy->settings) return false;
    Devmode_Copy(copy->devmode, devmode, kDevmodeFullKind);
    std::memcpy(copy->settings, settings, sizeof(PrinterDataBlock));
    return true;
}

void putBack(const PairCopy& copy, DrvDevmode* devmode, PrinterDataBlock* settings) {
    Devmode_Copy(devmode, copy.devmode, kDevmodeFullKind);
    std::memcpy(settings, copy.settings, sizeof(PrinterDataBlock));
}

void freeCopy(PairCopy* copy) {
    Mem_Free(copy->devmode);
    Mem_Free(copy->settings);
    *copy = PairCopy{};
}

// 1 when the setting holds one value in both pairs, 0 when they differ, -1 when it cannot be read.
int sameValue(WORD id, DrvDevmode* devmodeA, PrinterDataBlock* settingsA, DrvDevmode* devmodeB,
              PrinterDataBlock* settingsB) {
    WORD kindA = 0, kindB = 0;
    INT32 sizeA = 0, sizeB = 0;
    UINT64 a = 0, b = 0;
    if (DrvDmaGetValue(id, devmodeA, settingsA, &kindA, &sizeA, &a) != 0 ||
        DrvDmaGetValue(id, devmodeB, settingsB, &kindB, &sizeB, &b) != 0)
        return -1;
    auto valueOf = [](WORD kind, const UINT64& v) {
        return kind == kTypeText ? reinterpret_cast<const void*>(static_cast<UINT_PTR>(v)) : &v;
    };
    return kindA == kindB && Value_Compare(kindA, valueOf(kindA, a), valueOf(kindB, b)) == 0 ? 1 : 0;
}

bool listed(const WORD* ids, INT32 count, WORD id) {
    for (INT32 i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// The constraint walk after the page's defaults: each setting it hands out (but those of the
// printer settings block) goes back to its default, and those that changed are gathered.
bool walkConflicts(const CtlEvent* event, HWND dialog, HANDLE printer, WORD** changed, INT32* count) {
    OptionState* states = OptionStateArray_Alloc();
    if (!states) return false;
    const INT32 capacity = kOptionStateCount;
    *changed = static_cast<WORD*>(Mem_Alloc(SIZE_T(capacity + 1) * sizeof(WORD)));
    *count = 0;
    WORD lastId = 0;
    bool fine = *changed != nullptr;
    while (fine) {
        WORD id = 0;
        const int step = Defaults_ResolveConflicts(ResModule_Get(), printer, event->description, event->devmode,
                                                   event->printerSettings, &id, dialog, states, &lastId);
        if (step == kWalkDone) break;
        if (step != kWalkHandsOut) {
            fine = false;
            break;
        }
        if (id >= kFirstBlockId && id <= kLastBlockId) continue;
        PairCopy before;
        fine = takeCopy(&before, event->devmode, event->printerSettings) &&
               Setting_ApplyHandler(event->description, event->devmode, id, event->printerSettings) == 1;
        const int same = fine ? sameValue(id, before.devmode, before.settings, event->devmode, event->printerSettings) : -1;
        freeCopy(&before);
        if (same < 0) {
            fine = false;
        } else if (same == 0 && !listed(*changed, *count, id)) {
            // The walk ends a setting refused twice, so no more than its states are handed out.
            if (*count >= capacity) fine = false;
            else (*changed)[(*count)++] = id;
        }
    }
    OptionStateArray_Free(states);
    if (!fine) {
        Mem_Free(*changed);
        *changed = nullptr;
        *count = 0;
    }
    return fine;
}

// The sub-dialog's caption: the description's name of the setting, or the string.
bool captionOf(const CtlEvent* event, const SubDialogDesc* desc, WCHAR* caption) {
    caption[0] = 0;
    if (desc->captionSetting) return Setting_CopyName(event->description, desc->captionSetting, caption, kCaptionChars) == 1;
    return desc->captionId != kNoControl && LoadStringW(ResModule_Get(), UINT(desc->captionId), caption, kCaptionChars) > 0;
}

// The child's settings back into the page's session, an extra block the page's session lacks
// made for it by the copy.
bool copyBack(UiSession* session, const UiSession* child) { return SettingsSet_Copy(&session->working, &child->working) == 1; }

// Actions 8 and 9: the outcome in the event's status; a stored choice recorded as a change of
// its settings with the page's first item as the one changed.
int chooseFile(HWND dialog, CtlEvent* event, CtlItem* item, const ButtonAction* action) {
    const auto* desc = static_cast<const FileDialogDesc*>(action->data);
    const int result = FileDlg_Run(dialog, event, item, action);
    event->status = DWORD(result);
    if (result == 1 && desc) {
        WORD ids[2] = {};
        INT32 n = 0;
        for (WORD id : {desc->pathAndNameSetting, desc->nameSetting})
            if (id) ids[n++] = id;
        INT32 count = 0;
        const CtlItem* items = pageItems(event, &count);
        if (CtlEvent_AppendIds(event, ids, n))
            (void)CtlEvent_SetChange(event, 1, event->idList, const_cast<CtlItem*>(count > 0 ? items : item));
    }
    focus(dialog, item);
    return result;
}

}  // namespace

int CtlEvent_RouteMessage(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!event || !item) return 0;
    const bool activated = message == WM_NOTIFY && lParam &&
                           reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE);
    if (activated || message == kMsgRefresh) {
        (void)CtlButton_ShowState(event, message, wParam, lParam, item, extra);
        return 0;
    }
    if (message == WM_COMMAND)
        return CtlButton_OnCommand(event, message, wParam, lParam, item, static_cast<const ButtonAction*>(extra));
    return 0;
}

int CtlButton_ShowState(CtlEvent* event, UINT, WPARAM, LPARAM, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    WORD state = 0;
    if (!sheet || !CtlItem_ResolveState(event, item, &state)) return 0;
    HWND button = GetDlgItem(dialog, item->controlId);
    if (item->controlId == kFaxButtonA || item->controlId == kFaxButtonB) {
        // The fax features need a port the fax can be sent through; otherwise they stay as they are.
        if (button && faxModel(event) && localPort(sheet)) (void)EnableWindow(button, FALSE);
        return 1;
    }
    return CtlWnd_ApplyState(button, UiState_ForPermission(event->permission, state));
}

int CtlButton_OnCommand(CtlEvent* event, UINT, WPARAM wParam, LPARAM lParam, CtlItem* item, const ButtonAction* action) {
    if (!item) return 1;
    HWND dialog = CtlEvent_GetDialog(event);
    if (!event || !dialog || !action) return 0;
    event->mode = action->action;
    switch (action->action) {
        case kActionOk: (void)CtlButton_OnOk(dialog, event, wParam, lParam, item, action); break;
        case kActionCancel: (void)CtlButton_OnCancel(dialog, event, wParam, lParam, item, action); break;
        case kActionSubDialog:
        case kActionSubSheet:
            (void)CtlButton_OpenSubDialog(dialog, event, item, action);
            focus(dialog, item);
            break;
        case kActionDefaults:
            focus(dialog, item);
            (void)CtlButton_RestoreDefaults(event, item);
            break;
        case kActionHelp: (void)showHelp(dialog, event); break;
        case kActionOpenFile:
        case kActionSaveFile: (void)chooseFile(dialog, event, item, action); break;
        case kActionOpenAddress: (void)openAddress(event, action); break;
        default: break;
    }
    event->mode = 0;
    return 0;
}

int CtlButton_OnOk(HWND dialog, CtlEvent* event, WPARAM, LPARAM, CtlItem*, const ButtonAction*) {
    INT32 count = 0;
    const CtlItem* items = pageItems(event, &count);
    if (CtlEvent_CallItemHandlers(event, kMsgValidate, 0, 0, items, count, 0) == 0) {
        (void)Page_OnKillActive(event, dialog, items, count);
        (void)Page_OnApply(event, dialog, items, count, kHostClosedByButton);
        (void)EndDialog(dialog, 1);
        return 1;
    }
    // An objection: the page shows the values as they stand, the dialog stays.
    event->changeCode = 0;
    (void)CtlEvent_ApplyPage(event, event->idList);
    (void)CtlEvent_SetChange(event, 0, nullptr, nullptr);
    return 1;
}

int CtlButton_OnCancel(HWND dialog, CtlEvent* event, WPARAM, LPARAM, CtlItem*, const ButtonAction*) {
    INT32 count = 0;
    const CtlItem* items = pageItems(event, &count);
    (void)CtlEvent_CallItemHandlers(event, kMsgRestore, 0, 0, items, count, 0);
    (void)Page_OnKillActive(event, dialog, items, count);
    Page_OnReset(event, dialog, items, count, kHostClosedByButton);
    (void)EndDialog(dialog, 2);
    return 1;
}

int CtlEvent_CollectChangedIds(const CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings, INT32* count,
                               WORD** ids) {
    if (!count || !ids) return 0;
    *count = 0;
    *ids = nullptr;
    if (!event || !devmode || !settings) return 0;
    INT32 itemCount = 0;
    const CtlItem* items = pageItems(event, &itemCount);
    INT32 capacity = 0;
    for (INT32 k = 0; k < itemCount; ++k)
        if (items[k].choices && items[k].choiceCount > 0) capacity += items[k].choiceCount;
    auto* list = static_cast<WORD*>(Mem_Alloc(SIZE_T(capacity + 1) * sizeof(WORD)));
    PairCopy defaults;
    bool fine = list && takeCopy(&defaults, devmode, settings);
    INT32 n = 0;
    for (INT32 k = 0; fine && k < itemCount; ++k) {
        const CtlItem& item = items[k];
        if ((item.flags && (*item.flags & kItemNotCollected)) || !item.choices) continue;
        for (INT32 c = 0; fine && c < item.choiceCount; ++c) {
            const WORD id = item.choices[c].id;
            // The interface's own values have no default and no place in a device mode.
            if (id >= kFirstInterfaceId || listed(list, n, id)) continue;
            // The default is judged in a copy, so that the caller's pair stays as it is.
            fine = Setting_ApplyHandler(event->description, defaults.devmode, id, defaults.settings) == 1;
            const int same = fine ? sameValue(id, devmode, settings, defaults.devmode, defaults.settings) : -1;
            if (same < 0) fine = false;
            else if (same == 0) list[n++] = id;
        }
    }
    freeCopy(&defaults);
    if (!fine) {
        Mem_Free(list);
        return 0;
    }
    list[n] = 0;
    *count = n;
    *ids = list;
    return 1;
}

int CtlButton_RestoreDefaults(CtlEvent* event, CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!event || !sheet || !event->devmode || !event->printerSettings) return 0;
    event->status = 0;
    PairCopy before, afterPage;
    WORD* first = nullptr;
    WORD* second = nullptr;
    INT32 firstCount = 0, secondCount = 0;
    bool fine = takeCopy(&before, event->devmode, event->printerSettings) &&
                CtlEvent_CollectChangedIds(event, event->devmode, event->printerSettings, &firstCount, &first) == 1;
    for (INT32 i = 0; fine && i < firstCount; ++i)
        fine = Setting_ApplyHandler(event->description, event->devmode, first[i], event->printerSettings) == 1;
    fine = fine && takeCopy(&afterPage, event->devmode, event->printerSettings) &&
           walkConflicts(event, dialog, sheet->printer, &second, &secondCount) &&
           Setting_ApplyDefaults(event->description, event->devmode, event->printerSettings) == 1;
    bool confirmed = fine;
    if (fine && secondCount == 0) {
        event->status = 1;
    } else if (fine) {
        fine = IdList_KeepChanged(second, &secondCount, first, afterPage.devmode, afterPage.settings, event->devmode,
                                  event->printerSettings) == 1;
        const WORD answer = fine ? Constraint_Prepare(dialog, event->description, event->devmode, event->printerSettings,
                                                      second, WORD(secondCount))
                                 : WORD(kOutcomeFailed);
        if (answer == kPromptCancelled) {
            // The user keeps the page as it was: nothing changed, so there is no change to record.
            putBack(before, event->devmode, event->printerSettings);
            event->status = 2;
            confirmed = false;
        } else if (answer == 0) {
            event->status = 1;
        } else {
            fine = false;
        }
    }
    if (fine && confirmed) {
        WORD* ids = nullptr;
        if (firstCount > 0) {
            ids = static_cast<WORD*>(Mem_Alloc(SIZE_T(firstCount + secondCount + 1) * sizeof(WORD)));
            if (ids) {
                for (INT32 i = 0; i < firstCount; ++i) ids[i] = first[i];
                for (INT32 i = 0; i < secondCount; ++i) ids[firstCount + i] = second[i];
                ids[firstCount + secondCount] = 0;
            } else {
                fine = false;
            }
        }
        if (fine) (void)CtlEvent_SetChange(event, 1, ids, item);
    }
    if (!fine) putBack(before, event->devmode, event->printerSettings);
    Mem_Free(first);
    Mem_Free(second);
    freeCopy(&before);
    freeCopy(&afterPage);
    return fine ? 1 : 0;
}

int CtlButton_OpenSubDialog(HWND dialog, CtlEvent* event, CtlItem* item, const ButtonAction* action) {
    const auto* desc = static_cast<const SubDialogDesc*>(action ? action->data : nullptr);
    UiSession* session = Dlg_GetUserData(dialog);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!desc || !session || !sheet || !desc->pages || desc->count <= 0) return 0;
    if (desc->settleFirst) {
        const int settled = settle(dialog, event, desc->settleId);
        if (settled != 2) return settled;
    }
    INT32 count = 0;
    const CtlItem* items = pageItems(event, &count);
    if (Page_OnKillActive(event, dialog, items, count) == 1) return 1;
    UiSession* child = UiSession_Alloc(dialog, sheet, &session->working, nullptr);
    if (!child) return 0;
    if (desc->captionSetting) (void)SheetState_SetPendingTitle(sheet, desc->captionSetting);
    INT_PTR ran = -1;
    if (action->action == kActionSubDialog) {
        ULONG_PTR cookie = 0;
        if (ModuleActCtx_Activate(&cookie)) {
            ran = DialogBoxParamW(ResModule_Get(), MAKEINTRESOURCEW(desc->pages[0].dialogId), dialog,
                                  desc->pages[0].procedure, LPARAM(child));
            ModuleActCtx_Deactivate(cookie);
        }
    } else {
        ran = SubSheet_Run(dialog, event, item, action, child);
    }
    // The child's settings are the page's only once it closed with OK.
    const bool accepted = ran == 1;
    const bool copied = !accepted || copyBack(session, child);
    (void)UiSession_Free(&child);
    if (accepted && copied) {
        event->devmode = session->working.devmode;
        event->printerSettings = session->working.printerSettings;
    }
    (void)Page_OnSetActive(event, dialog, items, count);
    return ran == -1 || !copied ? 0 : 1;
}

int SubSheet_Run(HWND dialog, CtlEvent* event, CtlItem*, const ButtonAction* action, UiSession* child) {
    const auto* desc = static_cast<const SubDialogDesc*>(action ? action->data : nullptr);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!desc || !sheet || !child || desc->count <= 0) return -1;
    WCHAR caption[kCaptionChars] = {};
    if (!captionOf(event, desc, caption)) return -1;
    auto* pages = static_cast<PROPSHEETPAGEW*>(Mem_Alloc(sizeof(PROPSHEETPAGEW) * size_t(desc->count)));
    if (!pages) return -1;
    const bool leaveOut = SheetState_TestCapability(sheet, CapBit(kCapNoPage39)) == 1;
    UINT n = 0, start = 0;
    for (INT32 i = 0; i < desc->count; ++i) {
        const SubPage& page = desc->pages[i];
        if (leaveOut && page.pageIndex == kPageLeftOut) continue;
        PROPSHEETPAGEW& p = pages[n];
        p = PROPSHEETPAGEW{};
        p.dwSize = sizeof p;
        p.dwFlags = PSP_HASHELP;
        p.hInstance = ResModule_Get();
        p.pszTemplate = MAKEINTRESOURCEW(page.dialogId);
        p.pfnDlgProc = page.procedure;
        p.lParam = LPARAM(child);
        if (page.dialogId == desc->startDialogId) start = n;
        ++n;
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = dialog;
    header.hInstance = ResModule_Get();
    header.pszCaption = caption;
    header.nPages = n;
    header.nStartPage = start;
    header.ppsp = pages;
    INT_PTR result = -1;
    ULONG_PTR cookie = 0;
    if (ModuleActCtx_Activate(&cookie)) {
        result = PropertySheetW(&header);
        ModuleActCtx_Deactivate(cookie);
    }
    Mem_Free(pages);
    return result == 1 ? 1 : result == 0 ? 2 : -1;
}

int IdList_KeepChanged(WORD* ids, INT32* count, const WORD* listed, DrvDevmode* oldDevmode, PrinterDataBlock* oldSettings,
                       DrvDevmode* newDevmode, PrinterDataBlock* newSettings) {
    if (!ids || !count) return 0;
    auto isListed = [&](WORD id) {
        for (const WORD* p = listed; p && *p; ++p)
            if (*p == id) return true;
        return false;
    };
    INT32 kept = 0;
    for (INT32 i = 0; i < *count; ++i) {
        const WORD id = ids[i];
        bool keep = !isListed(id);
        if (!keep) {
            const int same = sameValue(id, oldDevmode, oldSettings, newDevmode, newSettings);
            if (same < 0) return 0;
            keep = same == 0;
        }
        if (keep) ids[kept++] = id;
    }
    *count = kept;
    return 1;
}
