// The stamp editor dialogs' item handlers over the working settings of their dialog.
#include "stamp_editors.h"

#include <prsht.h>

#include "ctl_edit.h"
#include "ctl_event.h"
#include "ctl_items.h"
#include "ctl_walk.h"
#include "drv_results.h"
#include "drvdma.h"
#include "stamp_preview.h"
#include "ui_text.h"
#include "wtext.h"

namespace {

constexpr WORD kTypeText = 6;

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

// Whether the text has an exact ANSI form of at most 260 bytes.
bool fitsAnsi(LPCWSTR text) {
    char* ansi = nullptr;
    int length = 0;
    const bool ok = Str_ToAnsiStrict(text, &ansi, &length) && length <= kImagePathAnsiMax;
    if (ansi) (void)GlobalFree(ansi);
    return ok;
}

}  // namespace

int StampImagePath_OnItem(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (!event || !item || !event->dialog) return 0;
    HWND edit = GetDlgItem(event->dialog, kImagePathEdit);
    if (!edit) return 0;
    (void)CtlEditText_Handler(event, message, wParam, lParam, item, extra);
    const UINT code = notifyCode(message, lParam);
    const bool ours = message == WM_COMMAND && LOWORD(wParam) == kImagePathEdit;
    WCHAR text[kImagePathChars] = {};
    if (ours && HIWORD(wParam) == EN_CHANGE) {
        // One character more than a path holds, so that a 261st is seen and taken back.
        WCHAR typed[kImagePathChars + 1] = {};
        (void)GetWindowTextW(edit, typed, kImagePathChars + 1);
        if (fitsAnsi(typed)) {
            (void)SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
        } else {
            // The undo's own change comes back here and is kept.
            (void)SendMessageW(edit, EM_UNDO, 0, 0);
            (void)SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
            (void)SendMessageW(edit, EM_SETSEL, kImagePathAnsiMax, kImagePathAnsiMax);
        }
        return 0;
    }
    if (!event->devmode) return 0;
    if (code == UINT(PSN_SETACTIVE) || message == kMsgRefresh) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(stamp_id::kImagePath, event->devmode, event->printerSettings, &kind, &size, &value) ==
                kDmaOk &&
            kind == kTypeText)
            (void)SetWindowTextW(edit, value ? reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value)) : WTEXT(""));
        return 0;
    }
    if (code == UINT(PSN_KILLACTIVE) || message == kMsgValidate || (ours && HIWORD(wParam) == EN_KILLFOCUS)) {
        (void)GetWindowTextW(edit, text, kImagePathChars);
        const WCHAR* from = text;
        (void)DrvDmaSetValue(stamp_id::kImagePath, event->devmode, event->printerSettings, kTypeText,
                             INT32((lstrlenW(text) + 1) * sizeof(WCHAR)), &from);
        if (HWND preview = GetDlgItem(event->dialog, kPreviewImage)) {
            (void)InvalidateRect(preview, nullptr, TRUE);
            (void)UpdateWindow(preview);
        }
    }
    return 0;
}
