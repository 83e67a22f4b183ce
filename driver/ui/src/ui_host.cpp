// The host kind of a sheet's window, by its title.
#include "ui_host.h"

#include <winreg.h>
#include <winuser.h>

#include <cstring>

#include "drv_platform.h"
#include "drvservices.h"
#include "module_paths.h"
#include "wtext.h"

namespace {

constexpr UINT kStrDriverMark = 751, kStrPrintUiTitle = 15380;
constexpr int kTitleChars = 261;

// The printing-preferences titles of the system's languages, in the order they are tried.
constexpr const WCHAR* kPreferencesTitles[] = {
    WTEXT("印刷設定"),
    WTEXT("Printing Preferences"),
    WTEXT("打印首选项"),
    WTEXT("列印喜好設定"),
    WTEXT("인쇄 기본 설정"),
    WTEXT("Voorkeursinstellingen"),
    WTEXT("Options d'impression"),
    WTEXT("Druckeinstellungen"),
    WTEXT("Preferenze stampa"),
    WTEXT("Preferências de impressão"),
    WTEXT("Preferencias de impresión"),
    WTEXT("utskriftsinställningar"),
    WTEXT("Utskriftsinnstillinger"),
    WTEXT("Udskriftsindstillinger"),
    WTEXT("Tulostusmääritykset"),
    WTEXT("Настройка печати"),
    WTEXT("Preferencje drukowania"),
    WTEXT("nyomtatási beállításai"),
    WTEXT("Preferinţe imprimare"),
    WTEXT("Předvolby tisku"),
    WTEXT("Προτιμήσεις εκτύπωσης"),
    WTEXT("Yazdırma Tercihleri"),
    WTEXT("تفضيلات الطباعة"),
    WTEXT("העדפות הדפסה"),
    WTEXT("Nyomtatási beállítások"),
    WTEXT("\u200F\u200Fانخفاض مسحوق الحبر"),
    WTEXT("Préférences de l'impression"),
    WTEXT("Utskriftsinställningar för"),
    WTEXT("utskriftsinnstillinger"),
    WTEXT("Настройки друку"),
};
static_assert(sizeof kPreferencesTitles / sizeof kPreferencesTitles[0] == 30);

// The file name of the module a window belongs to, without folder and extension.
bool moduleNameOf(HWND window, WCHAR* name, DWORD count) {
    auto instance = reinterpret_cast<HMODULE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    if (!length || length >= MAX_PATH) return false;
    const WCHAR* base = path;
    for (const WCHAR* c = path; *c; ++c)
        if (*c == WTEXT('\\') || *c == WTEXT('/')) base = c + 1;
    lstrcpynW(name, base, int(count));
    if (WCHAR* dot = wcsrchr(name, WTEXT('.'))) *dot = 0;
    return true;
}

}  // namespace

BOOL Title_HasMarker(LPCWSTR title, LPCWSTR marker, LPCWSTR printerName) {
    if (!title || !marker || !marker[0]) return FALSE;
    const WCHAR* first = wcsstr(title, marker);
    if (!first) return FALSE;
    // A printer named after the marker puts it in every title that names the printer.
    if (printerName && wcsstr(printerName, marker)) return wcsstr(first + wcslen(marker), marker) ? TRUE : FALSE;
    return TRUE;
}

BOOL UserLanguage_Read(WCHAR* buffer, DWORD count) {
    if (!buffer || !count) return FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, WTEXT("Control Panel\\Desktop"), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0, bytes = count * sizeof(WCHAR);
    const LSTATUS rc = RegQueryValueExW(key, WTEXT("MultiUILanguageID"), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return FALSE;
    buffer[count - 1] = 0;
    if (bytes / sizeof(WCHAR) < count) buffer[bytes / sizeof(WCHAR)] = 0;
    return TRUE;
}

BOOL PrintUiTitle_Load(WCHAR* buffer, DWORD count) {
    if (!buffer || !count) return FALSE;
    WCHAR language[16] = {}, folder[MAX_PATH] = {}, file[32] = {}, path[MAX_PATH * 2] = {};
    if (UserLanguage_Read(language, 16)) {
        WCHAR windows[MAX_PATH] = {};
        if (!GetWindowsDirectoryW(windows, MAX_PATH)) return FALSE;
        const ULONG number = wcstoul(language, nullptr, 16);
        if (_snwprintf(folder, MAX_PATH, WTEXT("%s\\MUI\\Fallback\\%04x\\"), windows, unsigned(number)) < 0) return FALSE;
        if (_snwprintf(file, 32, WTEXT("%s.mui"), WTEXT("printui.dll")) < 0) return FALSE;
    } else {
        WCHAR system[MAX_PATH] = {};
        if (!GetSystemDirectoryW(system, MAX_PATH)) return FALSE;
        if (_snwprintf(folder, MAX_PATH, WTEXT("%s\\"), system) < 0) return FALSE;
        lstrcpynW(file, WTEXT("printui.dll"), 32);
    }
    if (_snwprintf(path, MAX_PATH * 2, WTEXT("%s%s"), folder, file) < 0) return FALSE;
    HMODULE module = Isolation_LoadLibrary(path);
    if (!module) return FALSE;
    WCHAR title[kTitleChars] = {};
    (void)LoadStringW(module, kStrPrintUiTitle, title, kTitleChars);
    FreeLibrary(module);
    lstrcpynW(buffer, title, int(count));
    return TRUE;
}

WORD Ui_GetHostKind(HWND window, LPCWSTR printerName, WORD flags) {
    // The title of the highest window below the top-level one; the walk ends on the top.
    WCHAR title[kTitleChars] = {};
    HWND top = window;
    for (HWND parent = top ? GetParent(top) : nullptr; parent; parent = GetParent(top)) {
        (void)GetWindowTextW(top, title, kTitleChars);
        top = parent;
    }
    if (!Env_GetCachedFlag()) {
        if (!window) return kHostApplication;
        WCHAR module[MAX_PATH] = {};
        if (!moduleNameOf(top, module, MAX_PATH) || wcscmp(module, WTEXT("SHELL32")) != 0) return kHostApplication;
    } else if (!(flags & kSheetFlagShellHosted)) {
        return kHostApplication;
    }
    WCHAR marker[kTitleChars] = {};
    if (LoadStringW(ResModule_Get(), kStrDriverMark, marker, kTitleChars) > 0 && Title_HasMarker(title, marker, printerName))
        return kHostDriverMarked;
    for (const WCHAR* preferences : kPreferencesTitles)
        if (Title_HasMarker(title, preferences, printerName)) return kHostPreferences;
    WCHAR printUi[kTitleChars] = {};
    if (PrintUiTitle_Load(printUi, kTitleChars) && Title_HasMarker(title, printUi, printerName)) return kHostPrintUi;
    return kHostOther;
}
