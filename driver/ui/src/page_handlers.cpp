// The page items' shared pieces: conditions on another item's value, cached lists built again,
// settings reset to the description's values, the status button, the heading fonts and a chosen
// font written into the device mode.
#include "page_handlers.h"

#include <prsht.h>

#include <cstring>
#include <string>

#include "ctl_button.h"
#include "ctl_state.h"
#include "ctl_walk.h"
#include "ddd_facts.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "install_options.h"
#include "module_paths.h"
#include "option_cache.h"
#include "sheet_state.h"
#include "status_link.h"
#include "ui_fonts.h"
#include "ui_session.h"
#include "wtext.h"

namespace {

constexpr DWORD kCapWebPageStatus = 50;
constexpr WORD kStateHidden = 6;

// The nine settings of a font set as they are written, and where each comes from in a LOGFONTW.
struct FontField {
    WORD offset;  // the byte in the LOGFONTW
    WORD type;    // 6 text, 8 byte, 10 long
};
constexpr FontField kFontFields[9] = {
    {28, 6}, {21, 8}, {22, 8}, {23, 8}, {24, 8}, {25, 8}, {26, 8}, {27, 8}, {16, 10},
};
constexpr WORD kFontSets[2][9] = {
    {305, 312, 313, 314, 315, 316, 317, 318, 319},
    {358, 365, 366, 367, 368, 369, 370, 371, 372},
};
constexpr int kFaceBytes = LF_FACESIZE * int(sizeof(WCHAR));

const WCHAR* textSetting(WORD id, DrvDevmode* devmode, PrinterDataBlock* settings) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != kDmaOk || kind != 6 || !value) return nullptr;
    return reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(value));
}

}  // namespace

int CtlCond_Evaluate(const CtlEvent* event, HWND dialog, const CtlItem* item, const ItemCondition* condition,
                     int* holds) {
    (void)item;
    if (!condition || !holds) return 0;
    const INT32 page = CtlEvent_GetPageIndex(event);
    if (page == kNoPage) return 0;
    const CtlItem* tested = PageTable_FindItem(dialog, page, condition->controlId);
    if (!tested) return 0;
    *holds = 1;
    const CtlValue* value = CtlItem_GetSelectedEntry(dialog, tested);
    if (!value) return 1;
    if (value->id != condition->valueId) *holds = 0;
    else if (condition->mode == kCondCompareNumber) {
        const LONG stored = Value_ReadLong(&value->value, value->type);
        if (stored != condition->number) *holds = 0;
    }
    return 1;
}

int CtlCond_ShowPair(const CtlEvent* event, HWND dialog, const CtlItem* item, const ItemCondition* condition) {
    if (!item || !condition) return 0;
    HWND own = GetDlgItem(dialog, item->controlId);
    HWND partner = condition->partnerId == kNoPartner ? nullptr : GetDlgItem(dialog, condition->partnerId);
    if (!own || (condition->partnerId != kNoPartner && !partner)) return 0;
    int holds = 0;
    if (!CtlCond_Evaluate(event, dialog, item, condition, &holds)) return 0;
    for (HWND control : {own, partner}) {
        if (!control) continue;
        (void)EnableWindow(control, holds ? TRUE : FALSE);
        (void)ShowWindow(control, holds ? SW_SHOW : SW_HIDE);
    }
    return 1;
}

int OptionListCache_Reload(HWND dialog, INT32 pageIndex, WORD id) {
    HMODULE resources = ResModule_Get();
    DddHandle* description = Dlg_GetDdd(dialog);
    UiSession* session = Dlg_GetUserData(dialog);
    if (!resources || !description || !session || !session->optionStores || !session->optionStores->optionSlots ||
        !PageTable_GetItems(dialog, pageIndex))
        return 0;
    OptionSlot* slot = OptionSlot_Lookup(dialog, id);
    if (!slot) return 0;
    (void)OptionListCache_Release(dialog, id);
    OptionSlot_Free(slot);
    OptionItemList* list = nullptr;
    // Without a list the acquisition holds no reference, so there is none to give back.
    if (OptionListCache_Acquire(dialog, resources, description, id, 0, nullptr, &list) != kCacheAcquired) return 0;
    const INT32 count = ItemList_GetCount(list);
    if (count == -1 || !OptionSlot_Alloc(slot, count)) {
        OptionSlot_Free(slot);
        (void)OptionListCache_Release(dialog, id);
        return 0;
    }
    return 1;
}

int OptionListCache_Rebuild(HWND dialog, WORD id) {
    const INT32 references = OptionListCache_References(dialog, id);
    if (references <= 0) return 1;
    for (INT32 k = 0; k < references; ++k) (void)OptionListCache_Release(dialog, id);
    for (INT32 k = 0; k < references; ++k) {
        OptionItemList* list = nullptr;
        if (OptionListCache_Acquire(dialog, ResModule_Get(), Dlg_GetDdd(dialog), id, 0, nullptr, &list) !=
            kCacheAcquired)
            return 0;
    }
    return 1;
}

int CtlButton_ResetSettings(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra,
                            const WORD* ids) {
    if (message != WM_COMMAND) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state || state->permission != 0) return CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    if (item) (void)SetFocus(GetDlgItem(dialog, item->controlId));
    if (!ids) return 0;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings) || !devmode || !settings) return 1;
    for (const WORD* id = ids; *id; ++id)
        if (!Setting_ApplyHandler(event->description, devmode, *id, settings)) return 1;
    (void)CtlEvent_SetChange(event, 1, nullptr, nullptr);
    return 0;
}

