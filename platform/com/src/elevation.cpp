// The elevation moniker: "Elevation:Administrator!new:{clsid}" binds to a new object of the
// class in a surrogate of its own with the administrator's rights, once the person consented.
// The consent is the platform's prompt, a message box of user32 (answered as any box is: by a
// person, m714e-ui's answer or the test API; with no answer it is refused, never awaited).
#include <windows.h>
#include <objbase.h>
#include <winreg.h>

#include <string>

#include "remote.h"
#include "remote_internal.h"

namespace {

bool startsWithFolded(const std::u16string& text, const char16_t* prefix) {
    const std::u16string p(prefix);
    return text.size() >= p.size() && _wcsnicmp(text.c_str(), p.c_str(), p.size()) == 0;
}

typedef int(WINAPI* MessageBoxFn)(HWND, LPCWSTR, LPCWSTR, UINT);
// user32's, which this library reaches only by loading it.
constexpr UINT kYesNo = 0x4, kIconWarning = 0x30, kSecondDefault = 0x100;
constexpr int kYes = 6;

// The person's consent to run the program with the administrator's rights.
bool consented(HWND owner, const std::u16string& program) {
    HMODULE user = LoadLibraryW(u"user32.dll");
    auto box = user ? reinterpret_cast<MessageBoxFn>(GetProcAddress(user, "MessageBoxW")) : nullptr;
    if (!box) return false;  // nobody can be asked: nothing runs elevated
    const std::u16string text =
        u"Do you want to allow the following program to make changes to this computer?\n\n"
        u"Program name: " + program + u"\n\n"
        u"Choose Yes to run it with the administrator's rights.";
    return box(owner, text.c_str(), u"User Account Control", kYesNo | kIconWarning | kSecondDefault) == kYes;
}

}  // namespace

extern "C" HRESULT WINAPI CoGetObject(LPCWSTR pszName, BIND_OPTS* pBindOptions, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!pszName) return E_INVALIDARG;
    const std::u16string name(pszName);
    constexpr const char16_t* kPrefix = u"Elevation:Administrator!new:";
    if (!startsWithFolded(name, kPrefix)) return MK_E_SYNTAX;
    CLSID clsid{};
    const std::u16string classText = name.substr(std::u16string(kPrefix).size());
    if (classText.size() != 38 || FAILED(CLSIDFromString(classText.c_str(), &clsid))) return MK_E_SYNTAX;
    if (pBindOptions && pBindOptions->cbStruct < sizeof(BIND_OPTS)) return E_INVALIDARG;
    HWND owner = nullptr;
    if (pBindOptions && pBindOptions->cbStruct >= sizeof(BIND_OPTS2)) {
        const auto* two = reinterpret_cast<const BIND_OPTS2*>(pBindOptions);
        // The moniker makes a local server, nothing else.
        if (two->dwClassContext && !(two->dwClassContext & CLSCTX_LOCAL_SERVER)) return E_INVALIDARG;
    }
    if (pBindOptions && pBindOptions->cbStruct >= sizeof(BIND_OPTS3))
        owner = reinterpret_cast<const BIND_OPTS3*>(pBindOptions)->hwnd;

    // The class must ask for elevation and say what it is to the person asked.
    const std::u16string classKey = u"CLSID\\" + m714e::com::guidString(clsid);
    DWORD enabled = 0, bytes = sizeof enabled;
    if (RegGetValueW(HKEY_CLASSES_ROOT, (classKey + u"\\Elevation").c_str(), u"Enabled", RRF_RT_REG_DWORD, nullptr,
                     &enabled, &bytes) != ERROR_SUCCESS ||
        enabled != 1)
        return CO_E_ELEVATION_DISABLED;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, classKey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return REGDB_E_CLASSNOTREG;
    WCHAR program[512] = {};
    DWORD got = 0;
    const LSTATUS rc = RegLoadMUIStringW(key, u"LocalizedString", program, sizeof program, &got, 0, nullptr);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || !program[0]) return CO_E_ELEVATION_DISABLED;
    GUID appid{};
    if (!m714e::com::classAppId(clsid, appid)) return REGDB_E_CLASSNOTREG;

    // A second bind from this process reaches the surrogate it was given consent for.
    if (!m714e::com::holdsSurrogate(appid, true) && !consented(owner, program))
        return HRESULT_FROM_WIN32(ERROR_CANCELLED);
    return m714e::com::createInSurrogate(clsid, riid, ppv, true);
}
