// bidiwatch PRINTER [-u]: the status monitor's stand-in. It records its arguments (in
// status_monitor_record.h's key), then follows the printer's status link as the maker's monitor
// does: the printer data value whose name is string 5323 of the driver's resource module (which
// lies beside it in the driver's folder) names the key, string 5324 is its last part, and there it
// writes "BidiLink" 1, the linked state the driver's status icon shows. Exit status 0 when it was
// linked, 1 when it was only recorded.
#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <vector>

#include "status_monitor_record.h"
#include "wtext.h"

namespace {

constexpr UINT kStrKeyNameValue = 5323, kStrSubkey = 5324;
constexpr int kNameChars = 33;
constexpr DWORD kLinked = 1;

WString wide(const char* text) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    WString out(size_t(n > 0 ? n : 1), 0);
    if (n > 0) (void)MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    out.resize(out.size() - 1);
    return out;
}

void record(const std::vector<WString>& args) {
    // Two monitors started together must not both read the same count and write it back once.
    HANDLE guard = CreateMutexW(nullptr, FALSE, WTEXT("m714e-bidiwatch-record"));
    if (guard) (void)WaitForSingleObject(guard, INFINITE);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kMonitorRecordKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        WString list;
        for (const WString& a : args) list += a + WCHAR(0);
        list.push_back(0);
        DWORD starts = 0, size = sizeof starts;
        if (RegQueryValueExW(key, kMonitorRecordStarts, nullptr, nullptr, reinterpret_cast<BYTE*>(&starts), &size) !=
            ERROR_SUCCESS)
            starts = 0;
        ++starts;
        (void)RegSetValueExW(key, kMonitorRecordArguments, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                             DWORD(list.size() * sizeof(WCHAR)));
        (void)RegSetValueExW(key, kMonitorRecordStarts, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&starts),
                             sizeof starts);
        RegCloseKey(key);
    }
    if (guard) {
        (void)ReleaseMutex(guard);
        (void)CloseHandle(guard);
    }
}

// The driver's resource module beside this program.
HMODULE resources() {
    WCHAR self[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (!n || n >= MAX_PATH) return nullptr;
    WString path(self);
    path = path.substr(0, path.find_last_of(WCHAR('\\')) + 1) + WTEXT("pelmorir.dll");
    return LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

bool link(const WString& printerName) {
    HMODULE res = resources();
    WCHAR valueName[kNameChars] = {}, subkey[kNameChars] = {};
    const bool named = res && LoadStringW(res, kStrKeyNameValue, valueName, kNameChars) > 0 &&
                       LoadStringW(res, kStrSubkey, subkey, kNameChars) > 0;
    if (res) FreeLibrary(res);
    HANDLE printer = nullptr;
    if (!named || !OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &printer, nullptr)) return false;
    WCHAR path[MAX_PATH] = {};
    DWORD type = 0, needed = 0;
    const bool found = GetPrinterDataW(printer, valueName, &type, reinterpret_cast<LPBYTE>(path), sizeof path - sizeof(WCHAR),
                                       &needed) == ERROR_SUCCESS &&
                       type == REG_SZ && path[0];
    ClosePrinter(printer);
    if (!found) return false;
    const WString key = WString(path) + WTEXT("\\") + subkey;
    HKEY opened = nullptr;
    // The monitor links only a key the driver wrote: it has nothing to watch otherwise.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_WRITE, &opened) != ERROR_SUCCESS) return false;
    const bool ok = RegSetValueExW(opened, WTEXT("BidiLink"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&kLinked),
                                   sizeof kLinked) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<WString> args;
    for (int i = 1; i < argc; ++i) args.push_back(wide(argv[i]));
    // Linked first, recorded last: whoever sees the record sees the link as it will stay.
    const bool linked = !args.empty() && link(args[0]);
    record(args);
    return linked ? 0 : 1;
}
