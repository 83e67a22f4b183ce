// The push-button item kind: a button shows the state of the setting it stands for and runs its
// action (ctl_walk.h names them): OK and Cancel of a dialog of its own, the page's help, a
// sub-dialog or a sub-sheet on a copy of the settings, or a document or web address opened.
#pragma once

#include <windows.h>

#include "ctl_items.h"
#include "ctl_walk.h"

struct UiSession;

// One page of a sub-dialog or sub-sheet.
struct SubPage {
    INT32 dialogId;
    DLGPROC procedure;
    INT32 pageIndex;
};

// What actions 4 and 5 open: the pages, the template of the start page, the caption (a string
// id, -3 none, or the name of a setting in the description, 0 none), and a setting whose
// constraints are settled first when `settleFirst` is set.
struct SubDialogDesc {
    const SubPage* pages;
    INT32 count;
    INT32 startDialogId;
    INT32 captionId;
    WORD captionSetting;
    WORD settleFirst;
    WORD settleId;
};

// Kind 6.
int CtlEvent_RouteMessage(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
// The state of the button's setting on the button. 1 shown, 0 when it cannot be judged.
[[nodiscard]] int CtlButton_ShowState(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                      void* extra);
// Runs the action with the event's mode word set to it meanwhile. 0, or 1 without an item.
[[nodiscard]] int CtlButton_OnCommand(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item,
                                      const ButtonAction* action);
// OK: the page's items validated, then left and applied and the dialog ended with 1; an
// objection keeps the dialog open with the page refreshed. Cancel: the items restored, the page
// left and reset and the dialog ended with 2. Both answer 1.
int CtlButton_OnOk(HWND dialog, CtlEvent* event, WPARAM wParam, LPARAM lParam, CtlItem* item, const ButtonAction* action);
int CtlButton_OnCancel(HWND dialog, CtlEvent* event, WPARAM wParam, LPARAM lParam, CtlItem* item,
                       const ButtonAction* action);
// The function IDs of the page's items (but those with kItemNotCollected or without choices)
// whose value in the pair differs from the description's default: a new zero-ended list and its
// count. 1, or 0 when a value or default cannot be read.
[[nodiscard]] int CtlEvent_CollectChangedIds(const CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings,
                                             INT32* count, WORD** ids);
// Action 3: the page's settings back to their defaults, the settings that then conflict settled
// by their defaults too and, when those are more than the page's, confirmed by the user. The
// event's status 1 done, 2 the user cancelled (the settings as they were); the change recorded
// with the page's IDs followed by the settled ones. 1, or 0 on a failure (the settings as they
// were).
[[nodiscard]] int CtlButton_RestoreDefaults(CtlEvent* event, CtlItem* item);
// Actions 4 and 5: 1 when the dialog or sheet ran (its settings copied back on OK), 0 when it
// could not start.
[[nodiscard]] int CtlButton_OpenSubDialog(HWND dialog, CtlEvent* event, CtlItem* item, const ButtonAction* action);
// 1 OK, 2 cancelled, -1 failure.
[[nodiscard]] int SubSheet_Run(HWND dialog, CtlEvent* event, CtlItem* item, const ButtonAction* action,
                               UiSession* child);
// Of the `*count` IDs those not in `listed` and those in it whose values differ between the two
// pairs, in their order; *count the kept number. 1, or 0 when a value cannot be read.
[[nodiscard]] int IdList_KeepChanged(WORD* ids, INT32* count, const WORD* listed, DrvDevmode* oldDevmode,
                                     PrinterDataBlock* oldSettings, DrvDevmode* newDevmode, PrinterDataBlock* newSettings);
