// A server module for the scanner engine's tests: its registration records the path it was
// loaded from under the current user, where the test reads it back.
#include <windows.h>

#include <string>

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllRegisterServer() {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&DllRegisterServer)), &self);
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(self, path, MAX_PATH);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane\\ScanRegisterProbe", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return E_FAIL;
    DWORD count = 0, bytes = sizeof count;
    RegQueryValueExW(key, u"Count", nullptr, nullptr, reinterpret_cast<BYTE*>(&count), &bytes);
    ++count;
    RegSetValueExW(key, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count);
    RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path), DWORD((std::char_traits<char16_t>::length(path) + 1) * 2));
    RegCloseKey(key);
    return S_OK;
}
