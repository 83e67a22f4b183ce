// Calls on the elevated easy-setting object. Texts cross as BSTRs made for the call and freed
// after it (the password's wiped first); a failing HRESULT (the surrogate has ended) is thrown
// as a COM error by the wrappers and turned here into the call's failure, the dead pointer
// released so that the next call binds again.
#include "cbk_elevated_client.h"

#include <comdef.h>
#include <objbase.h>

#include <cwchar>

#include "wtext.h"

namespace {

// A BSTR for one argument of one call.
class CallText {
public:
    explicit CallText(LPCWSTR text, bool secret = false) : b_(SysAllocString(text ? text : WTEXT(""))), secret_(secret) {}
    ~CallText() {
        if (secret_ && b_) SecureZeroMemory(b_, SysStringLen(b_) * sizeof(WCHAR));
        SysFreeString(b_);
    }
    CallText(const CallText&) = delete;
    CallText& operator=(const CallText&) = delete;
    operator BSTR() const { return b_; }

private:
    BSTR b_;
    bool secret_;
};

void Check(HRESULT hr) {
    if (FAILED(hr)) _com_issue_error(hr);
}

SHORT SetKyoyuWrapped(IEasySetting* s, BSTR path, BSTR name, BSTR user, BSTR password, BSTR remark) {
    SHORT code = 0;
    Check(s->SetKyoyu(path, name, user, password, remark, &code));
    return code;
}

SHORT ClearKyoyuWrapped(IEasySetting* s, BSTR server, BSTR name, BSTR user) {
    SHORT code = 0;
    Check(s->ClearKyoyu(server, name, user, &code));
    return code;
}

HRESULT CreateUserWrapped(IEasySetting* s, BSTR user, BSTR password, BSTR comment) {
    const HRESULT hr = s->CreateUser(user, password, comment);
    Check(hr);
    return hr;
}

HRESULT DeleteUserWrapped(IEasySetting* s, BSTR user) {
    const HRESULT hr = s->DeleteUser(user);
    Check(hr);
    return hr;
}

bool Ready(IEasySetting** setting, HWND owner) {
    if (!setting) return false;
    if (!*setting && FAILED(CreateElevatedEasySetting(setting, owner))) *setting = nullptr;
    return *setting != nullptr;
}

void Forget(IEasySetting** setting) {
    if (*setting) (*setting)->Release();
    *setting = nullptr;
}

}  // namespace

HRESULT CreateElevatedEasySetting(IEasySetting** setting, HWND owner) {
    if (!setting) return E_POINTER;
    WCHAR clsid[50] = {};
    if (StringFromGUID2(CLSID_EasySetting, clsid, 50) == 0) return E_FAIL;
    WCHAR moniker[300] = {};
    const int n = _snwprintf(moniker, 300, WTEXT("Elevation:Administrator!new:%s"), clsid);
    if (n < 0 || n >= 300) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    BIND_OPTS3 options;
    ZeroMemory(&options, sizeof options);
    options.cbStruct = sizeof options;
    options.dwClassContext = CLSCTX_LOCAL_SERVER;
    options.hwnd = owner;
    return CoGetObject(moniker, reinterpret_cast<BIND_OPTS*>(&options), IID_IEasySetting, reinterpret_cast<void**>(setting));
}

bool CreateUserElevated(IEasySetting** setting, HWND owner, LPCWSTR user, LPCWSTR password, LPCWSTR comment) {
    if (!Ready(setting, owner)) return false;
    CallText u(user), p(password, true), c(comment);
    try {
        return CreateUserWrapped(*setting, u, p, c) == S_OK;
    } catch (const _com_error&) {
        Forget(setting);
        return false;
    }
}

bool DeleteUserElevated(IEasySetting** setting, HWND owner, LPCWSTR user) {
    if (!Ready(setting, owner)) return false;
    CallText u(user);
    try {
        return DeleteUserWrapped(*setting, u) == S_OK;
    } catch (const _com_error&) {
        Forget(setting);
        return false;
    }
}

SHORT SetKyoyuElevated(IEasySetting** setting, HWND owner, LPCWSTR path, LPCWSTR shareName, LPCWSTR user,
                       LPCWSTR password, LPCWSTR remark) {
    if (!Ready(setting, owner)) return 1;
    CallText f(path), n(shareName), u(user), p(password, true), r(remark);
    try {
        return SetKyoyuWrapped(*setting, f, n, u, p, r);
    } catch (const _com_error&) {
        Forget(setting);
        return 1;
    }
}

SHORT ClearKyoyuElevated(IEasySetting** setting, HWND owner, LPCWSTR server, LPCWSTR shareName, LPCWSTR user) {
    if (!Ready(setting, owner)) return 1;
    CallText s(server), n(shareName), u(user);
    try {
        return ClearKyoyuWrapped(*setting, s, n, u);
    } catch (const _com_error&) {
        Forget(setting);
        return 1;
    }
}
