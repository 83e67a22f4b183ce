// The About box names the printer and every version a support call asks for; its Details list
// gives the driver's files with their versions, sizes and times, so a mixed installation shows.

#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "ps_about.h"

#include <cstring>
#include <ctime>

#include <shellapi.h>
#include <wingdi.h>
#include <winuser.h>
#include <winspool.h>

#include "htmlhelp.h"
#include "ps_core.h"
#include "ps_driverfiles.h"
#include "ps_memory.h"
#include "ps_model.h"
#include "ps_treepage.h"
#include "ps_units.h"

namespace {

constexpr char kPsSource[] = "src\\ui\\oumabout";
constexpr char kUtilSource[] = "src\\ui\\oumutil";
constexpr int kAboutDialog = 10600, kDetailsDialog = 10700;
constexpr int kTitle = 10601, kVersion = 10602, kLogo = 10603, kSupport = 10604, kAboutAdobe = 10605, kDetails = 10606;
constexpr int kFileList = 10701, kFileLabel = 10702, kOk = 10000;
constexpr DWORD kStrSupportPage = 10, kStrSupportButton = 11, kStrMaker = 21603, kStrPlugin = 21604,
                kStrDriverVersion = 21605, kStrPlatform = 21607;
constexpr int kLogoBitmap = 12000;
constexpr DWORD kSheetFlagReadOnly = 0x20;
constexpr DWORD kDetailsBuffer = 8192;
constexpr DWORD kDetailsChars = 4096;

// What the About box keeps while it is open.
void drawMaskedInto(HDC target, const RECT& area, HMODULE module, int bitmapId);

struct AboutRecord {
    const TreeSession* session;
    HFONT titleFont;
    HFONT versionFont;
};

HFONT makeFont(HWND dialog, int points, LONG weight) {
    LOGFONTW font = {};
    HDC dc = GetDC(dialog);
    font.lfHeight = -MulDiv(points, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
    if (dc) ReleaseDC(dialog, dc);
    font.lfWeight = weight;
    wcscpy(font.lfFaceName, WTEXT("Arial"));
    return CreateFontIndirectW(&font);
}

bool loadText(DWORD id, WCHAR* out, int chars) {
    const HMODULE resources = GetModelModule();
    out[0] = 0;
    return resources && LoadStringW(resources, id, out, chars) > 0;
}

DWORD helpContextOf(int id) {
    switch (id) {
    case kSupport: return 10500;
    case kDetails: return 10501;
    case kAboutAdobe: return 10502;
    default: return 0;
    }
}

// The "ProductVersion" text of a file's first translation.
bool productVersionOf(const WCHAR* file, WCHAR* out, size_t chars) {
    DWORD handle = 0;
    const DWORD size = file ? GetFileVersionInfoSizeW(file, &handle) : 0;
    void* block = nullptr;
    if (!size || !MemAllocZero(&block, size)) return false;
    bool ok = false;
    void* value = nullptr;
    UINT length = 0;
    if (GetFileVersionInfoW(file, 0, size, block) &&
        VerQueryValueW(block, WTEXT("\\VarFileInfo\\Translation"), &value, &length) && value && length >= 4) {
        const auto* pair = static_cast<const WORD*>(value);
        WCHAR query[64] = {};
        swprintf_s(query, 64, WTEXT("\\StringFileInfo\\%04x%04x\\ProductVersion"), pair[0], pair[1]);
        WCHAR* text = nullptr;
        if (VerQueryValueW(block, query, reinterpret_cast<void**>(&text), &length) && text && length &&
            wcslen(text) < chars) {
            wcscpy(out, text);
            ok = true;
        }
    }
    MemFree(block);
    return ok;
}

// The driver's level-3 record, or null; the caller frees it.
DRIVER_INFO_3W* driverInfo(HANDLE printer) {
    DWORD needed = 0;
    if (!printer) return nullptr;
    (void)GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    void* block = nullptr;
    if (!needed || !MemAllocZero(&block, needed)) return nullptr;
    if (!GetPrinterDriverW(printer, nullptr, 3, static_cast<BYTE*>(block), needed, &needed)) {
        MemFree(block);
        return nullptr;
    }
    return static_cast<DRIVER_INFO_3W*>(block);
}

void fillVersionText(HWND dialog, const TreeSession* session) {
    WCHAR plugin[256], version[96], platformText[64], maker[256], driverFormat[256];
    if (!loadText(kStrPlugin, plugin, 256) || !GetVersionText(version, 90) || !loadText(kStrPlatform, platformText, 64) ||
        !loadText(kStrMaker, maker, 256) || !loadText(kStrDriverVersion, driverFormat, 256))
        return;
    if (GetDialogKind(dialog, nullptr, 0, session ? session->sheetFlags : 0) == 2) wcscat(version, WTEXT("."));
    DRIVER_INFO_3W* driver = driverInfo(session ? session->printer : nullptr);
    WCHAR product[128] = {};
    const bool found = driver && productVersionOf(driver->pConfigFile, product, 128);
    if (driver) MemFree(driver);
    if (!found) return;
    WCHAR driverText[400] = {};
    swprintf_s(driverText, 400, driverFormat, product);
    WCHAR text[1400] = {};
    swprintf_s(text, 1400, WTEXT("%s\n%s\n%s\n\n%s\n\n%s"), plugin, version, platformText, maker, driverText);
    SetDlgItemTextW(dialog, kVersion, text);
}

void aboutInit(HWND dialog, AboutRecord* record) {
    const TreeSession* session = record->session;
    WCHAR caption[128] = {};
    (void)loadText(kStrSupportButton, caption, 128);
    SetDlgItemTextW(dialog, kSupport, caption);
    EnableWindow(GetDlgItem(dialog, kSupport), !(session && (session->sheetFlags & kSheetFlagReadOnly)));
    EnableWindow(GetDlgItem(dialog, kAboutAdobe), FALSE);
    ShowWindow(GetDlgItem(dialog, kAboutAdobe), SW_HIDE);
    char nick[65] = {};
    DWORD size = sizeof nick;
    if (session && GetPpdShortNickName(session->printer, nick, &size)) {
        WCHAR title[65] = {};
        if (AnsiToWide(title, nick, 65, CP_ACP) > 0) SetDlgItemTextW(dialog, kTitle, title);
    }
    record->titleFont = makeFont(dialog, 18, FW_BOLD);
    record->versionFont = makeFont(dialog, 9, FW_NORMAL);
    if (record->titleFont) SendDlgItemMessageW(dialog, kTitle, WM_SETFONT, WPARAM(record->titleFont), TRUE);
    if (record->versionFont) SendDlgItemMessageW(dialog, kVersion, WM_SETFONT, WPARAM(record->versionFont), TRUE);
    fillVersionText(dialog, session);
}

void showHelpFor(HWND dialog, int id) {
    const DWORD context = helpContextOf(id);
    WCHAR file[MAX_PATH] = {};
    if (context && GetHelpFilePath(file, MAX_PATH)) (void)ShowHtmlHelp(dialog, file, HH_HELP_CONTEXT, context);
}

// One line per file: its version, name, size and time.
void appendFileLine(WCHAR* text, size_t chars, const WCHAR* name) {
    if (!name || !*name) return;
    WCHAR path[MAX_PATH] = {};
    if (!wcschr(name, WCHAR('\\'))) {
        if (!GetModuleDirectoryW(path, MAX_PATH) || wcslen(path) + wcslen(name) >= MAX_PATH) return;
        wcscat(path, name);
    } else {
        if (wcslen(name) >= MAX_PATH) return;
        wcscpy(path, name);
    }
    WCHAR version[64] = {};
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    void* block = nullptr;
    if (size && MemAllocZero(&block, size)) {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (GetFileVersionInfoW(path, 0, size, block) &&
            VerQueryValueW(block, WTEXT("\\"), reinterpret_cast<void**>(&fixed), &length) && fixed &&
            length >= sizeof(VS_FIXEDFILEINFO))
            swprintf_s(version, 64, WTEXT("%d.%d.%d.%d"), int(HIWORD(fixed->dwFileVersionMS)), int(LOWORD(fixed->dwFileVersionMS)),
                       int(HIWORD(fixed->dwFileVersionLS)), int(LOWORD(fixed->dwFileVersionLS)));
        MemFree(block);
    }
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    int bytes = 0;
    WCHAR when[64] = {};
    if (GetFileAttributesExW(path, GetFileExInfoStandard, &data)) {
        bytes = int(data.nFileSizeLow);
        const ULONGLONG ticks = (ULONGLONG(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
        // Ticks of 100 ns since 1601 to seconds since 1970.
        const time_t seconds = ticks > 116444736000000000ULL ? time_t((ticks - 116444736000000000ULL) / 10000000ULL) : 0;
        const WCHAR* stamp = _wctime(&seconds);
        if (stamp && wcslen(stamp) < 64) wcscpy(when, stamp);
    }
    WCHAR line[MAX_PATH + 160] = {};
    swprintf_s(line, MAX_PATH + 160, WTEXT("%s\t%s\t%d\t%s\n"), version, path, bytes, when);
    if (!wcschr(when, WCHAR('\n'))) wcscat(line, WTEXT("\n"));
    if (wcslen(text) + wcslen(line) < chars) wcscat(text, line);
}

void detailsInit(HWND dialog, const TreeSession* session) {
    HWND list = GetDlgItem(dialog, kFileList);
    const int stops[] = {50, 110, 140};
    (void)SendMessageW(list, LB_SETTABSTOPS, 3, LPARAM(stops));
    if (session && (session->sheetFlags & kSheetFlagReadOnly)) {
        EnableWindow(list, FALSE);
        EnableWindow(GetDlgItem(dialog, kFileLabel), FALSE);
    }
    void* block = nullptr;
    if (!MemAllocZero(&block, kDetailsBuffer)) {
        DebugPrintf(kPsLogError, kPsSource, __LINE__, nullptr, "Cannot allocate a memory. SIZE[%ld]", long(kDetailsBuffer));
        return;
    }
    auto* text = static_cast<WCHAR*>(block);
    DRIVER_INFO_3W* driver = driverInfo(session ? session->printer : nullptr);
    if (driver) {
        for (const WCHAR* name : {driver->pDataFile, driver->pDriverPath, driver->pConfigFile, driver->pHelpFile})
            appendFileLine(text, kDetailsChars, name);
        for (const WCHAR* name = driver->pDependentFiles; name && *name; name += wcslen(name) + 1)
            appendFileLine(text, kDetailsChars, name);
        MemFree(driver);
    }
    for (WCHAR* line = text; *line;) {
        WCHAR* end = wcschr(line, WCHAR('\n'));
        if (end) *end = 0;
        if (*line && SendMessageW(list, LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(line)) == LB_ERR)
            (void)SendMessageW(list, LB_ADDSTRING, 0, LPARAM(line));
        if (!end) break;
        line = end + 1;
    }
    MemFree(block);
}

INT_PTR CALLBACK DetailsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        detailsInit(dialog, reinterpret_cast<const TreeSession*>(lParam));
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kOk || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

constexpr WCHAR kRecordProperty[] = WTEXT("TzpsAboutRecord");

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* record = static_cast<AboutRecord*>(GetPropW(dialog, kRecordProperty));
    switch (message) {
    case WM_INITDIALOG: {
        void* block = nullptr;
        if (!MemAllocZero(&block, sizeof(AboutRecord))) return TRUE;
        record = static_cast<AboutRecord*>(block);
        record->session = reinterpret_cast<const TreeSession*>(lParam);
        (void)SetPropW(dialog, kRecordProperty, record);
        aboutInit(dialog, record);
        return TRUE;
    }
    case WM_DRAWITEM: {
        // The logo's control is drawn by the dialog, so the logo is there whenever the control
        // paints, not only after the dialog's own painting.
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != UINT(kLogo)) return FALSE;
        drawMaskedInto(item->hDC, item->rcItem, GetModelModule(), kLogoBitmap);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDCANCEL:
        case kOk: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        case kSupport: OpenSupportPage(); return TRUE;
        case kDetails:
            (void)DialogBoxParamW(GetModelModule(), MAKEINTRESOURCEW(kDetailsDialog), dialog, DetailsProc,
                                  LPARAM(record ? record->session : nullptr));
            return TRUE;
        default: return FALSE;
        }
    case WM_HELP: {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        if (info) showHelpFor(dialog, info->iCtrlId);
        return TRUE;
    }
    case WM_CONTEXTMENU:
        showHelpFor(dialog, GetDlgCtrlID(reinterpret_cast<HWND>(wParam)));
        return TRUE;
    case WM_DESTROY:
        if (record) {
            if (record->titleFont) DeleteObject(record->titleFont);
            if (record->versionFont) DeleteObject(record->versionFont);
            (void)RemovePropW(dialog, kRecordProperty);
            MemFree(record);
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

INT_PTR ShowAboutDialog(HWND parent, const TreeSession* session) {
    const HMODULE resources = GetModelModule();
    if (!resources) return -1;
    return DialogBoxParamW(resources, MAKEINTRESOURCEW(kAboutDialog), parent, AboutProc, LPARAM(session));
}

void OpenSupportPage() {
    WCHAR address[512] = {};
    if (loadText(kStrSupportPage, address, 512)) (void)ShellExecuteW(nullptr, WTEXT("open"), address, nullptr, nullptr, SW_SHOW);
}

namespace {

// The bitmap centred in `area` of `target`, its magenta ground showing the button face.
void drawMaskedInto(HDC target, const RECT& area, HMODULE module, int bitmapId) {
    HBITMAP picture = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    HBITMAP forMask = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(bitmapId), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    BITMAP info = {};
    if (picture && forMask && target && GetObjectW(picture, sizeof info, &info)) {
        const int w = area.right - area.left, h = area.bottom - area.top;
        const bool fits = info.bmWidth <= w && info.bmHeight <= h;
        DebugPrintf(kPsLogInfo, kUtilSource, __LINE__, nullptr, "OumuDrawMaskBitmap()\n getCenterOfBitmapRect() RC(bIsNormal)=[%d]",
                    fits ? 1 : 0);
        const int x = info.bmWidth < w ? (w - info.bmWidth) / 2 : 0;
        const int y = info.bmHeight < h ? (h - info.bmHeight) / 2 : 0;
        HDC memory = CreateCompatibleDC(target);
        HDC source = CreateCompatibleDC(target);
        HDC maskDc = CreateCompatibleDC(target);
        HBITMAP canvas = CreateCompatibleBitmap(target, w, h);
        HBITMAP mask = CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
        if (memory && source && maskDc && canvas && mask) {
            HGDIOBJ oldCanvas = SelectObject(memory, canvas);
            RECT all = {0, 0, w, h};
            FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
            HGDIOBJ oldSource = SelectObject(source, forMask);
            HGDIOBJ oldMask = SelectObject(maskDc, mask);
            // Magenta is the picture's ground: white in the mask, so the face shows through.
            (void)SetBkColor(source, RGB(255, 0, 255));
            BitBlt(maskDc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
            (void)SetBkColor(memory, RGB(255, 255, 255));
            (void)SetTextColor(memory, RGB(0, 0, 0));
            BitBlt(memory, x, y, info.bmWidth, info.bmHeight, maskDc, 0, 0, SRCAND);
            BitBlt(maskDc, 0, 0, info.bmWidth, info.bmHeight, nullptr, 0, 0, DSTINVERT);
            (void)SelectObject(source, picture);
            (void)SetBkColor(source, RGB(255, 255, 255));
            (void)SetTextColor(source, RGB(0, 0, 0));
            BitBlt(source, 0, 0, info.bmWidth, info.bmHeight, maskDc, 0, 0, SRCAND);
            BitBlt(memory, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCPAINT);
            BitBlt(target, area.left, area.top, w, h, memory, 0, 0, SRCCOPY);
            SelectObject(maskDc, oldMask);
            SelectObject(source, oldSource);
            SelectObject(memory, oldCanvas);
        }
        if (mask) DeleteObject(mask);
        if (canvas) DeleteObject(canvas);
        if (maskDc) DeleteDC(maskDc);
        if (source) DeleteDC(source);
        if (memory) DeleteDC(memory);
    }
    if (forMask) DeleteObject(forMask);
    if (picture) DeleteObject(picture);
}

}  // namespace

void DrawMaskedBitmap(HWND dialog, HMODULE module, int controlId, int bitmapId) {
    HWND control = GetDlgItem(dialog, controlId);
    RECT client = {};
    if (!control || !module || !GetClientRect(control, &client)) return;
    HDC target = GetDC(control);
    if (!target) return;
    drawMaskedInto(target, client, module, bitmapId);
    ReleaseDC(control, target);
}
