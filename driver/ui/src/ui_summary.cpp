// The settings summary, the fit-to-paper zoom, the resolution that follows the print mode, the
// owner-drawn entries' height and the pictures' static children.
#include "ui_summary.h"

#include <winuser.h>
#include <wingdi.h>
#include <commctrl.h>
#include <prsht.h>

#include "ctl_walk.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_paths.h"
#include "option_cache.h"
#include "option_list.h"
#include "paper_checks.h"
#include "paper_list.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_help.h"
#include "ui_input.h"
#include "ui_session.h"
#include "ui_settings.h"
#include "ui_text.h"
#include "ui_units.h"
#include "ui_window.h"
#include "wtext.h"

namespace {

constexpr UINT64 kOutputSameAsPaper = 267;
// Papers from this value on are forms of the printer's own list; 256 is the user-defined size.
constexpr WORD kFirstListForm = 512;
constexpr WORD kPaperRecord = 10;
constexpr WORD kLayoutTwoSideBySide = 258;
constexpr UINT kStrOutputJoin = 9242, kStrZoomFormat = 9243, kStrNoZoom = 9244;
constexpr int kJoinChars = 8, kZoomChars = 16, kSummaryChars = 256;
constexpr DWORD kCapResolutionFollows = 19;
constexpr int kEntryHeight = 15;
constexpr WORD kHostTooltip = 1;

bool readNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, LONG* value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &v) != 0) return false;
    *value = kind == 2 ? LONG(SHORT(WORD(v))) : LONG(DWORD(v));
    return true;
}

// The shown text of the setting's current entry, cut as a label is; null without one.
WCHAR* entryName(CtlEvent* event, WORD id, bool trim) {
    OptionItemList* list = OptionListCache_Find(event, id);
    UINT64 value = 0;
    if (!list || !CtlEvent_GetValueById(event, id, &value)) return nullptr;
    const INT32 at = ItemList_FindValue(list, &value, list->valueType);
    const WCHAR* text = at >= 0 ? ItemList_GetItemText(list, at) : nullptr;
    WCHAR* copy = text ? Mem_DupText(text) : nullptr;
    if (copy && trim) (void)Str_TrimLabel(copy, 1);
    return copy;
}

void append(WCHAR* text, const WCHAR* more) { (void)Str_AppendBounded(text, more, WORD(kSummaryChars)); }

}  // namespace

int Zoom_Ratio(LONG sourceWidth, LONG sourceHeight, LONG targetWidth, LONG targetHeight, LONG* percent) {
    if (!percent || sourceWidth <= 0 || sourceHeight <= 0) return 0;
    auto ratio = [](LONG target, LONG source) { return LONG((1000LL * target / source + 5) / 10); };
    const LONG w = ratio(targetWidth, sourceWidth), h = ratio(targetHeight, sourceHeight);
    *percent = w < h ? w : h;
    return 1;
}

int Zoom_TargetSize(const PaperGeometry* target, const ZoomTarget* how, LONG* width, LONG* height) {
    if (!target || !how || !width || !height) return 0;
    LONG w = how->physical ? target->size[0] : target->printable[0];
    LONG h = how->physical ? target->size[1] : target->printable[1];
    const LONG left = how->physical ? 0 : target->left, right = how->physical ? 0 : target->right;
    const LONG top = how->physical ? 0 : target->top, bottom = how->physical ? 0 : target->bottom;
    const LONG binding = how->bindingMargin;
    if (how->binding && how->bindingEdge) {
        switch (how->bindingEdge) {
            case 1:
            case 3:
                if (left < binding) w = target->size[0] - right - binding;
                break;
            case 2:
            case 7:
                if (right < binding) w = target->size[0] - left - binding;
                break;
            case 4:
            case 8:
                if (bottom < binding) h = target->size[1] - top - binding;
                break;
            case 5:
            case 6:
                if (top < binding) h = target->size[1] - bottom - binding;
                break;
            default: break;
        }
    }
    if (how->pagesPerSheet) {
        if (how->layout == kLayoutTwoSideBySide) {
            const LONG oldWidth = w;
            w = h;
            h = 2 * oldWidth;
        } else {
            w *= LONG(HIBYTE(how->layout));
            h *= LONG(LOBYTE(how->layout));
        }
    }
    *width = w;
    *height = h;
    return 1;
}

