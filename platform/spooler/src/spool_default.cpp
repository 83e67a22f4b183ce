// The user's default printer, kept where Windows keeps it: the value "Device" of
// HKCU\Software\Microsoft\Windows NT\CurrentVersion\Windows, "<name>,winspool,Ne00:".
#include <windows.h>
#include <winreg.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace {

constexpr const char16_t* kKey = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

std::u16string storedDefault() {
    WCHAR value[MAX_PATH + 32] = {};
    DWORD bytes = sizeof value - sizeof(WCHAR), type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, kKey, u"Device", RRF_RT_REG_SZ, &type, value, &bytes) != ERROR_SUCCESS) return {};
    const std::u16string device(value);
    return device.substr(0, device.find(u','));
}

}  // namespace

extern "C" WINBASEAPI BOOL WINAPI GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer) {
    if (!pcchBuffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = storedDefault();
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const DWORD needed = DWORD(name.size() + 1);
    if (!pszBuffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::char_traits<char16_t>::copy(pszBuffer, name.c_str(), needed);
    *pcchBuffer = needed;
    return TRUE;
}

extern "C" WINBASEAPI BOOL WINAPI SetDefaultPrinterW(LPCWSTR pszPrinter) {
    std::u16string name = pszPrinter ? std::u16string(pszPrinter) : std::u16string();
    if (name.empty()) {
        // No name: the first printer there is.
        DWORD needed = 0, count = 0;
        (void)EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<unsigned char> buffer(needed + sizeof(void*));
        if (needed == 0 || !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count) ||
            count == 0) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        name = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data())->pPrinterName;
    }
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    (void)ClosePrinter(printer);
    const std::u16string device = name + u",winspool,Ne00:";
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) return FALSE;
    const LSTATUS rc = RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                                      DWORD((device.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        SetLastError(DWORD(rc));
        return FALSE;
    }
    return TRUE;
}