int StatusItem_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    if (SheetState_TestCapability(Dlg_GetSheetState(CtlEvent_GetDialog(event)), CapBit(kCapWebPageStatus)))
        return StatusItem_WebPage(event, message, wParam, lParam, item, extra);
    return StatusItem_Monitor(event, message, wParam, lParam, item, extra);
}

int StatusItem_WebPage(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    if (message != WM_COMMAND) return routed;
    return DeviceWebPage_Open(CtlEvent_GetDialog(event)) ? 0 : 1;
}

int StatusItem_Monitor(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int routed = CtlEvent_RouteMessage(event, message, wParam, lParam, item, extra);
    HWND dialog = CtlEvent_GetDialog(event);
    if (message == WM_COMMAND && Dlg_IsStatusLinkEnabled(dialog)) {
        SheetState* state = Dlg_GetSheetState(dialog);
        if (state) (void)StatusMonitor_Launch(state->printer, dialog, TRUE);
    }
    const bool setActive =
        message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE);
    if ((setActive || message == kMsgRefresh) && item && !Dlg_IsStatusLinkEnabled(dialog))
        (void)CtlWnd_ApplyState(GetDlgItem(dialog, item->controlId), kStateHidden);
    return routed;
}

int Font_CreateBoldPair(HWND dialog, INT32 firstId, INT32 secondId) {
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state) return 0;
    HDC dc = GetDC(dialog);
    if (!dc) return 0;
    const int height = -MulDiv(GetDeviceCaps(dc, LOGPIXELSY), 10, 72);
    (void)ReleaseDC(dialog, dc);
    (void)Font_FreeBoldPair(state);
    const INT32 controls[2] = {firstId, secondId};
    for (int k = 0; k < 2; ++k) {
        state->headingFonts[k] = CreateFontW(height, 0, 0, 0, FW_BOLD, DWORD(k), FALSE, FALSE, ANSI_CHARSET,
                                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0,
                                             WTEXT("Times New Roman"));
        (void)SendDlgItemMessageW(dialog, controls[k], WM_SETFONT, WPARAM(state->headingFonts[k]), FALSE);
    }
    return 1;
}

int Font_FreeBoldPair(SheetState* state) {
    if (!state) return 0;
    for (HFONT& font : state->headingFonts) {
        if (font) (void)DeleteObject(font);
        font = nullptr;
    }
    return 1;
}

int FontSetting_WriteLogFont(CtlEvent* event, WORD** ids, INT32* count, DrvDevmode* devmode,
                             PrinterDataBlock* settings, int set) {
    if (!ids || !count) return 0;
    *ids = nullptr;
    *count = 0;
    if (set != 1 && set != 2) return 0;
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* state = Dlg_GetSheetState(dialog);
    const WORD* setIds = kFontSets[set - 1];
    int how = kFaceNone;
    BYTE charset = 0, pitchFamily = 0;
    LOGFONTW font{};
    const LOGFONTW* found = Font_ResolveFace(dialog, state ? state->faceTable : nullptr, setIds[0], &how, &charset,
                                             &pitchFamily);
    const bool standIn = found && (how == kFaceSubstitute || how == kFaceDefaultAfter);
    if (found) {
        font = *found;
        // A device font's substitute carries the device font's character set and pitch.
        if (how == kFaceSubstitute) {
            font.lfCharSet = charset;
            font.lfPitchAndFamily = pitchFamily;
        }
    } else if (state && state->defaultFont) {
        font = *state->defaultFont;
    } else {
        return 1;
    }
    auto* written = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * 9));
    if (!written) return 0;
    const auto* bytes = reinterpret_cast<const BYTE*>(&font);
    INT32 n = 0;
    for (int k = 0; k < 9; ++k) {
        if (k == 0 && standIn) continue;  // the face already stands in the device mode
        const FontField& field = kFontFields[k];
        WORD r = kDmaOk;
        if (field.type == 6) {
            WCHAR face[LF_FACESIZE] = {};
            std::memcpy(face, bytes + field.offset, kFaceBytes);
            face[LF_FACESIZE - 1] = 0;
            const WCHAR* text = face;
            r = DrvDmaSetValue(setIds[k], devmode, settings, 6, kFaceBytes, &text);
        } else if (field.type == 8) {
            UINT64 v = bytes[field.offset];
            r = DrvDmaSetValue(setIds[k], devmode, settings, 8, 1, &v);
        } else {
            LONG weight = 0;
            std::memcpy(&weight, bytes + field.offset, sizeof weight);
            UINT64 v = DWORD(weight);
            r = DrvDmaSetValue(setIds[k], devmode, settings, 10, 4, &v);
        }
        if (r != kDmaOk) {
            Mem_Free(written);
            *count = n;
            return 0;
        }
        written[n++] = setIds[k];
    }
    *ids = written;
    *count = n;
    return 1;
}

int FontSetting_EnsureFace(CtlEvent* event, HWND dialog) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 0;
    const WORD faceId = kFontSets[1][0];
    const WCHAR* face = textSetting(faceId, devmode, settings);
    if (!face) return 0;
    const size_t length = std::char_traits<WCHAR>::length(face);
    OptionItemList* list = OptionListCache_Find(event, faceId);
    (void)dialog;
    for (INT32 k = 0; k < ItemList_GetCount(list); ++k) {
        const OptionItem* entry = ItemList_GetItem(list, k);
        if (entry && entry->text && std::char_traits<WCHAR>::length(entry->text) >= length &&
            std::char_traits<WCHAR>::compare(entry->text, face, length) == 0)
            return 1;
    }
    WORD* ids = nullptr;
    INT32 count = 0;
    const int result = FontSetting_WriteLogFont(event, &ids, &count, devmode, settings, 2);
    Mem_Free(ids);
    return result;
}
