// Drawing a tray list's entry. Nothing here fails loudly: a text, list or value that cannot be
// had leaves its part of the entry empty.
#include "tray_list.h"

#include <wingdi.h>

#include "ddd_access.h"
#include "drvdma.h"
#include "drvmem.h"
#include "install_options.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "page_procs.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_input.h"
#include "ui_text.h"
#include "ui_units.h"
#include "wtext.h"

#include <cstring>

namespace {

constexpr UINT kStrEllipsis = 477;
constexpr int kEllipsisChars = 8;
// The columns' edges in dialog units of the page.
constexpr LONG kColumnOneStart = 78, kColumnTwoStart = 135;
constexpr LONG kNoControlRight = 9999;
constexpr int kIconOffsetAt96 = 14, kIconSideAt96 = 12;
// Where an entry's name starts, in pixels at 96 dots per inch.
constexpr int kEntryIndent = 2;
constexpr UINT64 kBypassAuto = 7, kBypassManual = 4, kBypassManualOther = 260;
constexpr UINT64 kBypassMediaNone = 48;
constexpr INT32 kItemSourceList = 1210, kItemBypassList = 1016;
constexpr UINT64 kOrientationPortraitValue = 1;
constexpr WORD kFirstUserMedia = 13, kLastUserMedia = 17;

bool readValue(CtlEvent* event, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, value) == 0;
}

// What a tray setting's values are: paper codes, orientations or media codes.
enum class TrayValue { Paper, Orientation, Media };

// The name a tray setting's value has in the description: the paper's, the orientation
// setting's choice or the media type's.
bool descriptionName(CtlEvent* event, TrayValue kind, UINT64 value, WCHAR* out) {
    DddHandle* d = event->description;
    if (!d || value > 0xFFFF) return false;
    if (kind == TrayValue::Orientation) {
        SheetState* state = Dlg_GetSheetState(event->dialog);
        OptionItemList* list = state ? OptionList_BuildForId(state->printer, d, kFidOrientation, ResModule_Get(), 0,
                                                             nullptr, event->devmode, event->printerSettings, nullptr)
                                     : nullptr;
        bool found = false;
        for (INT32 i = 0; list && i < ItemList_GetCount(list) && !found; ++i)
            if (ItemList_GetItemValue(list, i) == value) {
                if (const WCHAR* text = ItemList_GetItemText(list, i)) lstrcpynW(out, text, kTrayListChars);
                found = true;
            }
        if (list) (void)ItemList_Free(list);
        return found;
    }
    if (kind == TrayValue::Paper) {
        WCHAR* name = nullptr;
        if (Ddd_GetRecordText(d->main, d->secondary, kDddKindPaper, WORD(value), 0, &name) != kDddOk || !name) return false;
        lstrcpynW(out, name, kTrayListChars);
        Mem_Free(name);
        return true;
    }
    DddValue* record = nullptr;
    if (Ddd_GetRecord(0, d->main, d->secondary, kDddKindFlagged, WORD(value), 0, &record) != kDddOk || !record)
        return false;
    const WCHAR* name = reinterpret_cast<DddFlagged*>(record)->name;
    if (name) lstrcpynW(out, name, kTrayListChars);
    (void)DddValue_Free(&record, -1);
    return name != nullptr;
}

// The display name of the setting's current value: its option list's entry of that value, or
// for a tray setting the description has no list for, the name the description gives it.
bool valueName(CtlEvent* event, WORD id, TrayValue kind, WCHAR* out) {
    out[0] = 0;
    UINT64 value = 0;
    SheetState* state = Dlg_GetSheetState(event->dialog);
    if (!state || !readValue(event, id, &value)) return false;
    OptionItemList* list = OptionList_BuildForId(state->printer, event->description, id, ResModule_Get(), 0, nullptr,
                                                 event->devmode, event->printerSettings, nullptr);
    if (!list) return descriptionName(event, kind, value, out);
    bool found = false;
    for (INT32 i = 0; i < ItemList_GetCount(list) && !found; ++i)
        if (ItemList_GetItemValue(list, i) == value) {
            if (const WCHAR* text = ItemList_GetItemText(list, i)) lstrcpynW(out, text, kTrayListChars);
            found = true;
        }
    (void)ItemList_Free(list);
    return found;
}

