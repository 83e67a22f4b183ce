// The scan dialog. Its pages and the preview edit the one settings record the dialog is given;
// the dialog itself keeps only the pages' windows and the help system's cookie.
#include "scan_dialog.h"

#include <commctrl.h>
#include <htmlhelp.h>
#include <wingdi.h>
#include <winuser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "about_box.h"
#include "dialog_bitmaps.h"
#include "dialog_helpers.h"
#include "display_helpers.h"
#include "device_link.h"
#include "image_path.h"
#include "localisation.h"
#include "memory_transfer.h"
#include "preview_control.h"
#include "registry_settings.h"
#include "scan_bands.h"
#include "scan_pages.h"
#include "tone_curves.h"
#include "transfer_ready.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

constexpr int kPageCount = 3;
constexpr int kPageTemplates[kPageCount] = {IDD_PAGE_BASIC, IDD_PAGE_QUALITY, IDD_PAGE_OPTIONS};
constexpr UINT kPageTitles[kPageCount] = {IDS_PAGE_BASIC, IDS_PAGE_QUALITY, IDS_PAGE_OPTIONS};
constexpr UINT kUnitNames[] = {IDS_UNIT_INCHES, IDS_UNIT_CENTIMETRES, IDS_UNIT_MILLIMETRES,
                               IDS_UNIT_PIXELS, IDS_UNIT_PICAS,       IDS_UNIT_POINTS};
constexpr UINT kUnitShortNames[] = {IDS_UNIT_SHORT_INCHES, IDS_UNIT_SHORT_CENTIMETRES, IDS_UNIT_SHORT_MILLIMETRES,
                                    IDS_UNIT_SHORT_PIXELS, IDS_UNIT_SHORT_PICAS,       IDS_UNIT_SHORT_POINTS};
constexpr ControlText kDialogTexts[] = {
    {IDC_SCAN_ABOUT, IDS_SCAN_ABOUT}, {IDC_SCAN_PREVIEW, IDS_SCAN_PREVIEW}, {IDC_SCAN_SCAN, IDS_SCAN_SCAN},
    {IDC_SCAN_CLOSE, IDS_SCAN_CLOSE}, {IDC_SCAN_W_LABEL, IDS_SCAN_W},       {IDC_SCAN_H_LABEL, IDS_SCAN_H},
    {IDC_SCAN_SIZE_LABEL, IDS_SCAN_SIZE}, {IDC_SCAN_HELP, IDS_SCAN_HELP},       {IDC_SCAN_UNITS_LABEL, IDS_SCAN_UNITS},
};
constexpr SHORT kMaxZoom = 800, kMinZoom = 100;
// Transfers from these sizes on are refused before they start.
constexpr DWORD kMaxSide = 30000;
constexpr uint64_t kMaxPixels = 217999999;
constexpr double kMegabyte = 1048576, kKilobyte = 1024;
constexpr LONG kPreviewResolution = 50;

// What the dialog keeps beside the settings.
struct DialogState {
    ScanSettings* settings = nullptr;
    HWND pages[kPageCount] = {};
    DWORD helpCookie = 0;
};
DialogState g_dialog;

std::string localized(UINT id) {
    char text[512] = {};
    LoadLocalizedString(Session().instance, id, text, sizeof text);
    return text;
}

constexpr DLGPROC kPageProcs[kPageCount] = {BasicPageProc, QualityPageProc, OptionsPageProc};

HWND currentPage(HWND dialog) {
    const LRESULT i = SendDlgItemMessageW(dialog, IDC_SCAN_TABS, TCM_GETCURSEL, 0, 0);
    return i >= 0 && i < kPageCount ? g_dialog.pages[i] : nullptr;
}

bool pageValid(HWND dialog) {
    HWND page = currentPage(dialog);
    if (!page) return true;
    SendMessageW(page, SCM_VALIDATE, 0, 0);
    return GetWindowLongPtrW(page, DWLP_MSGRESULT) != 0;
}

void setZoomTools(HWND dialog, const ScanSettings& s) {
    EnableWindow(GetDlgItem(dialog, IDC_TOOL_ZOOM_IN), s.previewZoom < kMaxZoom);
    EnableWindow(GetDlgItem(dialog, IDC_TOOL_ZOOM_OUT), s.previewZoom > kMinZoom);
}

