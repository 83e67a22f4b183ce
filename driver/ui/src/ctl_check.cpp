// The check-box, description-text, icon-picture and state-only kinds.
#include "ctl_check.h"

#include <winuser.h>
#include <wingdi.h>
#include <prsht.h>

#include "ctl_state.h"
#include "ctl_steps.h"
#include "ctl_walk.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

constexpr int kDlgStoreProcedures = 2;
constexpr WORD kListSingleValue = 3;
constexpr INT32 kFollowsNone = -3;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

bool showsValue(UINT message, LPARAM lParam) {
    return message == kMsgRefresh || notifyCode(message, lParam) == UINT(PSN_SETACTIVE);
}

// The replaced window procedure of an icon picture, kept in dialog store 2 by control id.
struct KeptProcedure {
    WNDPROC procedure;
};

KeptProcedure* keptOf(HWND dialog, INT32 controlId) {
    return static_cast<KeptProcedure*>(DlgStore_Find(kDlgStoreProcedures, dialog, UINT64(controlId), 0));
}

// The text after the last carriage return, or an empty text.
const WCHAR* descriptionPart(const WCHAR* text) {
    const WCHAR* after = nullptr;
    for (const WCHAR* p = text; p && *p; ++p)
        if (*p == '\r') after = p + 1;
    return after ? after : WTEXT("");
}

// The item selects the choice whose setting is the selected one of the item of `controlId`.
bool follow(HWND dialog, const CtlEvent* event, const CtlItem* item, INT32 controlId) {
    const CtlItem* leader = PageTable_FindItem(dialog, CtlEvent_GetPageIndex(event), controlId);
    const WORD id = leader ? CtlItem_GetSelectedValue(dialog, leader) : 0;
    INT32 choice = -1;
    return id && CtlItem_FindChoice(item, id, &choice) && choice >= 0 && CtlItem_SetSelection(dialog, item, choice);
}

}  // namespace

int CtlCheck_Show(CtlEvent* event, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return 0;
    const INT32 option = CtlItem_GetSelectedChoice(dialog, item);
    if (option < 0) return 0;
    (void)CheckDlgButton(dialog, item->controlId, option == 0 ? BST_CHECKED : BST_UNCHECKED);
    WORD state = 0;
    (void)CtlItem_ApplyState(dialog, item, &state);
    return 1;
}

int CtlCheck_OnClick(CtlEvent* event, WPARAM, const CtlItem* item) {
    HWND dialog = CtlEvent_GetDialog(event);
    OptionItemList* list = dialog && item ? CtlItem_GetSelectedList(dialog, item) : nullptr;
    CtlValue* value = list ? CtlItem_GetSelectedEntry(dialog, item) : nullptr;
    if (!value) return 1;
    const bool ticked = SendDlgItemMessageW(dialog, item->controlId, BM_GETCHECK, 0, 0) == BST_CHECKED;
    OptionItem* entry = ItemList_ItemAt(list, ticked ? 0 : 1);
    if (!entry) return 1;
    WORD* changed = nullptr;
    switch (CtlItem_TryValue(event, item, value, list->valueType, &entry->value, &changed)) {
        case 1: (void)CtlEvent_SetChange(event, 1, changed, const_cast<CtlItem*>(item)); return 0;
        case 2: (void)CtlCheck_Show(event, item); return 0;
        case 3: return 0;
        default: return 1;
    }
}

int CtlCheck_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    if (!event || !item) return 0;
    if (showsValue(message, lParam)) {
        (void)CtlCheck_Show(event, item);
        return 0;
    }
    if (message == WM_COMMAND) return HIWORD(wParam) == BN_CLICKED ? CtlCheck_OnClick(event, wParam, item) : 1;
    return 0;
}

