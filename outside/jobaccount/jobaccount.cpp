// The job-account server: class {F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}, whose one interface
// {F8CEAD2F-BF3E-4DA0-A961-297414CFCA4C} takes the fields of the account dialog by name and
// then runs the dialog. Texts are ANSI; a request block and the answer are texts one after the
// other, each ended by a NUL, the whole by an empty one.
//
// In place of a dialog the stand-in answers from HKEY_CURRENT_USER\Software\Corvane\JobAccount:
// "Answer" (REG_MULTI_SZ, the answer's "key=value" texts; without it the user cancelled), and it
// records each field it was given there as "Field <name>" (REG_BINARY, the block as given: a
// field's rules are such a block too), the names block of the dialog as "Dialog" and the
// language it was told as "Language" (REG_DWORD).
#include <windows.h>
#include <objbase.h>
#include <winreg.h>

#include <atomic>
#include <cstring>
#include <string>

#include "wtext.h"

// The interface's methods after IUnknown's, in their order; of the module, not of this file, as
// the driver's declaration of it is the same type.
struct IJobAccount : IUnknown {
    // The language of the dialog's texts, a Windows language id.
    STDMETHOD(SetLanguage)(DWORD language) = 0;
    // A method no caller uses.
    STDMETHOD(Reserved2)() = 0;
    // One field of the dialog: its name and its block (characters it takes, caption, longest length).
    STDMETHOD(SetField)(const char* name, const char* block) = 0;
    // The dialog over the fields the names block lists; the answer's texts into `answer`.
    STDMETHOD(RunDialog)(HWND window, const char* names, char* answer, DWORD size) = 0;
};

namespace {

constexpr CLSID kClass = {0xF2A5AEC9, 0x686E, 0x4C95, {0xBD, 0x6D, 0xDD, 0x58, 0xDD, 0x40, 0xE3, 0xA7}};
constexpr IID kInterface = {0xF8CEAD2F, 0xBF3E, 0x4DA0, {0xA9, 0x61, 0x29, 0x74, 0x14, 0xCF, 0xCA, 0x4C}};
constexpr const WCHAR* kKey = WTEXT("Software\\Corvane\\JobAccount");

std::atomic<long> g_objects{0};

// The bytes of a block of texts: through its ending empty text, or none when it has no end
// within the limit.
size_t blockBytes(const char* block, size_t limit) {
    for (size_t i = 0; block && i + 1 < limit; ++i)
        if (block[i] == 0 && (i == 0 || block[i + 1] == 0)) return i == 0 ? 1 : i + 2;
    return 0;
}

bool record(const std::basic_string<WCHAR>& name, const char* block) {
    const size_t bytes = blockBytes(block, 4096);
    if (!bytes) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(block),
                                   DWORD(bytes)) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

std::basic_string<WCHAR> widen(const char* text) {
    std::basic_string<WCHAR> out;
    for (; *text; ++text) out += WCHAR(static_cast<unsigned char>(*text));
    return out;
}


// No virtual destructor: the interface's table must hold its methods and nothing else.
struct Account final : IJobAccount {
    std::atomic<ULONG> refs{1};
    Account() { ++g_objects; }
    ~Account() { --g_objects; }
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == kInterface ? static_cast<IJobAccount*>(this) : nullptr;
        if (!*ppv) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++refs; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --refs;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP SetLanguage(DWORD language) override {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
            return E_FAIL;
        const bool ok = RegSetValueExW(key, WTEXT("Language"), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&language),
                                       sizeof language) == ERROR_SUCCESS;
        RegCloseKey(key);
        return ok ? S_OK : E_FAIL;
    }
    STDMETHODIMP Reserved2() override { return E_NOTIMPL; }
    STDMETHODIMP SetField(const char* name, const char* block) override {
        if (!name || !block) return E_POINTER;
        return record(WTEXT("Field ") + widen(name), block) ? S_OK : E_INVALIDARG;
    }
    STDMETHODIMP RunDialog(HWND, const char* names, char* answer, DWORD size) override {
        if (!names || !answer || !size) return E_POINTER;
        if (!record(WTEXT("Dialog"), names)) return E_INVALIDARG;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return S_FALSE;
        WCHAR texts[1024] = {};
        DWORD bytes = sizeof texts - 2 * sizeof(WCHAR), type = 0;
        const LSTATUS rc = RegQueryValueExW(key, WTEXT("Answer"), nullptr, &type, reinterpret_cast<BYTE*>(texts), &bytes);
        RegCloseKey(key);
        if (rc != ERROR_SUCCESS || type != REG_MULTI_SZ) return S_FALSE;  // cancelled
        DWORD at = 0;
        for (size_t i = 0; i < bytes / sizeof(WCHAR) && texts[i] | texts[i + 1]; ++i) {
            if (at + 2 >= size) return E_OUTOFMEMORY;
            answer[at++] = texts[i] < 0x100 ? char(texts[i]) : '?';
        }
        answer[at++] = 0;
        answer[at] = 0;
        return S_OK;
    }
};

struct Factory : IClassFactory {
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = riid == IID_IUnknown || riid == IID_IClassFactory ? this : nullptr;
        return *ppv ? S_OK : E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* account = new Account;
        const HRESULT hr = account->QueryInterface(riid, ppv);
        account->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};
Factory g_factory;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    return clsid == kClass ? g_factory.QueryInterface(riid, ppv) : CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return g_objects == 0 ? S_OK : S_FALSE; }
