// The pages' picture controls (picture_controls.h).
#include "picture_controls.h"

#include <commctrl.h>
#include <prsht.h>
#include <winuser.h>

#include <utility>

#include "composed_pictures.h"
#include "ctl_items.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "description_pictures.h"
#include "module_paths.h"
#include "preview_pictures.h"
#include "sheet_state.h"
#include "tool_tips.h"
#include "ui_session.h"

const PictureSpec kPictureLayout{Preview_LayoutPictureProvider, 0, nullptr, 0, 1, kPicBackFace, 0};
const PictureSpec kPictureLayoutSnapshot{Preview_LayoutPictureProvider, 0, nullptr, 0, 1, kPicBackSnapshot, 1};
const PictureSpec kPictureFinishing{FinishPicture_Provider, 0, nullptr, 0, 1, kPicBackFace, 0};
const PictureSpec kPictureDevice{DevicePicture_Load, 0, nullptr, 1187, 1, kPicBackSnapshot, 1};

namespace {

// The fixed picture controls.
constexpr int kItemPictures[] = {1105, 1761, 1762, 3841, 4026, 4027, 4028};
constexpr int kItemPicturesOnFace[] = {4308, 4309};
constexpr int kDevicePictures[] = {1187, 1310};
constexpr int kColorPicture = 1282, kPrintModePicture = 1285, kSheetPicture = 1217;
constexpr int kStateIcons[] = {1199, 1205, 1508, 1531};
constexpr int kSubclassed[] = {1105, 1187, 1217, 1282, 1285, 1310, 1761, 1762, 1766, 3841, 4026, 4027, 4028, 4308, 4309};
constexpr int kRefreshed[] = {1187, 1282, 1285, 1310, 1340, 1766};
constexpr int kLayoutPlaceholder = 3620;

// Any colour but 0 and the pattern's code fills with the button face.
constexpr COLORREF kFillFace = 1;
// IDC_HAND as the wide calls take it (Windows' own spelling follows UNICODE).
constexpr WORD kCursorHand = 32649;
// The control state that hides a control.
constexpr WORD kStateHiddenControl = 6;

template <size_t N>
bool among(const int (&ids)[N], int id) {
    for (int i : ids)
        if (i == id) return true;
    return false;
}

UINT notifyCode(UINT message, LPARAM lParam) {
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR*>(lParam)->code : 0;
}

LRESULT previous(SheetState* state, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return state && state->picturePrevious ? CallWindowProcW(state->picturePrevious, window, message, wParam, lParam)
                                           : DefWindowProcW(window, message, wParam, lParam);
}

// Draws the set (or, without one, only the background) and frees what the paint made.
bool drawAndFree(HINSTANCE resources, HWND control, BitmapSetEntry* set, HPALETTE palette, bool buffered, bool fill,
                 COLORREF colour) {
    BitmapSetEntry none[1] = {};
    const bool drawn = set && set[0].bitmap;
    const int r = BitmapSet_DrawToWindow(resources, control, set ? set : none, palette, buffered, fill, colour);
    (void)BitmapSet_Free(set);
    if (palette) (void)DeleteObject(palette);
    return drawn && r == kPicOk;
}

// The fixed picture of a control id into its set; false for an id without one.
bool fixedPicture(HINSTANCE resources, HWND dialog, HWND control, int id, BitmapSetEntry** set, HPALETTE* palette,
                  bool* buffered, bool* fill, COLORREF* colour) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    (void)Dlg_GetDevmodePair(dialog, &devmode, &settings);
    *buffered = *fill = true;
    *colour = 0;
    if (among(kItemPictures, id)) return (void)CtlBitmap_LoadForItem(resources, dialog, id, set, palette), true;
    if (among(kItemPicturesOnFace, id)) {
        *colour = kFillFace;
        return (void)CtlBitmap_LoadForItem(resources, dialog, id, set, palette), true;
    }
    if (among(kDevicePictures, id)) return (void)DevicePicture_Load(resources, dialog, id, set, palette), true;
    if (id == kSheetPicture) {
        *colour = kFillFace;
        return (void)Bitmap_FromDescription(resources, dialog, control, id, Dlg_GetSheetState(dialog), set, palette),
               true;
    }
    *buffered = *fill = false;
    if (id == kColorPicture)
        return (void)ColorPicture_Load(resources, control, dialog, id, devmode, set, palette), true;
    if (id == kPrintModePicture) return (void)PrintModePicture_Load(resources, control, id, devmode, set, palette), true;
    return false;
}

}  // namespace

