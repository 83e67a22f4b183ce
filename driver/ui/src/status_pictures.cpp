// The status-monitor link pictures and the stretched pictures (status_pictures.h).
#include "status_pictures.h"

#include <prsht.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstring>

#include "composed_pictures.h"
#include "ctl_items.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvmem.h"
#include "module_paths.h"
#include "sheet_state.h"
#include "status_link.h"
#include "ui_bitmap.h"
#include "wtext.h"

const PictureSpec kPictureStatusLinkIcon{DevicePicture_Load, 0, StatusLinkIcon_WndProc, 1187, 1, kPicBackSnapshot, 1};
const PictureSpec kPictureStatusPoll{nullptr, 5651, StatusLinkPoll_WndProc, 0, 1, kPicBackFace, 0};
const PictureSpec kPictureStretch5138{nullptr, 5138, StretchPicture_WndProc, 0, 0, 0, 0};
const PictureSpec kPictureStretch5139{nullptr, 5139, StretchPicture_WndProc, 0, 0, 0, 0};
const PictureSpec kPictureStretch5140{nullptr, 5140, StretchPicture_WndProc, 0, 0, 0, 0};

namespace {

constexpr WORD kStateShown = 0, kStateHidden = 6;
constexpr INT32 kPollPicture = 3856;
constexpr const WCHAR* kBidiLink = WTEXT("BidiLink");

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

bool linkApplies(HWND dialog) { return dialog && Dlg_IsStatusLinkEnabled(dialog); }

// The monitor started for the sheet's printer, while the link applies.
void launchIfLinked(HWND dialog) {
    if (!linkApplies(dialog)) return;
    if (SheetState* state = Dlg_GetSheetState(dialog)) (void)StatusMonitor_Launch(state->printer, dialog, TRUE);
}

LRESULT previous(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    SheetState* state = Dlg_GetSheetState(GetParent(window));
    return state && state->picturePrevious ? CallWindowProcW(state->picturePrevious, window, message, wParam, lParam)
                                           : DefWindowProcW(window, message, wParam, lParam);
}

// The bitmap stretched over the control's client area through a memory context.
void paintStretched(HWND dialog, HWND window, HDC target, const PictureSpec* picture) {
    HINSTANCE resources = ResModule_Get();
    if (!resources || !picture || !picture->bitmapId) return;
    BitmapSetEntry* set = nullptr;
    HPALETTE palette = nullptr;
    if (Bitmap_LoadForControl(resources, dialog, GetDlgCtrlID(window), picture->bitmapId, &set, &palette) == 0 && set &&
        set[0].bitmap) {
        BITMAP size{};
        RECT client{};
        (void)GetClientRect(window, &client);
        if (GetObjectW(set[0].bitmap, sizeof size, &size) && size.bmWidth > 0 && size.bmHeight > 0) {
            HPALETTE before = palette ? SelectPalette(target, palette, FALSE) : nullptr;
            if (palette) (void)RealizePalette(target);
            if (HDC memory = CreateCompatibleDC(target)) {
                HGDIOBJ old = SelectObject(memory, set[0].bitmap);
                (void)StretchBlt(target, 0, 0, client.right - client.left, client.bottom - client.top, memory, 0, 0,
                                 size.bmWidth, size.bmHeight, SRCCOPY);
                (void)SelectObject(memory, old);
                (void)DeleteDC(memory);
            }
            if (before) (void)SelectPalette(target, before, FALSE);
        }
    }
    (void)BitmapSet_Free(set);
    if (palette) (void)DeleteObject(palette);
}

}  // namespace

WORD StatusLink_UpdateVisibility(HWND dialog, int controlId) {
    WORD state = kStateHidden;
    SheetState* sheet = Dlg_GetSheetState(dialog);
    BYTE* value = nullptr;
    if (sheet && linkApplies(dialog) && StatusLink_ReadValue(sheet->printer, &value, kBidiLink) == kLinkRead && value) {
        WORD low = 0;
        std::memcpy(&low, value, sizeof low);
        if (low == 1) state = kStateShown;
    }
    Mem_Free(value);
    (void)CtlWnd_ApplyState(GetDlgItem(dialog, controlId), state);
    return state;
}

LRESULT StatusLinkIcon_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item) {
    HWND dialog = GetParent(window);
    switch (message) {
        case WM_LBUTTONDOWN:
            // Handled here: the click is not also posted as a step of the picture's choice.
            launchIfLinked(dialog);
            return 0;
        case WM_SETCURSOR:
            if (!linkApplies(dialog)) return 0;
            break;
        default: break;
    }
    return PictureCtl_DefaultProc(window, message, wParam, lParam, item);
}

LRESULT StatusLinkPoll_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item) {
    HWND dialog = GetParent(window);
    if (message == WM_TIMER) (void)StatusLink_UpdateVisibility(dialog, item ? item->controlId : kPollPicture);
    if (message == WM_LBUTTONDOWN) {
        launchIfLinked(dialog);
        return 0;
    }
    return PictureCtl_DefaultProc(window, message, wParam, lParam, item);
}

int StatusLinkPoll_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    const int id = item ? item->controlId : kPollPicture;
    const bool noLink = SheetState_TestCapability(Dlg_GetSheetState(dialog), CapBit(kCapNoStatusLink)) != 0;
    const UINT code = notifyCode(message, lParam);
    if (dialog && code == UINT(PSN_SETACTIVE)) {
        if (!noLink) (void)SetTimer(GetDlgItem(dialog, id), kStatusPollTimer, kStatusPollPeriod, nullptr);
        (void)StatusLink_UpdateVisibility(dialog, id);
    } else if (dialog && code == UINT(PSN_KILLACTIVE)) {
        if (!noLink) (void)KillTimer(GetDlgItem(dialog, id), kStatusPollTimer);
    } else if (dialog && message == kMsgRefresh) {
        (void)StatusLink_UpdateVisibility(dialog, id);
    }
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}

LRESULT StretchPicture_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item) {
    if (message != WM_PAINT) return PictureCtl_DefaultProc(window, message, wParam, lParam, item);
    PAINTSTRUCT ps;
    if (HDC target = BeginPaint(window, &ps)) {
        paintStretched(GetParent(window), window, target, item ? static_cast<const PictureSpec*>(item->extra) : nullptr);
        (void)EndPaint(window, &ps);
    }
    return previous(window, message, wParam, lParam);
}