void repaintTools(HWND dialog) {
    for (int id : {IDC_TOOL_SELECT, IDC_TOOL_ZOOM_IN, IDC_TOOL_ZOOM_OUT}) InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
}

void updateSize(HWND dialog, const ScanSettings& s) {
    const LONG width = s.scanArea.right - s.scanArea.left, height = s.scanArea.bottom - s.scanArea.top;
    SetControlText(GetDlgItem(dialog, IDC_SCAN_W), LengthText(width, s.units, s.resolutionX).c_str());
    SetControlText(GetDlgItem(dialog, IDC_SCAN_H), LengthText(height, s.units, s.resolutionX).c_str());
    SetControlText(GetDlgItem(dialog, IDC_SCAN_SIZE), SizeText(s, s.scalePercent).c_str());
}

int toolBitmap(int id, const ScanSettings& s) {
    switch (id) {
    case IDC_TOOL_SELECT: return s.previewTool == 0 ? IDB_SELECT_ON : IDB_SELECT;
    case IDC_TOOL_ZOOM_IN: return s.previewZoom >= kMaxZoom ? IDB_ZOOM_IN_OFF : s.previewTool == 1 ? IDB_ZOOM_IN_ON : IDB_ZOOM_IN;
    default: return s.previewZoom <= kMinZoom ? IDB_ZOOM_OUT_OFF : s.previewTool == 2 ? IDB_ZOOM_OUT_ON : IDB_ZOOM_OUT;
    }
}

void drawTool(const DRAWITEMSTRUCT& item, const ScanSettings& s) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    constexpr int kFace = 16;  // the tool bitmaps' size
    const int x = item.rcItem.left + (item.rcItem.right - item.rcItem.left - kFace) / 2;
    const int y = item.rcItem.top + (item.rcItem.bottom - item.rcItem.top - kFace) / 2;
    (void)DrawBitmap(item.hDC, x, y, Session().instance, toolBitmap(int(item.CtlID), s));  // a missing face leaves the button plain
}

void openHelp(HWND dialog) {
    const LRESULT tab = SendDlgItemMessageW(dialog, IDC_SCAN_TABS, TCM_GETCURSEL, 0, 0);
    const std::string path = HelpFilePath(Session().instance);
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    (void)HtmlHelpW(dialog, wide, HH_HELP_CONTEXT, DWORD_PTR((tab + 1) * 1000));  // no window to keep
}

// The preview scan at 50 dpi of the preview area into one white, top-down block that the preview
// control owns from its first band on.
void preview(ScanSettings& s) {
    SourceSession& session = Session();
    HWND control = s.previewWindow;
    if (!control) return;
    SendMessageW(control, SCM_PREVIEW_AREA, 0, reinterpret_cast<LPARAM>(&s.previewArea));
    SendMessageW(control, SCM_PREVIEW_DISCARD, 0, 0);
    ScanSettings low{};
    InitialiseScanSettings(low);
    low.scanArea = s.previewArea;
    low.resolutionX = low.resolutionY = kPreviewResolution;
    for (LevelSet& l : low.levels) l.gamma = 100;
    low.scanSource = s.scanSource;
    if (!ApplyDialogSettings(low, session.settings)) return;
    const DWORD width = session.settings.widthPixels, lines = session.settings.lengthLines;
    const DWORD stride = AlignedLineBytes(width, 24), size = stride * lines;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size + sizeof(BITMAPINFOHEADER));
    auto* header = block ? static_cast<BITMAPINFOHEADER*>(GlobalLock(block)) : nullptr;
    if (!header) {
        if (block) GlobalFree(block);
        return;
    }
    *header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), LONG(width), -LONG(lines), 1, 24, BI_RGB, size, 0, 0, 0, 0};
    std::memset(header + 1, 0xFF, size);
    GlobalUnlock(block);
    session.previewRunning = true;
    SendMessageW(control, SCM_PREVIEW_BEGIN, 0, 0);
    const DWORD perRead = std::max<DWORD>(1, ConfiguredReadBufferSize() / std::max<DWORD>(1, stride)) * stride;
    DWORD received = 0;
    bool complete = false, owned = false;
    while (received < lines) {
        BYTE* bits = reinterpret_cast<BYTE*>(static_cast<BITMAPINFOHEADER*>(GlobalLock(block)) + 1);
        DWORD rowBytes = 0, rows = 0;
        const int got = PreviewStrip(session, bits + size_t(received) * stride, std::min(perRead, (lines - received) * stride),
                                     rowBytes, rows);
        const bool strip = (got == kBandMore || got == kBandLast) && rowBytes == stride;
        if (strip) SwapRedBlue(bits + size_t(received) * stride, rows, width, stride, 1);
        GlobalUnlock(block);
        if (!strip) break;
        received += rows;
        PreviewBand band{block, s.previewArea.left, s.previewArea.top, s.previewArea.right, s.previewArea.bottom,
                         size + DWORD(sizeof(BITMAPINFOHEADER)), received};
        SendMessageW(control, SCM_PREVIEW_BAND, 0, reinterpret_cast<LPARAM>(&band));
        owned = true;
        if (got == kBandLast) {
            complete = true;
            break;
        }
    }
    session.previewRunning = false;
    SendMessageW(control, SCM_PREVIEW_END, 0, 0);
    EndAcquire(!complete);
    CloseDevice();
    if (!owned) GlobalFree(block);
    if (!complete) return;
    if (FillHistograms(block, received, s)) s.histogramValid = 1;
    if (g_dialog.pages[1]) SendMessageW(g_dialog.pages[1], SCM_REFRESH, 0, 0);
}