int CtlDescText_Show(HWND dialog, CtlEvent* event, const CtlItem* item, const INT32* follows) {
    if (!dialog || !item) return 0;
    if (follows && *follows != kFollowsNone && !follow(dialog, event, item, *follows)) return 0;
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    if (!list) return 0;
    const INT32 option = ItemList_GetKind(list) == kListSingleValue ? 0 : CtlItem_GetSelectedChoice(dialog, item);
    const WCHAR* text = ItemList_GetItemText(list, option);
    (void)SetDlgItemTextW(dialog, item->controlId, descriptionPart(text));
    WORD state = 0;
    return CtlItem_ApplyState(dialog, item, &state);
}

int CtlDescText_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void* extra) {
    if (event && item && showsValue(message, lParam))
        (void)CtlDescText_Show(CtlEvent_GetDialog(event), event, item, static_cast<const INT32*>(extra));
    return 0;
}

int CtlIcon_GetIcon(HWND dialog, const CtlItem* item, INT32 option, HICON* icon) {
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    OptionItem* entry = list ? ItemList_ItemAt(list, option < 0 ? 0 : option) : nullptr;
    if (!entry || !icon) return 0;
    *icon = entry->icon;
    return 1;
}

int CtlIcon_RealizePalette(HWND dialog, HWND control, const CtlItem* item) {
    OptionItemList* list = control ? CtlItem_GetSelectedList(dialog, item) : nullptr;
    const INT32 option = list ? CtlItem_GetSelectedChoice(dialog, item) : -1;
    OptionItem* entry = option >= 0 ? ItemList_ItemAt(list, option) : nullptr;
    if (!entry || !entry->palette) return 0;
    HDC dc = GetDC(control);
    if (!dc) return 0;
    HPALETTE previous = SelectPalette(dc, entry->palette, FALSE);
    UINT realised = previous ? RealizePalette(dc) : GDI_ERROR;
    if (previous) (void)SelectPalette(dc, previous, FALSE);
    (void)ReleaseDC(control, dc);
    return realised == GDI_ERROR ? 0 : int(realised);
}

int CtlIcon_Subclass(HWND dialog, CtlEvent*, const CtlItem* item, const IconPictureDesc* desc) {
    HWND control = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    OptionItemList* list = control ? CtlItem_GetSelectedList(dialog, item) : nullptr;
    if (!list || ItemList_GetCount(list) <= 0 || !desc) return 0;
    // The client area becomes one system icon, the border kept around it.
    RECT window{}, client{};
    if (!GetWindowRect(control, &window) || !GetClientRect(control, &client)) return 0;
    const int borderX = int(window.right - window.left) - int(client.right);
    const int borderY = int(window.bottom - window.top) - int(client.bottom);
    (void)SetWindowPos(control, nullptr, 0, 0, GetSystemMetrics(SM_CXICON) + borderX,
                       GetSystemMetrics(SM_CYICON) + borderY, SWP_NOZORDER | SWP_NOMOVE);
    auto* kept = static_cast<KeptProcedure*>(Mem_Alloc(sizeof(KeptProcedure)));
    if (!kept) return 0;
    kept->procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    if (DlgStore_Add(kDlgStoreProcedures, dialog, UINT64(item->controlId), 0, kept) == 0 && desc->subclass == 1) {
        (void)SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CtlIcon_WndProc));
        return 1;
    }
    // Kept already, or not to be subclassed: the record goes again.
    if (keptOf(dialog, item->controlId) == kept) (void)DlgStore_Remove(kDlgStoreProcedures, dialog, UINT64(item->controlId), 0);
    Mem_Free(kept);
    return 0;
}

int CtlIcon_Unsubclass(HWND dialog, CtlEvent*, const CtlItem* item, const IconPictureDesc*) {
    KeptProcedure* kept = dialog && item ? keptOf(dialog, item->controlId) : nullptr;
    if (!kept) return 0;
    if (HWND control = GetDlgItem(dialog, item->controlId))
        (void)SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept->procedure));
    (void)DlgStore_Remove(kDlgStoreProcedures, dialog, UINT64(item->controlId), 0);
    Mem_Free(kept);
    return 1;
}