void mediaName(CtlEvent* event, WORD id, WCHAR* out) {
    out[0] = 0;
    UINT64 code = 0;
    WORD nameId = 0;
    if (readValue(event, id, &code) && code >= kFirstUserMedia && code <= kLastUserMedia &&
        TrayIndex_GetStringId(WORD(code), &nameId)) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 text = 0;
        if (DrvDmaGetValue(nameId, event->devmode, event->printerSettings, &kind, &size, &text) == 0 && text &&
            reinterpret_cast<const WCHAR*>(UINT_PTR(text))[0]) {
            lstrcpynW(out, reinterpret_cast<const WCHAR*>(UINT_PTR(text)), kTrayListChars);
            return;
        }
    }
    if (valueName(event, id, TrayValue::Media, out)) (void)Str_TrimLabel(out, 2);
}

LONG dialogUnitsToPixels(HWND dialog, LONG units) {
    RECT r{units, 0, units, 0};
    if (!MapDialogRect(dialog, &r)) return units;
    return r.left;
}

}  // namespace

int TrayList_EntryTexts(CtlEvent* event, INT32 itemId, UINT64 value, TrayEntryTexts* out) {
    if (!event || !out) return 0;
    std::memset(out, 0, sizeof *out);
    WORD paperId = 0, orientationId = 0, mediaId = 0;
    if (value <= 0xFFFF && TrayCode_GetSettingIds(WORD(value), &paperId, &orientationId, &mediaId)) {
        UINT64 paper = 0, orientation = 0;
        (void)readValue(event, paperId, &paper);
        (void)readValue(event, orientationId, &orientation);
        const bool none = paper == kPaperCodeNone;
        if (!none) out->icon = orientation == kOrientationPortraitValue ? kIconPortrait : kIconOther;
        WCHAR name[kTrayListChars] = {};
        (void)valueName(event, paperId, TrayValue::Paper, name);
        if (paper == kPaperCodeCustom) {
            WCHAR inner[kTrayListChars] = {};
            int length = 0;
            if (Str_ExtractBetween(inner, &length, name, WCHAR('('), WCHAR(')'))) lstrcpyW(name, inner);
        } else {
            (void)Str_TrimLabel(name, 0);
        }
        lstrcpyW(out->paper, name);
        const int n = lstrlenW(name);
        if (!none) {
            if (n && name[n - 1] != WCHAR(' ')) (void)Str_AppendBounded(out->paper, WTEXT(" "), kTrayListChars);
            WCHAR turn[kTrayListChars] = {};
            (void)valueName(event, orientationId, TrayValue::Orientation, turn);
            (void)Str_AppendBounded(out->paper, turn, kTrayListChars);
        }
        mediaName(event, mediaId, out->media);
        return 1;
    }
    WORD media = 0;
    if (value == kBypassAuto) {
        UINT64 bypass = 0;
        if (itemId == kItemSourceList) return 0;
        if (itemId == kItemBypassList && readValue(event, kFidMediaPrivate2, &bypass) && bypass == kBypassMediaNone)
            return 0;
        media = kFidMediaPrivate2;
    } else if (value == kBypassManual || value == kBypassManualOther) {
        media = kFidMediaPrivate;
    } else {
        return 0;
    }
    mediaName(event, media, out->media);
    return 1;
}