void scan(HWND dialog, ScanSettings& s) {
    SourceSession& session = Session();
    session.previewScan = false;
    if (ImageTooLarge(s, session.settings)) {
        ShowWarning(dialog, IDS_IMAGE_TOO_LARGE);
        return;
    }
    if (!pageValid(dialog)) return;
    HGLOBAL cut = s.previewWindow ? reinterpret_cast<HGLOBAL>(SendMessageW(s.previewWindow, SCM_PREVIEW_CROP_RAW, 0, 0)) : nullptr;
    PostXferReady(session, &s, cut, true);
    if (cut) GlobalFree(cut);
}

BOOL initDialog(HWND dialog, ScanSettings* s) {
    g_dialog = DialogState{};
    g_dialog.settings = s;
    SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(s));
    constexpr WPARAM kBigIcon = 1;  // ICON_BIG
    SendMessageW(dialog, WM_SETICON, kBigIcon, reinterpret_cast<LPARAM>(LoadIconW(Session().instance, MAKEINTRESOURCEW(IDI_SCAN))));
    HWND units = GetDlgItem(dialog, IDC_SCAN_UNITS);
    for (int unit = 0; unit < int(sizeof kUnitNames / sizeof kUnitNames[0]); ++unit) {
        WCHAR name[64] = {};
        MultiByteToWideChar(CP_ACP, 0, localized(kUnitNames[unit]).c_str(), -1, name, 64);
        const LRESULT item = SendMessageW(units, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        SendMessageW(units, CB_SETITEMDATA, WPARAM(item), unit);
        if (unit == s->units) SendMessageW(units, CB_SETCURSEL, WPARAM(item), 0);
    }
    HWND tabs = GetDlgItem(dialog, IDC_SCAN_TABS);
    for (int i = 0; i < kPageCount; ++i) {
        g_dialog.pages[i] = CreateDialogParamW(Session().instance, MAKEINTRESOURCEW(kPageTemplates[i]), dialog, kPageProcs[i],
                                               reinterpret_cast<LPARAM>(s));
        if (!g_dialog.pages[i]) return FALSE;
        WCHAR title[128] = {};
        MultiByteToWideChar(CP_ACP, 0, localized(kPageTitles[i]).c_str(), -1, title, 128);
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = title;
        item.lParam = reinterpret_cast<LPARAM>(g_dialog.pages[i]);
        SendMessageW(tabs, TCM_INSERTITEMW, WPARAM(i), reinterpret_cast<LPARAM>(&item));
    }
    RECT area{};
    GetClientRect(tabs, &area);
    SendMessageW(tabs, TCM_SETITEMSIZE, 0, MAKELPARAM((area.right - area.left) / 3, std::atoi(localized(IDS_TAB_HEIGHT).c_str())));
    SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
    MapWindowPoints(tabs, dialog, reinterpret_cast<POINT*>(&area), 2);
    s->pageRect = area;
    (void)CreatePreviewControl(dialog, *s);  // without it the dialog still scans the whole frame
    setZoomTools(dialog, *s);
    if (HWND page = currentPage(dialog)) ShowWindow(page, SW_SHOWNA);
    SetFocus(tabs);
    (void)HtmlHelpW(nullptr, nullptr, HH_INITIALIZE, reinterpret_cast<DWORD_PTR>(&g_dialog.helpCookie));
    return FALSE;  // the focus is set
}