int Paper_GetGeometry(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* settings, WORD paper, WORD,
                      PaperGeometry* geometry) {
    if (!geometry || !description) return 0;
    if (paper >= kFirstListForm && PaperList_Has(description)) {
        INT32 size[2] = {}, printable[2] = {}, a[2] = {}, b[2] = {};
        if (PaperList_GetEntry(description, paper, size, printable, a, b) != 1) return 0;
        *geometry = PaperGeometry{{size[0], size[1]}, {printable[0], printable[1]}, a[0], a[1], b[0], b[1]};
        return 1;
    }
    // Size and printable size as the common library judges papers: a custom size from the
    // device mode, its printable part within what its record allows.
    const SettingContext ctx{description, devmode, settings};
    WORD width = 0, height = 0, printableWidth = 0, printableHeight = 0;
    if (!SettingCtx_GetSize(&ctx, paper, &width, &height) ||
        Paper_GetPrintableDims(&ctx, paper, &printableWidth, &printableHeight) != 0)
        return 0;
    DddPair leftBottom{}, rightTop{};
    DddValue* record = nullptr;
    if (Ddd_GetRecord(0, description->main, description->secondary, kPaperRecord, paper, 0, &record) == 0) {
        (void)DddValue_GetType10Lists(record, &leftBottom, &rightTop);
        (void)DddValue_Free(&record, -1);
    }
    *geometry = PaperGeometry{{width, height}, {printableWidth, printableHeight}, leftBottom.a, leftBottom.b,
                              rightTop.a, rightTop.b};
    return 1;
}

int Zoom_FitPaper(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* settings, WORD sourcePaper,
                  WORD targetPaper, WORD valueType, LONG* percent) {
    PaperGeometry source{}, target{};
    LONG sizeKind = 0, bindingOn = 0, edge = 0, margin = 0, layoutOn = 0, layout = 0;
    if (!percent || !Paper_GetGeometry(description, devmode, settings, sourcePaper, valueType, &source) ||
        !Paper_GetGeometry(description, devmode, settings, targetPaper, valueType, &target) ||
        !readNumber(devmode, settings, kFidZeroMargins, &sizeKind))
        return 0;
    (void)readNumber(devmode, settings, kFidBindingOn, &bindingOn);
    (void)readNumber(devmode, settings, kFidBindingEdge, &edge);
    (void)readNumber(devmode, settings, kFidBindingMargin, &margin);
    (void)readNumber(devmode, settings, kFidLayoutKind, &layoutOn);
    (void)readNumber(devmode, settings, kFidPosterTiles, &layout);
    const ZoomTarget how{sizeKind == 1, bindingOn != 0, WORD(edge), margin, layoutOn == 1, WORD(layout)};
    const LONG sourceWidth = how.physical ? source.size[0] : source.printable[0];
    const LONG sourceHeight = how.physical ? source.size[1] : source.printable[1];
    LONG width = 0, height = 0;
    return Zoom_TargetSize(&target, &how, &width, &height) && Zoom_Ratio(sourceWidth, sourceHeight, width, height, percent);
}

int Zoom_Compute(CtlEvent* event, LONG* percent) {
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!percent || !CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 0;
    LONG byHand = 0, paper = 0, output = 0;
    if (readNumber(devmode, settings, kFidZoomOn, &byHand) && byHand)
        return readNumber(devmode, settings, kFidZoom, percent) ? 1 : 0;
    WORD paperType = 0;
    INT32 paperSize = 0;
    UINT64 paperValue = 0;
    if (DrvDmaGetValue(kFidPaperSize, devmode, settings, &paperType, &paperSize, &paperValue) != 0 ||
        !readNumber(devmode, settings, kFidPaperSize, &paper) ||
        !readNumber(devmode, settings, kFidOutputPaper, &output))
        return 0;
    if (UINT64(output) == kOutputSameAsPaper) output = paper;
    return Zoom_FitPaper(event->description, devmode, settings, WORD(paper), WORD(output), paperType, percent);
}

int Summary_BuildText(CtlEvent* event, WCHAR** text) {
    if (!text) return 0;
    *text = nullptr;
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 0;
    auto* summary = static_cast<WCHAR*>(Mem_Alloc(kSummaryChars * sizeof(WCHAR)));
    if (!summary) return 0;
    const bool noPaperList = !PaperList_Has(event->description);
    bool ok = true;
    WCHAR* paper = entryName(event, kFidPaperSize, noPaperList);
    ok = paper != nullptr;
    if (ok) append(summary, paper);
    Mem_Free(paper);
    LONG output = 0, zoomOn = 0, layoutOn = 0;
    ok = ok && readNumber(devmode, settings, kFidOutputPaper, &output);
    if (ok && UINT64(output) != kOutputSameAsPaper) {
        WCHAR join[kJoinChars] = {};
        WCHAR* name = entryName(event, kFidOutputPaper, true);
        ok = name && LoadStringW(ResModule_Get(), kStrOutputJoin, join, kJoinChars) > 0;
        if (ok) {
            append(summary, join);
            append(summary, name);
        }
        Mem_Free(name);
    }
    ok = ok && readNumber(devmode, settings, kFidPagesPerSheet, &zoomOn) &&
         readNumber(devmode, settings, kFidLayoutKind, &layoutOn);
    if (ok && zoomOn == 1 && layoutOn != 2) {
        LONG percent = 0;
        WCHAR* zoom = nullptr;
        ok = Zoom_Compute(event, &percent) && Res_FormatString(nullptr, &zoom, kZoomChars, kStrZoomFormat, int(percent));
        if (ok) append(summary, zoom);
        Mem_Free(zoom);
    } else if (ok) {
        WCHAR none[kSummaryChars] = {};
        ok = LoadStringW(ResModule_Get(), kStrNoZoom, none, kSummaryChars) > 0;
        if (ok) append(summary, none);
    }
    if (!ok) {
        Mem_Free(summary);
        return 0;
    }
    *text = summary;
    return 1;
}

