// The printer's web page: the status monitor shows it for a printer on a local port when it
// runs, otherwise the browser opens the page at the printer's address. The address comes from
// the network or from a typed setting and goes into a shell command, so only a dotted address
// of four numbers is opened.
#include "install_options.h"

#include <shellapi.h>
#include <winuser.h>

#include "app_devmode.h"
#include "ddd_access.h"
#include "drvmem.h"
#include "module_paths.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "ui_text.h"
#include "wtext.h"

namespace {

// The status monitor's registry key parts, window class and title in the resource module.
constexpr UINT kStrMonitorKey = 9600, kStrMonitorSubkey = 9601, kStrMonitorClass = 9603, kStrMonitorTitle = 9604;
constexpr int kMonitorKeyChars = 100;  // the whole key with its terminator
constexpr int kMonitorNameChars = 128;
constexpr LRESULT kMonitorShowed = 1;
constexpr INT_PTR kShellTaken = 32;
constexpr int kUrlChars = 64;

bool loadString(UINT id, WCHAR* text, int chars) {
    HMODULE res = ResModule_Get();
    return res && LoadStringW(res, id, text, chars) > 0;
}

// Whether the status monitor is installed for the model and showed the page of the printer.
bool monitorShowed(HWND dialog, SheetState* state) {
    WCHAR key[kMonitorKeyChars] = {}, part[kMonitorKeyChars] = {};
    if (!loadString(kStrMonitorKey, key, kMonitorKeyChars) || !loadString(kStrMonitorSubkey, part, kMonitorKeyChars))
        return false;
    int err = 0;
    WCHAR* model = Ddd_GetHeaderName(state->description, &err);
    if (!model) return false;
    const bool fits = lstrlenW(key) + lstrlenW(part) + lstrlenW(model) < kMonitorKeyChars;
    if (fits) {
        lstrcatW(key, part);
        lstrcatW(key, model);
    }
    Mem_Free(model);
    HKEY opened = nullptr;
    if (!fits || RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    WCHAR windowClass[kMonitorNameChars] = {}, title[kMonitorNameChars] = {};
    if (!loadString(kStrMonitorClass, windowClass, kMonitorNameChars) ||
        !loadString(kStrMonitorTitle, title, kMonitorNameChars) || !state->printerName)
        return false;
    HWND monitor = FindWindowW(windowClass, title);
    if (!monitor) return false;
    COPYDATASTRUCT data{};
    data.cbData = DWORD(lstrlenW(state->printerName) + 1) * sizeof(WCHAR);
    data.lpData = state->printerName;
    return SendMessageW(monitor, WM_COPYDATA, reinterpret_cast<WPARAM>(dialog), reinterpret_cast<LPARAM>(&data)) ==
           kMonitorShowed;
}

}  // namespace

int DeviceWebPage_OpenAddress(HWND dialog, LPCSTR address) {
    if (!Address_IsDottedQuad(address)) return 0;
    // A dotted address is plain ASCII: each byte is its character.
    WCHAR host[16] = {};
    for (int i = 0; address[i]; ++i) host[i] = WCHAR(address[i]);
    WCHAR url[kUrlChars] = {};
    wsprintfW(url, WTEXT("http://%s/"), host);
    const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteW(dialog, WTEXT("open"), url, nullptr, nullptr, SW_SHOWNORMAL));
    return result > kShellTaken ? 1 : 0;
}

int DeviceWebPage_Open(HWND dialog) {
    SheetState* state = Dlg_GetSheetState(dialog);
    UiSession* session = Dlg_GetUserData(dialog);
    if (!state || !session) return 0;
    if (Port_IsLocalForPrinter(state->printer, state->description) && monitorShowed(dialog, state)) return 1;
    DrvDevmode* devmode = session->working.devmode;
    PrinterDataBlock* settings = session->working.printerSettings;
    const WCHAR* stored = JobSetting_Text(devmode, settings, kFidDeviceAddress);
    const WCHAR* model = JobSetting_Text(devmode, settings, kFidModelName);
    const WCHAR* third = JobSetting_Text(devmode, settings, kFidDeviceName);
    // The cache answers 0 whether or not it took the name: the name itself tells.
    (void)SheetState_CachePortName(state);
    if (!stored || !model || !third || !state->portName) return 0;
    char address[256] = {};
    if (!DevConfig_QueryNetworkAddress(dialog, state->description, state->portName, model, third, stored, address))
        return 0;
    address[sizeof address - 1] = 0;
    return DeviceWebPage_OpenAddress(dialog, address);
}
