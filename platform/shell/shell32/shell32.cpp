// shell32.dll of the simulated machine: the shell's in-process classes (the link object and the
// Internet shortcut, served through DllGetClassObject) and the restart dialog, its ordinal 59,
// which is recorded (plat_shell.h) and never restarts anything.
#include <objbase.h>
#include <winuser.h>

#include <cstring>

#include "plat_shell.h"
#include "intshcut.h"
#include "shell32_objects.h"
#include "shobjidl.h"

namespace plat::shell32 {

std::atomic<long>& liveObjects() {
    static std::atomic<long> n{0};
    return n;
}

std::u16string savePath(LPCOLESTR asked, BOOL remember, std::u16string& remembered) {
    const std::u16string path = asked ? std::u16string(asked) : remembered;
    if (asked && remember) remembered = path;
    return path;
}

HRESULT taskCopy(const std::u16string& text, LPOLESTR* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (text.empty()) return S_FALSE;
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
    *out = copy;
    return S_OK;
}

}  // namespace plat::shell32

namespace {

class Factory final : public IClassFactory {
public:
    explicit Factory(HRESULT (*create)(REFIID, void**)) : create_(create) {}
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
        *ppv = static_cast<IClassFactory*>(this);
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return create_(riid, ppv);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        plat::shell32::liveObjects() += lock ? 1 : -1;
        return S_OK;
    }

private:
    HRESULT (*create_)(REFIID, void**);
};

Factory g_links(plat::shell32::createShellLink);
Factory g_shortcuts(plat::shell32::createInternetShortcut);

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    if (ppv == nullptr) return E_POINTER;
    *ppv = nullptr;
    if (rclsid == CLSID_ShellLink) return g_links.QueryInterface(riid, ppv);
    if (rclsid == CLSID_InternetShortcut) return g_shortcuts.QueryInterface(riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return plat::shell32::liveObjects() == 0 ? S_OK : S_FALSE;
}

// The restart dialog as the shell exports it by ordinal: the owner, the prompt the caller wrote
// before the dialog's own question, and the kind of restart (EWX_* flags).
extern "C" __attribute__((visibility("default"))) int WINAPI RestartDialog(HWND hwnd, LPCWSTR prompt, DWORD flags) {
    plat::shell::recordRestartDialog({hwnd, prompt ? std::u16string(prompt) : std::u16string(), flags});
    return IDNO;
}

MODULE_ORDINALS({59, "RestartDialog"});
