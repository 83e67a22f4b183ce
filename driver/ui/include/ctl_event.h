// The context of one dialog message as the item handlers of a page receive it: the dialog and
// its owner, what the sheet allows, the change a handler recorded, and the working device mode
// and printer settings of the session.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

struct CtlEvent;
struct CtlItem;
struct DddHandle;

// Every item handler: (event, message, wParam, lParam, item, extra descriptor).
using ItemKindHandler = int (*)(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                void* extra);

struct CtlEvent {
    UINT message;          // the message handled now
    DWORD status;          // passed between the handlers of one message
    HWND dialog;
    HWND owner;            // the property sheet of a page, else the session's parent window
    DWORD permission;      // 1 when the user may change settings
    INT32 pageIndex;       // 0..57, -4 for none
    DWORD changeCode;      // 1: a handler changed settings and wants the page re-applied
    WORD* idList;          // zero-ended function IDs of the change, owned by the event
    ItemKindHandler kindHandler;
    CtlItem* changedItem;
    DWORD mode;
    DddHandle* description;
    DrvDevmode* devmode;             // the session's working device mode ...
    PrinterDataBlock* printerSettings;  // ... and printer settings
    WORD hostKind;         // 1 page of a property sheet, 3 child dialog of a page, 4 own dialog
};

// The event's working device mode and printer settings. 1; 0 for a null event or a null out
// argument (the device mode is written even when the settings pointer is null).
[[nodiscard]] int CtlEvent_GetDevmodePair(const CtlEvent* event, DrvDevmode** devmode, PrinterDataBlock** settings);
// The page index of the event (-4 for none), or -4 for a null event.
inline constexpr INT32 kNoPage = -4;
[[nodiscard]] INT32 CtlEvent_GetPageIndex(const CtlEvent* event);
// The event's dialog, or null.
HWND CtlEvent_GetDialog(const CtlEvent* event);
// Records a handler's change: the code, the ID list (the event's own; an earlier, other list is
// freed) and the item. 0 for a null event.
int CtlEvent_SetChange(CtlEvent* event, DWORD code, WORD* idList, CtlItem* item);