int TrayList_DrawClipped(HDC dc, const RECT* column, LPCWSTR text, WCHAR drawn[kTrayListChars]) {
    if (!dc || !column || !text) return 0;
    WCHAR suffix[kEllipsisChars] = {};
    HMODULE res = ResModule_Get();
    if (!res || LoadStringW(res, kStrEllipsis, suffix, kEllipsisChars) <= 0) lstrcpyW(suffix, WTEXT("..."));
    WCHAR base[kTrayListChars] = {}, shown[kTrayListChars + kEllipsisChars] = {};
    lstrcpynW(base, text, kTrayListChars);
    lstrcpyW(shown, base);
    const LONG room = column->right - column->left;
    int length = lstrlenW(base);
    for (;;) {
        RECT measure = *column;
        DrawTextW(dc, shown, -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        if (measure.right - measure.left <= room || length == 0) break;
        base[--length] = 0;
        lstrcpyW(shown, base);
        lstrcatW(shown, suffix);
    }
    RECT place = *column;
    DrawTextW(dc, shown, -1, &place, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (drawn) lstrcpynW(drawn, shown, kTrayListChars);
    return 1;
}

int TrayList_DrawEntry(CtlEvent* event, const CtlItem* item, const DRAWITEMSTRUCT* draw, int listKind, int x, int y) {
    if (!event || !item || !draw || draw->itemID == UINT(-1)) return 0;
    WCHAR text[kTrayListChars] = {};
    const UINT getLength = listKind ? CB_GETLBTEXTLEN : LB_GETTEXTLEN;
    const UINT getText = listKind ? CB_GETLBTEXT : LB_GETTEXT;
    const LRESULT length = SendMessageW(draw->hwndItem, getLength, draw->itemID, 0);
    if (length < 0 || length >= kTrayListChars) return 0;
    if (SendMessageW(draw->hwndItem, getText, draw->itemID, reinterpret_cast<LPARAM>(text)) < 0) return 0;
    HWND dialog = event->dialog;
    const LONG one = draw->rcItem.left + dialogUnitsToPixels(dialog, kColumnOneStart);
    const LONG two = draw->rcItem.left + dialogUnitsToPixels(dialog, kColumnTwoStart);
    RECT client{};
    const LONG right = GetClientRect(draw->hwndItem, &client) ? client.right : kNoControlRight;
    RECT column{x, draw->rcItem.top, one, draw->rcItem.bottom};
    (void)y;
    (void)TrayList_DrawClipped(draw->hDC, &column, text, nullptr);
    OptionItemList* list = CtlItem_GetSelectedList(dialog, item);
    OptionItem* entry = list ? ItemList_FindText(list, text) : nullptr;
    if (!entry) return 1;
    TrayEntryTexts texts{};
    if (!TrayList_EntryTexts(event, item->controlId, entry->value, &texts)) return 1;
    const int dpi = GetDeviceCaps(draw->hDC, LOGPIXELSX);
    if (texts.icon) {
        // Loaded and drawn at the room the paper's text leaves it, not at the large icons' size.
        const int side = MulDiv(kIconSideAt96, dpi, 96);
        const LONG top = draw->rcItem.top + (draw->rcItem.bottom - draw->rcItem.top - side) / 2;
        if (auto icon = static_cast<HICON>(
                LoadImageW(ResModule_Get(), MAKEINTRESOURCEW(texts.icon), IMAGE_ICON, side, side, LR_DEFAULTCOLOR))) {
            (void)DrawIconEx(draw->hDC, one, top, icon, side, side, 0, nullptr, DI_NORMAL);
            (void)DestroyIcon(icon);
        }
    }
    const LONG offset = MulDiv(kIconOffsetAt96, dpi, 96);
    RECT paper{one + offset, draw->rcItem.top, two, draw->rcItem.bottom};
    (void)TrayList_DrawClipped(draw->hDC, &paper, texts.paper, nullptr);
    RECT media{two, draw->rcItem.top, right, draw->rcItem.bottom};
    (void)TrayList_DrawClipped(draw->hDC, &media, texts.media, nullptr);
    return 1;
}

int TrayList_DrawHandler(CtlEvent* event, const DRAWITEMSTRUCT* draw, const CtlItem* item,
                         const ListDescriptor* descriptor, int combo) {
    if (!event || !draw || !item || !descriptor || draw->itemID == UINT(-1)) return 0;
    if (draw->itemAction != ODA_DRAWENTIRE && draw->itemAction != ODA_SELECT) return 0;
    HDC dc = draw->hDC;
    int background = COLOR_WINDOW, ink = COLOR_WINDOWTEXT;
    CtlList_EntryColours(draw, &background, &ink);
    const COLORREF oldInk = SetTextColor(dc, GetSysColor(ink));
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    (void)FillRect(dc, &draw->rcItem, GetSysColorBrush(background));
    const int x = draw->rcItem.left + Dpi_Scale(dc, kEntryIndent, LOGPIXELSX);
    const int drawn = TrayList_DrawEntry(event, item, draw, combo, x, draw->rcItem.top);
    (void)SetBkMode(dc, oldMode);
    (void)SetTextColor(dc, oldInk);
    return drawn;
}

INT_PTR CALLBACK DlgProc_Page37(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kPageCovers, kHostOwnDialog, nullptr, 0);
}

INT_PTR CALLBACK DlgProc_Page48(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageDialog_Dispatch(dialog, message, wParam, lParam, kPageCoversShort, kHostOwnDialog, nullptr, 0);
}