int PictureCtl_Subclass(HWND dialog, int controlId) {
    SheetState* state = Dlg_GetSheetState(dialog);
    HWND control = dialog ? GetDlgItem(dialog, controlId) : nullptr;
    if (!state || !ResModule_Get() || !control) return 0;
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    if (current == PictureCtl_WndProc) return 1;
    if (!state->picturePrevious) state->picturePrevious = current;
    (void)SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PictureCtl_WndProc));
    return 1;
}

LRESULT CALLBACK PictureCtl_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND dialog = GetParent(window);
    SheetState* state = dialog ? Dlg_GetSheetState(dialog) : nullptr;
    HINSTANCE resources = ResModule_Get();
    const int id = GetDlgCtrlID(window);
    if (!dialog || !state || !resources || !id) return 0;
    if (auto* item = static_cast<CtlItem*>(GetPropW(window, kPictureProperty))) {
        const auto* picture = static_cast<const PictureSpec*>(item->extra);
        if (picture && picture->procedure) return picture->procedure(window, message, wParam, lParam, item);
        return PictureCtl_DefaultProc(window, message, wParam, lParam, item);
    }
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (!BeginPaint(window, &ps)) return 0;
            BitmapSetEntry* set = nullptr;
            HPALETTE palette = nullptr;
            bool buffered = false, fill = false;
            COLORREF colour = 0;
            if (fixedPicture(resources, dialog, window, id, &set, &palette, &buffered, &fill, &colour))
                (void)drawAndFree(resources, window, set, palette, buffered, fill, colour);
            (void)EndPaint(window, &ps);
            return 0;
        }
        case WM_ERASEBKGND:
            if (among(kItemPictures, id)) (void)CtlBitmap_Refresh(state, id, window, reinterpret_cast<HDC>(wParam), false);
            if (among(kDevicePictures, id)) (void)CtlBitmap_Refresh(state, id, window, reinterpret_cast<HDC>(wParam), true);
            return 1;
        default: return previous(state, window, message, wParam, lParam);
    }
}

LRESULT PictureCtl_DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item) {
    HWND dialog = GetParent(window);
    SheetState* state = Dlg_GetSheetState(dialog);
    const auto* picture = item ? static_cast<const PictureSpec*>(item->extra) : nullptr;
    switch (message) {
        case WM_DESTROY: (void)RemovePropW(window, kPictureProperty); break;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            if (BeginPaint(window, &ps)) {
                (void)PictureCtl_Paint(dialog, window, picture);
                (void)EndPaint(window, &ps);
            }
            return 0;
        }
        case WM_ERASEBKGND:
            if (picture && picture->background == kPicBackSnapshot)
                (void)CtlBitmap_Refresh(state, GetDlgCtrlID(window), window, reinterpret_cast<HDC>(wParam),
                                        picture->retake != 0);
            return 1;
        case WM_SETCURSOR:
            if (picture && picture->commandId) {
                (void)SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kCursorHand)));
                return 1;
            }
            break;
        case WM_LBUTTONDOWN:
            if (picture && picture->commandId) (void)PostMessageW(dialog, kMsgNextChoice, WPARAM(picture->commandId), 0);
            break;
        default: break;
    }
    return previous(state, window, message, wParam, lParam);
}

int PictureCtl_Paint(HWND dialog, HWND control, const PictureSpec* picture) {
    HINSTANCE resources = ResModule_Get();
    if (!dialog || !control || !picture || !resources) return 0;
    const int id = GetDlgCtrlID(control);
    BitmapSetEntry* set = nullptr;
    HPALETTE palette = nullptr;
    if (picture->provider) (void)picture->provider(resources, dialog, id, &set, &palette);
    else if (picture->bitmapId) (void)Bitmap_LoadForControl(resources, dialog, id, picture->bitmapId, &set, &palette);
    bool fill = true;
    COLORREF colour = 0;
    switch (picture->background) {
        case kPicBackFace: colour = kFillFace; break;
        case kPicBackSnapshot: colour = 0; break;
        case kPicBackPattern: colour = kPicPatternFill; break;
        default: fill = false; break;
    }
    return drawAndFree(resources, control, set, palette, picture->buffered != 0, fill, colour) ? 1 : 0;
}