int SummaryText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra) {
    const int result = event && event->kindHandler ? event->kindHandler(event, message, wParam, lParam, item, extra) : 0;
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* sheet = Dlg_GetSheetState(dialog);
    if (!sheet || !item) return result;
    HWND control = GetDlgItem(dialog, item->controlId);
    if (Ddd_IsKind3or4(event->description)) {
        if (message == WM_INITDIALOG && control) (void)ShowWindow(control, SW_HIDE);
        return result;
    }
    HWND tooltip = SheetState_GetTooltip(sheet, kHostTooltip);
    const UINT_PTR tool = UINT_PTR(control);
    if (message == WM_INITDIALOG) {
        (void)SheetState_SetUserText(sheet, WTEXT(""));
        if (tooltip && control) (void)Tooltip_AddTool(dialog, tooltip, tool, TTF_SUBCLASS, WTEXT(""));
        return result;
    }
    const bool shows = message == kMsgRefresh ||
                       (message == WM_NOTIFY && lParam && reinterpret_cast<const NMHDR*>(lParam)->code == UINT(PSN_SETACTIVE));
    WCHAR* summary = nullptr;
    if (!shows || !control || !Summary_BuildText(event, &summary)) return result;
    (void)SetWindowTextW(control, summary);
    if (tooltip) {
        RECT place{};
        if (GetWindowRect(control, &place) && MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2))
            Tooltip_SetRect(dialog, tooltip, tool, TTF_SUBCLASS, &place);
        (void)SheetState_SetUserText(sheet, summary);
        Tooltip_UpdateText(dialog, tooltip, tool, TTF_SUBCLASS, summary);
    }
    Mem_Free(summary);
    return result;
}

int Resolution_FollowSetting(CtlEvent* event, WORD id) {
    SheetState* sheet = Dlg_GetSheetState(CtlEvent_GetDialog(event));
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!sheet || !SheetState_TestCapability(sheet, CapBit(kCapResolutionFollows))) return 1;
    if (!CtlEvent_GetDevmodePair(event, &devmode, &settings)) return 0;
    LONG value = 0;
    int dpi = 0;
    if (id == kFidPrintMode) {
        if (!readNumber(devmode, settings, kFidFixedResolution, &value)) return 0;
        if (value == 0) dpi = 300;
    } else if (id == kFidFixedResolution) {
        if (!readNumber(devmode, settings, kFidPrintMode, &value)) return 0;
        if (value == 257 || value == 776 || value == 1288) dpi = 600;
        else if (value == 264) dpi = 300;
    }
    if (!dpi) return 1;
    return Devmode_SetResolution(devmode, settings, dpi) ? 1 : 0;
}

int Font_GetDialogHeight(HWND dialog, INT32) {
    HDC dc = GetDC(dialog);
    const bool own = dc != nullptr;
    // A window without a device context of its own is measured on the screen's.
    if (!dc) dc = GetDC(nullptr);
    const int height = dc ? Dpi_Scale(dc, kEntryHeight, LOGPIXELSY) : kEntryHeight;
    if (dc) (void)ReleaseDC(own ? dialog : nullptr, dc);
    return height;
}

int Static_CreateAtPlaceholder(HWND parent, INT32 controlId, INT32 placeholderId, POINT position, SIZE size,
                               DWORD exStyle) {
    if (!parent) return 0;
    if (HWND placeholder = GetDlgItem(parent, placeholderId)) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(placeholder, &placement)) return 0;
        const RECT& r = placement.rcNormalPosition;
        position = POINT{r.left, r.top};
        size = SIZE{r.right - r.left, r.bottom - r.top};
    }
    HWND picture = Win_CreateWindowEx(exStyle, WTEXT("STATIC"), WTEXT(""),
                                      WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZEIMAGE, position.x,
                                      position.y, size.cx, size.cy, parent, reinterpret_cast<HMENU>(INT_PTR(controlId)),
                                      ResModule_Get(), nullptr);
    if (!picture) return 0;
    (void)ShowWindow(picture, SW_SHOW);
    (void)SetWindowPos(picture, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    (void)UpdateWindow(picture);
    return 1;
}