int CtlIcon_Invalidate(HWND dialog, CtlEvent*, const CtlItem* item, const IconPictureDesc* desc) {
    HWND control = dialog && item && desc ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!control) return 0;
    if ((desc->state & 1) && !(desc->stateOff & 1)) {
        WORD state = 0;
        if (!CtlItem_ApplyState(dialog, item, &state)) return 0;
    }
    return InvalidateRect(control, nullptr, TRUE) ? 1 : 0;
}

int CtlIcon_Paint(HWND control, HWND page, INT32 controlId) {
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(control, &paint);
    INT32 pageIndex = kNoPage;
    (void)SendMessageW(page, kMsgPageQuery, 0, LPARAM(&pageIndex));
    const CtlItem* item = PageTable_FindItem(page, pageIndex, controlId);
    HICON icon = nullptr;
    const bool found = item && CtlIcon_GetIcon(page, item, CtlItem_GetSelectedChoice(page, item), &icon);
    if (found) (void)SendMessageW(control, STM_SETICON, WPARAM(icon), 0);
    if (dc) (void)EndPaint(control, &paint);
    return found ? 1 : 0;
}

LRESULT CALLBACK CtlIcon_WndProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND page = GetParent(control);
    const INT32 id = GetDlgCtrlID(control);
    if (message == WM_SHOWWINDOW) {
        (void)DefWindowProcW(control, message, wParam, lParam);
        return 0;
    }
    if (message == WM_PAINT) (void)CtlIcon_Paint(control, page, id);
    KeptProcedure* kept = keptOf(page, id);
    return kept && kept->procedure ? CallWindowProcW(kept->procedure, control, message, wParam, lParam) : 0;
}

int CtlIcon_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const auto* desc = static_cast<const IconPictureDesc*>(extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item || !desc) return 0;
    HWND control = GetDlgItem(dialog, item->controlId);
    auto refresh = [&] {
        (void)CtlIcon_RealizePalette(dialog, control, item);
        (void)CtlIcon_Invalidate(dialog, event, item, desc);
    };
    auto realise = [&] {
        const int realised = CtlIcon_RealizePalette(dialog, control, item);
        if (realised) (void)CtlIcon_Invalidate(dialog, event, item, desc);
        return realised;
    };
    switch (message) {
        case kMsgRefresh: refresh(); return 0;
        case WM_PALETTECHANGED: return HWND(wParam) == control ? 0 : realise();
        case WM_QUERYNEWPALETTE: return realise();
        case kMsgItemQuery:
            if (!lParam) return 1;
            *reinterpret_cast<const IconPictureDesc**>(lParam) = desc;
            return 0;
        case WM_NOTIFY:
            switch (notifyCode(message, lParam)) {
                case UINT(PSN_SETACTIVE):
                    if (!keptOf(dialog, item->controlId) && !CtlIcon_Subclass(dialog, event, item, desc)) return 0;
                    refresh();
                    return 0;
                case UINT(PSN_APPLY):
                case UINT(PSN_RESET): (void)CtlIcon_Unsubclass(dialog, event, item, desc); return 0;
                default: return 0;
            }
        default: return 0;
    }
}

int CtlState_Handler(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, CtlItem* item, void*) {
    if (!event || !item || !showsValue(message, lParam)) return 0;
    WORD state = 0;
    if (!CtlItem_ResolveState(event, item, &state)) return 0;
    (void)CtlWnd_ApplyState(GetDlgItem(CtlEvent_GetDialog(event), item->controlId),
                            UiState_ForPermission(event->permission, state));
    return 1;
}

int CtlIcon_ShowForValue(CtlEvent* event, UINT message, WPARAM, LPARAM lParam, const CtlItem* item,
                         IconChooser chooser) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    HMODULE resources = ResModule_Get();
    int iconId = 0;
    if (!control || !chooser || !resources || !showsValue(message, lParam) ||
        chooser(event, item->controlId, &iconId) != 0)
        return 0;
    if (HICON icon = LoadIconW(resources, MAKEINTRESOURCEW(iconId)))
        (void)SendMessageW(control, STM_SETICON, WPARAM(icon), 0);
    return 0;
}