int CtlBitmap_LoadForItem(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps, HPALETTE* palette) {
    INT32 page = kNoPage;
    if (dialog) (void)SendMessageW(dialog, kMsgPageQuery, 0, reinterpret_cast<LPARAM>(&page));
    if (page == kNoPage) return kPicFailed;
    const CtlItem* item = PageTable_FindItem(dialog, page, controlId);
    const auto* first = item ? static_cast<const UINT32*>(item->extra) : nullptr;
    if (!first) return kPicFailed;
    return Bitmap_LoadForControl(resources, dialog, controlId, *first, bitmaps, palette);
}

int CtlKind14_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (!control) return 0;
    const UINT code = notifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        (void)SetPropW(control, kPictureProperty, item);
        (void)PictureCtl_Subclass(dialog, item->controlId);
    } else if (message == kMsgRefresh || code == UINT(PSN_SETACTIVE)) {
        (void)CtlBitmap_Invalidate(dialog, item->controlId);
        const CtlValue* value = CtlItem_GetSelectedEntry(dialog, item);
        WORD state = 0;
        if (value && value->id == kValueIdHidesPicture) (void)CtlWnd_ApplyState(control, kStateHiddenControl);
        else (void)CtlItem_ApplyState(dialog, item, &state);
    } else if (message == WM_QUERYNEWPALETTE ||
               (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != control)) {
        (void)CtlBitmap_Invalidate(dialog, item->controlId);
    }
    return 0;
}

int LayoutPictureCtl_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return 0;
    const bool ownLanguage = Ddd_IsKind3or4(event->description);
    const UINT code = notifyCode(message, lParam);
    if (message == WM_INITDIALOG) {
        // The picture takes the placeholder's place.
        if (HWND placeholder = GetDlgItem(dialog, kLayoutPlaceholder)) {
            RECT place{};
            (void)GetWindowRect(placeholder, &place);
            (void)MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
            (void)CreateWindowExW(ownLanguage ? 0 : WS_EX_CLIENTEDGE, WTEXT("Static"), WTEXT(""), WS_CHILD | WS_VISIBLE,
                                  place.left, place.top, place.right - place.left, place.bottom - place.top, dialog,
                                  reinterpret_cast<HMENU>(INT_PTR(item->controlId)),
                                  reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(dialog, GWLP_HINSTANCE)), nullptr);
        }
        if (!ownLanguage) (void)ToolButtons_Init(event);
    } else if (!ownLanguage && (message == kMsgRefresh || code == UINT(PSN_SETACTIVE))) {
        (void)ToolButtons_Layout(event, item->controlId);
    }
    return CtlKind14_Handler(event, message, wParam, lParam, item, extra);
}

int PictureCtl_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void*) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog || !item) return 0;
    const int id = item->controlId;
    HWND control = GetDlgItem(dialog, id);
    HINSTANCE resources = ResModule_Get();
    const UINT code = notifyCode(message, lParam);
    auto updateIcon = [&] {
        if (among(kStateIcons, id) && event->devmode) (void)StateIcon_Update(resources, dialog, event->devmode, id);
    };
    if (message == WM_INITDIALOG) {
        if (among(kSubclassed, id)) (void)PictureCtl_Subclass(dialog, id);
    } else if (code == UINT(PSN_RESET) || code == UINT(PSN_APPLY) || code == UINT(PSN_KILLACTIVE)) {
        if (id == kColorPicture) ColorPicture_Free(dialog);
    } else if (code == UINT(PSN_SETACTIVE)) {
        if (id == kColorPicture) {
            SheetState* state = Dlg_GetSheetState(dialog);
            if (state && !state->colorPicture) (void)ColorPicture_LoadData(resources, dialog);
        }
        updateIcon();
        if (among(kDevicePictures, id) && control) {
            if (CtlSnapshot* shot = CtlBitmap_Find(control)) shot->erasePending = 1;
            (void)CtlBitmap_Invalidate(dialog, id);
        }
    } else if (message == kMsgRefresh) {
        if (among(kRefreshed, id) && control) (void)InvalidateRect(control, nullptr, FALSE);
        updateIcon();
    } else if (message == WM_QUERYNEWPALETTE ||
               (message == WM_PALETTECHANGED && reinterpret_cast<HWND>(wParam) != control)) {
        if (control) (void)InvalidateRect(control, nullptr, FALSE);
    }
    return 0;
}