void destroyDialog() {
    if (g_dialog.settings) ClosePreviewControl(*g_dialog.settings);
    (void)HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);
    (void)HtmlHelpW(nullptr, nullptr, HH_UNINITIALIZE, g_dialog.helpCookie);
    for (HWND& page : g_dialog.pages) {
        if (page) DestroyWindow(page);
        page = nullptr;
    }
    g_dialog = DialogState{};
}

INT_PTR CALLBACK scanDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* s = reinterpret_cast<ScanSettings*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (msg == WM_INITDIALOG) return initDialog(dialog, reinterpret_cast<ScanSettings*>(lParam));
    if (!s) return FALSE;
    switch (msg) {
    case WM_NOTIFY: {
        const auto* n = reinterpret_cast<const NMHDR*>(lParam);
        if (n->idFrom != IDC_SCAN_TABS) return FALSE;
        if (n->code == TCN_SELCHANGING) {
            if (HWND page = currentPage(dialog)) ShowWindow(page, SW_HIDE);
        } else if (n->code == TCN_SELCHANGE) {
            if (HWND page = currentPage(dialog)) ShowWindow(page, SW_SHOWNA);
            SetFocus(GetDlgItem(dialog, IDC_SCAN_TABS));
        }
        return FALSE;
    }
    case WM_ENABLE:
        if (HWND page = currentPage(dialog)) EnableWindow(page, BOOL(wParam));
        return FALSE;
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (wParam != IDC_TOOL_SELECT && wParam != IDC_TOOL_ZOOM_IN && wParam != IDC_TOOL_ZOOM_OUT) return FALSE;
        drawTool(*item, *s);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SCAN_PREVIEW:
            Session().previewScan = true;
            if (pageValid(dialog)) preview(*s);
            return TRUE;
        case IDC_SCAN_SCAN: scan(dialog, *s); return TRUE;
        case IDC_SCAN_ABOUT: ShowAbout(dialog); return TRUE;
        case IDC_SCAN_HELP: openHelp(dialog); return TRUE;
        case IDC_TOOL_SELECT:
        case IDC_TOOL_ZOOM_IN:
        case IDC_TOOL_ZOOM_OUT:
            s->previewTool = SHORT(LOWORD(wParam) - IDC_TOOL_SELECT);
            repaintTools(dialog);
            return TRUE;
        case IDC_SCAN_UNITS:
            if (HIWORD(wParam) != CBN_SELENDOK) return FALSE;
            {
                HWND units = GetDlgItem(dialog, IDC_SCAN_UNITS);
                const LRESULT item = SendMessageW(units, CB_GETCURSEL, 0, 0);
                if (item >= 0) s->units = SHORT(SendMessageW(units, CB_GETITEMDATA, WPARAM(item), 0));
            }
            if (s->previewWindow) SendMessageW(s->previewWindow, SCM_PREVIEW_REDRAW, 0, 0);
            updateSize(dialog, *s);
            return TRUE;
        case IDC_SCAN_CLOSE: PostMessageW(dialog, WM_CLOSE, 0, 0); return TRUE;
        default: return FALSE;
        }
    case WM_CLOSE: PostCloseDsRequest(Session()); return TRUE;
    case SCM_UPDATE_SIZE: updateSize(dialog, *s); return TRUE;
    case SCM_GET_SIZE_TEXT: {
        const std::string text = SizeText(*s, LOWORD(wParam) ? SHORT(LOWORD(wParam)) : s->scalePercent);
        if (!lParam) return FALSE;
        std::strcpy(reinterpret_cast<char*>(lParam), text.c_str());
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, lParam);
        return TRUE;
    }
    case SCM_REFRESH:
        setZoomTools(dialog, *s);
        updateSize(dialog, *s);
        repaintTools(dialog);
        return TRUE;
    case SCM_ANIMATION_PAUSE:
    case SCM_ANIMATION_RESUME:
        if (s->previewWindow) SendMessageW(s->previewWindow, msg, wParam, lParam);
        return TRUE;
    case WM_DESTROY: destroyDialog(); return FALSE;
    default: return FALSE;
    }
}

}  // namespace

