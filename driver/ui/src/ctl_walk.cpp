// The walk of one message over a page's items and the lookup of the item a control names.
#include "ctl_walk.h"

#include "ctl_button.h"
#include "ctl_check.h"
#include "ctl_edit.h"
#include "ctl_label.h"
#include "ctl_list.h"
#include "ctl_radio.h"
#include "ctl_scroll.h"
#include "picture_controls.h"

namespace {

// The default handler of each item kind; kinds 0 and 3 have none. The row with no handler ends
// the table.
struct KindRow {
    WORD kind;
    ItemKindHandler handler;
};
constexpr KindRow kKindTable[] = {
    {1, CtlCombo_Handler},
    {2, CtlListBox_Handler},
    {4, CtlEditText_Handler},
    {5, CtlRadio_Handler},
    {6, CtlEvent_RouteMessage},
    {7, CtlCheck_Handler},
    {8, CtlScroll_Handler},
    {9, CtlSpin_HandleMessage},
    {10, CtlLabel_Handler},
    {11, CtlDescText_Handler},
    {12, CtlSlider_Handler},
    {13, CtlIcon_Handler},
    {14, CtlKind14_Handler},
    {15, CtlState_Handler},
    {0, nullptr},
};

constexpr ButtonAction kOk{kActionOk, nullptr}, kCancel{kActionCancel, nullptr}, kDefaults{kActionDefaults, nullptr},
    kHelp{kActionHelp, nullptr};
constexpr WORD kKindButton = 6;

// The shared buttons' extra descriptors are read only; the item record's field is not const.
void* descriptor(const ButtonAction& b) { return const_cast<ButtonAction*>(&b); }

const CtlItem kShared[] = {
    {kSharedOk, -1, nullptr, kKindButton, nullptr, descriptor(kOk), kNoControl, 0, nullptr},
    {kSharedCancel, -1, nullptr, kKindButton, nullptr, descriptor(kCancel), kNoControl, 0, nullptr},
    {IDCANCEL, -1, nullptr, kKindButton, nullptr, descriptor(kCancel), kNoControl, 0, nullptr},
    {kSharedDefaults, -1, nullptr, kKindButton, nullptr, descriptor(kDefaults), kNoControl, 0, nullptr},
    {kSharedHelp, -1, nullptr, kKindButton, nullptr, descriptor(kHelp), kNoControl, 0, nullptr},
};

bool byId(UINT message) {
    return message == WM_COMMAND || message == WM_DRAWITEM || message == WM_MEASUREITEM ||
           (message >= kMsgItemQuery && message <= kMsgItemDeferred);
}

bool byWindow(UINT message) { return message == WM_VKEYTOITEM || message == WM_HSCROLL || message == WM_VSCROLL; }

}  // namespace

ItemKindHandler ItemKind_GetHandler(WORD kind) {
    for (const KindRow& row : kKindTable) {
        if (!row.handler) break;
        if (row.kind == kind) return row.handler;
    }
    return nullptr;
}

const CtlItem* SharedItems_Get(INT32* count) {
    if (count) *count = INT32(sizeof kShared / sizeof kShared[0]);
    return kShared;
}

int CtlEvent_CallItemHandlers(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items,
                              INT32 count, int expected) {
    if (!event || !items) return expected;
    int combined = expected;
    for (INT32 i = 0; i < count; ++i) {
        auto* item = const_cast<CtlItem*>(&items[i]);
        event->kindHandler = ItemKind_GetHandler(item->kind);
        const ItemKindHandler handler = item->handler ? item->handler : event->kindHandler;
        if (!handler) continue;
        event->message = message;
        const int result = handler(event, message, wParam, lParam, item, item->extra);
        if (result == expected) continue;
        // One objection to a value is enough: the items after it are not asked.
        if (message == kMsgValidate) return result;
        combined = result;
    }
    return combined;
}

int Items_FindById(UINT, INT32 controlId, const CtlItem* items, INT32 count, const CtlItem** item) {
    if (!item) return 0;
    *item = nullptr;
    for (INT32 i = 0; items && i < count; ++i)
        if (items[i].controlId == controlId) {
            *item = &items[i];
            return 1;
        }
    for (const CtlItem& shared : kShared)
        if (shared.controlId == controlId) {
            *item = &shared;
            return 1;
        }
    return 0;
}

int Items_FindByWindow(HWND dialog, UINT message, LPARAM window, const CtlItem* items, INT32 count,
                       const CtlItem** item) {
    if (!item) return 0;
    *item = nullptr;
    if (!byWindow(message)) return 0;
    for (INT32 i = 0; items && i < count; ++i) {
        if (items[i].controlId == kNoControl) continue;
        HWND control = GetDlgItem(dialog, items[i].controlId);
        if (control && control == reinterpret_cast<HWND>(window)) {
            *item = &items[i];
            break;
        }
    }
    // Found or not, these messages belong to the items; a caller checks the item itself.
    return 1;
}

int Items_FindForMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* items, INT32 count,
                         const CtlItem** item) {
    if (item) *item = nullptr;
    if (byId(message)) {
        const INT32 id = message == WM_COMMAND ? INT32(LOWORD(wParam)) : INT32(wParam);
        return Items_FindById(message, id, items, count, item);
    }
    if (byWindow(message)) return Items_FindByWindow(dialog, message, lParam, items, count, item);
    return 0;
}

UINT LayoutValue_GetTextId(DWORD, const WORD* value, LPARAM, LPARAM) {
    if (!value) return 0;
    // check-driver-numbers: table begin (layout codes, page pair by page pair, not setting IDs)
    static constexpr struct {
        WORD layout;
        UINT text;
    } kTexts[] = {{0x0102, 2425}, {0x0202, 2379}, {0x0303, 2380}, {0x0404, 2381}};
    // check-driver-numbers: table end
    for (const auto& t : kTexts)
        if (t.layout == *value) return t.text;
    return 0;
}
