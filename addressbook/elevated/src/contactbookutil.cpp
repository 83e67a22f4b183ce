// contactbookutil: the elevated server of the address book program. One class, the easy-setting
// object, run by COM in the system's surrogate with the administrator's rights; its module
// registers the class, its AppID with the surrogate and elevation entries, and its type
// library, whose description carries the interface's calls across to the surrogate.
#include <atlbase.h>
#include <atlcom.h>
#include <lm.h>
#include <psapi.h>
#include <winreg.h>

#include "cbkutil_module.h"
#include "contactbookutil.h"
#include "easy_setting_ops.h"

namespace cbkutil {

HINSTANCE ModuleInstance() { return _AtlModuleInstance(); }

WString ModuleString(UINT id, WORD language) {
    HRSRC found = FindResourceExW(ModuleInstance(), MAKEINTRESOURCEW(6), MAKEINTRESOURCEW(id / 16 + 1), language);
    if (!found) return {};
    const auto* at = static_cast<const WCHAR*>(LockResource(LoadResource(ModuleInstance(), found)));
    const DWORD size = SizeofResource(ModuleInstance(), found);
    if (!at) return {};
    const WCHAR* end = at + size / sizeof(WCHAR);
    // A block holds sixteen counted strings.
    for (UINT i = 0; i < id % 16; ++i) {
        if (at >= end) return {};
        at += 1 + *at;
    }
    if (at >= end || at + 1 + *at > end) return {};
    return WString(at + 1, *at);
}

}  // namespace cbkutil

namespace {

bool SameText(const WString& a, const WString& b) {
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// Whether the call may be served. A call from another process must come from the user who
// asked for the elevation, running the registered address book program; a call made in this
// process (the server loaded in-process) runs with its caller's own rights and needs no check.
bool CallerIsTheAddressBook() {
    IServerSecurity* context = nullptr;
    HRESULT hr = CoGetCallContext(IID_IServerSecurity, reinterpret_cast<void**>(&context));
    if (hr == RPC_E_CALL_COMPLETE) return true;
    if (FAILED(hr) || !context) return false;
    void* privs = nullptr;
    hr = context->QueryBlanket(nullptr, nullptr, nullptr, nullptr, nullptr, &privs, nullptr);
    context->Release();
    if (FAILED(hr) || !privs) return false;
    const WString account(static_cast<const WCHAR*>(privs));
    WCHAR user[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(user, &size)) return false;
    const WString self = cbkutil::GetLocalComputerName() + WTEXT("\\") + user;
    if (!SameText(account, self)) return false;

    ULONG pid = 0;
    if (I_RpcBindingInqLocalClientPID(nullptr, &pid) != 0 || pid == 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!process) return false;
    WCHAR image[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameExW(process, nullptr, image, MAX_PATH);
    CloseHandle(process);
    if (n == 0 || n >= MAX_PATH) return false;
    WCHAR registered[MAX_PATH] = {};
    DWORD bytes = sizeof registered;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, WTEXT("Software\\Corvane\\Contact Ledger\\pelmor"), WTEXT("CBKNAME"),
                     RRF_RT_REG_SZ, nullptr, registered, &bytes) != ERROR_SUCCESS || !registered[0])
        return false;
    const WString program(registered), running(image, n);
    return SameText(running, program) || SameText(running, program + WTEXT(".exe"));
}

// A text that crossed as the call's argument and is wiped once read.
WString Take(BSTR text) { return text ? WString(text, SysStringLen(text)) : WString(); }

void Wipe(WString& text) { SecureZeroMemory(text.data(), text.size() * sizeof(WCHAR)); }
// The call's own text of a password, wiped once read: the stub frees it after the call.
void Wipe(BSTR text) {
    if (text) SecureZeroMemory(text, SysStringLen(text) * sizeof(WCHAR));
}

class ATL_NO_VTABLE CEasySetting : public CComObjectRootEx<CComSingleThreadModel>,
                                   public CComCoClass<CEasySetting, &CLSID_EasySetting>,
                                   public IDispatchImpl<IEasySetting, &IID_IEasySetting, &LIBID_contactbookutil_CorLib, 1, 0> {
public:
    DECLARE_REGISTRY_RESOURCEID(102)
    BEGIN_COM_MAP(CEasySetting)
    COM_INTERFACE_ENTRY(IEasySetting)
    COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    STDMETHODIMP CreateUser(BSTR bstrUser, BSTR bstrPasswd, BSTR bstrComment) override {
        WString password = Take(bstrPasswd);
        const bool ok = CallerIsTheAddressBook() && cbkutil::CreateScanUser(Take(bstrUser), password, Take(bstrComment));
        Wipe(password);
        Wipe(bstrPasswd);
        return ok ? S_OK : S_FALSE;
    }
    STDMETHODIMP DeleteUser(BSTR bstrUser) override {
        return CallerIsTheAddressBook() && cbkutil::DeleteScanUser(Take(bstrUser)) ? S_OK : S_FALSE;
    }
    STDMETHODIMP SetKyoyu(BSTR bstrKyoyuPath, BSTR bstrKyoyuName, BSTR bstrUser, BSTR bstrPasswd, BSTR bstrRemark,
                          SHORT* pwErrorCode) override {
        Wipe(bstrPasswd);  // accepted, not used
        SHORT code = cbkutil::kSharesUnreadable;
        if (CallerIsTheAddressBook())
            code = cbkutil::ShareFolder(Take(bstrKyoyuPath), Take(bstrKyoyuName), Take(bstrUser), Take(bstrRemark));
        if (pwErrorCode) *pwErrorCode = code;
        return code == cbkutil::kDone ? S_OK : S_FALSE;
    }
    STDMETHODIMP ClearKyoyu(BSTR bstrServer, BSTR bstrKyoyuName, BSTR bstrUser, SHORT* pwErrorCode) override {
        SHORT code = cbkutil::kShareNotDeleted;
        if (CallerIsTheAddressBook()) code = cbkutil::UnshareFolder(Take(bstrServer), Take(bstrKyoyuName), Take(bstrUser));
        if (pwErrorCode) *pwErrorCode = code;
        return code == cbkutil::kDone ? S_OK : S_FALSE;
    }
};

OBJECT_ENTRY_AUTO(CLSID_EasySetting, CEasySetting)

class Ccontactbookutil_CorModule : public CAtlDllModuleT<Ccontactbookutil_CorModule> {
public:
    DECLARE_LIBID(LIBID_contactbookutil_CorLib)
    DECLARE_REGISTRY_APPID_RESOURCEID(101, "{928B5E98-D63F-4258-A207-EF5AE3351A46}")
};
Ccontactbookutil_CorModule _AtlModule;

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() { return _AtlModule.DllCanUnloadNow(); }

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv) {
    return _AtlModule.DllGetClassObject(rclsid, riid, ppv);
}

// Script 101 (the AppID), the class's script 102 and the type library, whose registration
// names the interface's proxy and stub.
extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllRegisterServer() { return _AtlModule.DllRegisterServer(); }

extern "C" __declspec(dllexport) HRESULT STDMETHODCALLTYPE DllUnregisterServer() {
    return _AtlModule.DllUnregisterServer();
}