ScanSettings& DialogSettings() {
    static ScanSettings settings{};
    return settings;
}

int ScanTemplateFor(int charset) { return charset == SHIFTJIS_CHARSET ? IDD_SCAN_SJIS : IDD_SCAN; }

std::string LengthText(LONG length, int unit, LONG resolution) {
    if (unit < kUnitInches || unit > kUnitPoints) unit = kUnitInches;
    const double value = BedToUnits(length, unit, resolution);
    const std::string number = unit == kUnitPixels ? std::to_string(LONG(value)) : FormatDouble(value, 2);
    return number + localized(kUnitShortNames[unit]);
}

std::string SizeText(const ScanSettings& s, SHORT scalePercent) {
    int bits = 0;
    switch (s.imageType) {
    case 0: case 3: bits = 1; break;
    case 4: case 8: case 9: case 10: case 11: bits = 24; break;
    case 5: case 6: case 12: case 13: case 14: case 15: bits = 8; break;
    case 7: bits = 48; break;
    default: return {};
    }
    const double r = s.resolutionX * scalePercent * 0.01;
    double width = s.scanArea.right - s.scanArea.left, height = s.scanArea.bottom - s.scanArea.top;
    if (s.rotation == 1 || s.rotation == 2) std::swap(width, height);
    const double pixels = r * width / kBedUnitsPerInch;
    const double rowBytes = std::floor((pixels * bits + 31) / 32) * 4;
    const double size = rowBytes * r * height / kBedUnitsPerInch;
    const bool megabytes = size >= kMegabyte;
    char text[64] = {};
    std::snprintf(text, sizeof text, localized(megabytes ? IDS_SIZE_MB : IDS_SIZE_KB).c_str(),
                  FormatDouble(size / (megabytes ? kMegabyte : kKilobyte), 1).c_str());
    return text;
}

bool ImageTooLarge(const ScanSettings& s, const TransferSettings& negotiated) {
    TransferSettings t = negotiated;
    if (!ApplyDialogSettings(s, t)) return false;  // an unknown type is refused by the transfer itself
    return t.widthPixels >= kMaxSide || t.lengthLines >= kMaxSide || uint64_t(t.widthPixels) * t.lengthLines > kMaxPixels;
}

std::string HelpFilePath(HMODULE module) {
    char own[MAX_PATH] = {};
    if (!GetModuleFileNameA(module, own, MAX_PATH)) return {};
    std::string path = own;
    const size_t slash = path.find_last_of('\\');
    const std::string folder = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "LOCALE\\";
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (const size_t dot = base.find_last_of('.'); dot != std::string::npos) base.resize(dot);
    std::string help = folder + base + GetLanguageCode() + ".chm";
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(help.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        help = folder + found.cFileName;
        FindClose(search);
    }
    HANDLE file = CreateFileA(help.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return folder + base + "ENU.chm";
    CloseHandle(file);
    return help;
}

HWND CreateScanDialog(SourceSession& session, HWND owner) {
    ScanSettings& s = DialogSettings();
    if (!LoadDefaultScanMode(s)) InitialiseScanSettings(s);
    ApplyNegotiatedSettings(s, session.settings);
    HDC dc = GetDC(owner);
    const int charset = dc ? GetTextCharset(dc) : ANSI_CHARSET;
    if (dc) ReleaseDC(owner, dc);
    HWND dialog = CreateDialogParamW(session.instance, MAKEINTRESOURCEW(ScanTemplateFor(charset)), owner, scanDialogProc,
                                     reinterpret_cast<LPARAM>(&s));
    if (!dialog) return nullptr;
    SetControlText(dialog, localized(IDS_SCAN_TITLE).c_str());
    SetLabels(dialog, kDialogTexts);
    updateSize(dialog, s);
    ShowWindow(dialog, SW_SHOW);
    session.scanDialog = dialog;
    return dialog;
}

void DestroyScanDialog(SourceSession& session) {
    if (session.scanDialog) DestroyWindow(session.scanDialog);
    session.scanDialog = nullptr;
    ReleasePreviewClass();
}

void PauseScanAnimation(SourceSession& session, bool pause) {
    if (session.scanDialog) SendMessageW(session.scanDialog, pause ? SCM_ANIMATION_PAUSE : SCM_ANIMATION_RESUME, pause ? 1 : 0, 0);
}

}  // namespace twainsource
