// The dialog procedures' common shape: a window message looked up in one message table, the page
// procedure of the dialog's host kind (1 a sheet's page, 3 a child dialog of a page, 4 a dialog of
// its own) or a substitute of the dialog's, called with the message's control event.
#pragma once

#include <windows.h>

#include "ctl_items.h"

inline constexpr WORD kHostPage = 1, kHostChild = 3, kHostOwnDialog = 4;
inline constexpr INT32 kMessageRows = 27;

// What a page procedure is handed besides the message: the event, the page's items, the host kind.
struct PageInvocation {
    CtlEvent* event;
    const CtlItem* items;
    INT32 count;
    WORD hostKind;
};
using PageProcedure = LRESULT (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex,
                                  PageInvocation* invocation);

// 1 with the row of the message (for WM_NOTIFY of its notify code) and that row's procedure of the
// host kind, which may be empty; 0 when the table lacks it or the host kind is another. *row is -1
// first.
[[nodiscard]] int PageHandler_Lookup(UINT message, WPARAM wParam, LPARAM lParam, WORD hostKind, PageProcedure* procedure,
                                     INT32* row);
// Puts the dialog's own procedure in *slot when the rows agree: 1, or 0 for a row past the table
// or no slot.
[[nodiscard]] int Handler_SelectIfMatch(PageProcedure procedure, INT32 row, PageProcedure* slot, INT32 wanted);
// The procedure's answer with a new event of the message (0 for an empty procedure).
LRESULT PageHandler_Invoke(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, WORD hostKind,
                           PageProcedure procedure);
// A dialog procedure of the common shape: lookup, the substitutions given as {row, procedure}
// pairs, then the invocation; 0 when the table lacks the message.
struct PageSubstitute {
    INT32 row;
    PageProcedure procedure;
};
INT_PTR PageDialog_Dispatch(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, INT32 pageIndex, WORD hostKind,
                            const PageSubstitute* substitutes, int count);

// Fills the event for the dialog: the given fields, and from the dialog's sheet its permission and
// description and from its session the working settings. Always 1.
int CtlEvent_Init(CtlEvent* event, HWND dialog, HWND owner, INT32 pageIndex, UINT message, WORD hostKind);

// The steps of a page's notifications, run by the buttons of a dialog of its own as the sheet's
// notifications run them: the answers of the items' walk (1 from leaving: a value was refused).
// Host kind 2 is a dialog of its own closed by its OK or Cancel.
inline constexpr WORD kHostClosedByButton = 2;
[[nodiscard]] int Page_OnSetActive(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count);
[[nodiscard]] int Page_OnKillActive(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count);
[[nodiscard]] int Page_OnApply(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count, WORD hostKind);
void Page_OnReset(CtlEvent* event, HWND dialog, const CtlItem* items, INT32 count, WORD hostKind);

// The page procedures of the tables.
LRESULT PageProc_InitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT ChildProc_InitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT DlgProc_InitDialog(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_SetActive(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_KillActive(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_Apply(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_Reset(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_Help(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_Command(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_CommandOrCancel(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_MeasureItem(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_Paint(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_Destroy(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_QueryPageIndex(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_ShowNotices(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);
LRESULT PageProc_CycleChoice(HWND, UINT, WPARAM, LPARAM, INT32, PageInvocation*);

// An item handler that answers 0: the placeholder item at the head of page tables.
int Ui_ReturnZero(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
