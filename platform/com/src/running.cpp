// The process's running objects, and classes found by program id.
#include <objbase.h>

#include <winreg.h>

#include <mutex>
#include <vector>

namespace {

struct Running {
    DWORD id;
    CLSID clsid;
    IUnknown* object;
    bool strong;
};

std::mutex& runningLock() {
    static std::mutex m;
    return m;
}
std::vector<Running>& runningTable() {
    static std::vector<Running> table;
    return table;
}
DWORD g_nextRegistration = 1;

}  // namespace

extern "C" HRESULT WINAPI RegisterActiveObject(IUnknown* punk, REFCLSID rclsid, DWORD dwFlags, DWORD* pdwRegister) {
    if (punk == nullptr || pdwRegister == nullptr) return E_INVALIDARG;
    const bool strong = (dwFlags & ACTIVEOBJECT_WEAK) == 0;
    if (strong) punk->AddRef();
    std::lock_guard g(runningLock());
    *pdwRegister = g_nextRegistration++;
    runningTable().push_back({*pdwRegister, rclsid, punk, strong});
    return S_OK;
}

extern "C" HRESULT WINAPI RevokeActiveObject(DWORD dwRegister, void*) {
    IUnknown* release = nullptr;
    {
        std::lock_guard g(runningLock());
        auto& table = runningTable();
        auto it = table.begin();
        while (it != table.end() && it->id != dwRegister) ++it;
        if (it == table.end()) return E_INVALIDARG;
        if (it->strong) release = it->object;
        table.erase(it);
    }
    // Outside the lock: the object's last release may revoke or register others.
    if (release != nullptr) release->Release();
    return S_OK;
}

extern "C" HRESULT WINAPI GetActiveObject(REFCLSID rclsid, void*, IUnknown** ppunk) {
    if (ppunk == nullptr) return E_INVALIDARG;
    *ppunk = nullptr;
    std::lock_guard g(runningLock());
    for (const Running& r : runningTable())
        if (r.clsid == rclsid) {
            r.object->AddRef();
            *ppunk = r.object;
            return S_OK;
        }
    return MK_E_UNAVAILABLE;
}

extern "C" HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid) {
    if (lpszProgID == nullptr || lpclsid == nullptr) return E_INVALIDARG;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, lpszProgID, 0, KEY_READ, &key) != ERROR_SUCCESS) return CO_E_CLASSSTRING;
    WCHAR text[40] = {};
    DWORD bytes = sizeof(text) - sizeof(WCHAR), type = 0;
    const LSTATUS rc = RegGetValueW(key, u"CLSID", nullptr, RRF_RT_REG_SZ, &type, text, &bytes);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return CO_E_CLASSSTRING;
    return CLSIDFromString(text, lpclsid) == S_OK ? S_OK : CO_E_CLASSSTRING;
}
