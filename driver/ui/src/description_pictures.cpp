// The description's own pictures (description_pictures.h).
#include "description_pictures.h"

#include <winuser.h>

#include "ctl_items.h"
#include "ddd_access.h"
#include "drvmem.h"
#include "sheet_state.h"

namespace {

// The description's entries that name a picture record.
constexpr WORD kEntrySheetPicture = 1, kEntrySizedPicture = 40;

// The picture of the entry made for the control into a new one-bitmap set.
int pictureSet(HINSTANCE resources, HWND control, const SheetState* state, WORD entry, BitmapSetEntry** bitmaps,
               HPALETTE* palette) {
    if (!bitmaps) return kPicFailed;
    *bitmaps = nullptr;
    if (!control || !state || !state->description) return kPicFailed;
    HDC dc = GetDC(control);
    if (!dc) return kPicFailed;
    (void)ReleaseDC(control, dc);
    WORD width = 0, height = 0;
    DddPicture* picture =
        Ddd_GetTextRecord(state->description->main, state->description->secondary, entry, &width, &height);
    if (!picture) return kPicFailed;
    BitmapSetEntry* set = BitmapSet_Alloc(1);
    int result = set ? kPicOk : kPicNoMemory;
    if (set) {
        result = Bitmap_CreateFromDib(resources, control, reinterpret_cast<const BITMAPINFOHEADER*>(picture->data),
                                      picture->dataSize, palette, &set[0].bitmap);
        if (result != kPicOk && result != kPicNoMemory) result = kPicFailed;
    }
    DddValue* record = &picture->head;
    (void)DddValue_Free(&record, kDddKindPicture);
    if (result != kPicOk) {
        (void)BitmapSet_Free(set);
        return result;
    }
    *bitmaps = set;
    return kPicOk;
}

}  // namespace

int Bitmap_FromDescription(HINSTANCE resources, HWND, HWND control, int, SheetState* state, BitmapSetEntry** bitmaps,
                           HPALETTE* palette) {
    return pictureSet(resources, control, state, kEntrySheetPicture, bitmaps, palette);
}

int Picture_FromDescription(HINSTANCE resources, HWND dialog, int controlId, BitmapSetEntry** bitmaps,
                            HPALETTE* palette) {
    return pictureSet(resources, dialog ? GetDlgItem(dialog, controlId) : nullptr, Dlg_GetSheetState(dialog),
                      kEntrySizedPicture, bitmaps, palette);
}

const PictureSpec kPictureDescription{Picture_FromDescription, 0, nullptr, 0, 0, kPicBackFace, 0};

int PictureSize_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    HWND dialog = CtlEvent_GetDialog(event);
    HWND control = dialog && item ? GetDlgItem(dialog, item->controlId) : nullptr;
    if (message == WM_INITDIALOG && control && event->description) {
        WORD width = 0, height = 0;
        DddPicture* picture =
            Ddd_GetTextRecord(event->description->main, event->description->secondary, kEntrySizedPicture, &width,
                              &height);
        if (picture) {
            (void)SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            DddValue* record = &picture->head;
            (void)DddValue_Free(&record, kDddKindPicture);
        }
    }
    return event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
}
