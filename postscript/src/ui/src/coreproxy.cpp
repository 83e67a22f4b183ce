// One build of the plug-in serves descriptions of every prefix: the pages and the feature
// context speak "TZ", the core speaks the description's own names.
#include "ps_coreproxy.h"

#include <winspool.h>

#include <cstring>
#include <new>

namespace {

constexpr DWORD kRewriteBytes = 1024;
constexpr DWORD kCustomSizeSetting = 6;  // the predefined setting of the custom page size

bool isTz(const char* s) { return s[0] == 'T' && s[1] == 'Z'; }

// The bytes of an answer the core wrote: what it says it needed, never more than the buffer.
DWORD written(DWORD size, const DWORD* needed) { return needed && *needed < size ? *needed : size; }

char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

CoreUiProxy::CoreUiProxy(IPrintCoreUI2* core, const char* prefix) : core_(core) {
    if (core_) core_->AddRef();
    if (prefix && prefix[0] && prefix[1]) {
        prefix_[0] = upper(prefix[0]);
        prefix_[1] = upper(prefix[1]);
    }
    translate_ = prefix_[0] && !isTz(prefix_) ? 1 : 0;
}

CoreUiProxy::~CoreUiProxy() {
    if (core_) core_->Release();
}

CoreUiProxy* CoreUiProxy::Create(IPrintCoreUI2* core, HANDLE printer) {
    char prefix[3] = {};
    DWORD needed = 0;
    if (printer) (void)GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    if (needed) {
        BYTE* buffer = new (std::nothrow) BYTE[needed];
        if (buffer && GetPrinterDriverW(printer, nullptr, 2, buffer, needed, &needed)) {
            const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer);
            if (info->pDataFile) {
                const WCHAR* name = info->pDataFile;
                for (const WCHAR* p = name; *p; ++p)
                    if (*p == '\\' || *p == '/') name = p + 1;
                char ansi[MAX_PATH] = {};
                if (WideCharToMultiByte(CP_ACP, 0, name, -1, ansi, MAX_PATH, nullptr, nullptr) > 0 && ansi[0] && ansi[1]) {
                    prefix[0] = ansi[0];
                    prefix[1] = ansi[1];
                }
            }
        }
        delete[] buffer;
    }
    return new (std::nothrow) CoreUiProxy(core, prefix);
}

bool CoreUiProxy::keywordOut(PCSTR keyword, char* out) const {
    const size_t n = std::strlen(keyword);
    if (n + 1 > kRewriteBytes) return false;
    std::memcpy(out, keyword, n + 1);
    if (n >= 2 && isTz(out)) {
        out[0] = prefix_[0];
        out[1] = prefix_[1];
    }
    return true;
}

bool CoreUiProxy::listOut(PCSTR list, DWORD bytes, char* out, DWORD* outBytes) const {
    DWORD at = 0;
    while (true) {
        if (at >= bytes) return false;
        const char* s = list + at;
        const void* end = std::memchr(s, 0, bytes - at);
        if (!end) return false;
        const DWORD n = DWORD(static_cast<const char*>(end) - s);
        if (at + n + 1 > kRewriteBytes) return false;
        std::memcpy(out + at, s, n + 1);
        if (n >= 2 && isTz(out + at)) {
            out[at] = prefix_[0];
            out[at + 1] = prefix_[1];
        }
        at += n + 1;
        if (n == 0) break;
    }
    *outBytes = at;
    return true;
}

void CoreUiProxy::listBack(PSTR list, DWORD bytes) const {
    DWORD at = 0;
    while (list && at < bytes && list[at]) {
        if (at + 1 < bytes && list[at] == prefix_[0] && list[at + 1] == prefix_[1]) {
            list[at] = 'T';
            list[at + 1] = 'Z';
        }
        while (at < bytes && list[at]) ++at;
        ++at;
    }
}

STDMETHODIMP CoreUiProxy::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintCoreUI2)) {
        *out = static_cast<IPrintCoreUI2*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) CoreUiProxy::AddRef() { return ULONG(InterlockedIncrement(&refs_)); }

STDMETHODIMP_(ULONG) CoreUiProxy::Release() {
    const LONG left = InterlockedDecrement(&refs_);
    if (left == 0) delete this;
    return ULONG(left);
}

STDMETHODIMP CoreUiProxy::DrvGetDriverSetting(PVOID pci, PCSTR feature, PVOID out, DWORD size, PDWORD needed,
                                              PDWORD returned) {
    return core_ ? core_->DrvGetDriverSetting(pci, feature, out, size, needed, returned) : E_FAIL;
}

STDMETHODIMP CoreUiProxy::DrvUpgradeRegistrySetting(HANDLE printer, PCSTR feature, PCSTR option) {
    return core_ ? core_->DrvUpgradeRegistrySetting(printer, feature, option) : E_FAIL;
}

STDMETHODIMP CoreUiProxy::DrvUpdateUISetting(PVOID pci, PVOID item, DWORD previous, DWORD mode) {
    return core_ ? core_->DrvUpdateUISetting(pci, item, previous, mode) : E_FAIL;
}

STDMETHODIMP CoreUiProxy::GetOptions(POEMUIOBJ object, DWORD flags, PCSTR requested, DWORD cbIn, PSTR out,
                                     DWORD size, PDWORD needed) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->GetOptions(object, flags, requested, cbIn, out, size, needed);
    char rewritten[kRewriteBytes];
    DWORD bytes = 0;
    if (requested && !listOut(requested, cbIn, rewritten, &bytes)) return E_FAIL;
    const HRESULT hr = core_->GetOptions(object, flags, requested ? rewritten : nullptr, requested ? bytes : cbIn, out,
                                         size, needed);
    if (SUCCEEDED(hr)) listBack(out, written(size, needed));
    return hr;
}

STDMETHODIMP CoreUiProxy::SetOptions(POEMUIOBJ object, DWORD flags, PCSTR list, DWORD cbIn, PDWORD result) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->SetOptions(object, flags, list, cbIn, result);
    char rewritten[kRewriteBytes];
    DWORD bytes = 0;
    if (!list || !listOut(list, cbIn, rewritten, &bytes)) return E_FAIL;
    return core_->SetOptions(object, flags, rewritten, bytes, result);
}

STDMETHODIMP CoreUiProxy::EnumConstrainedOptions(POEMUIOBJ object, DWORD flags, PCSTR feature, PSTR out, DWORD size,
                                                 PDWORD needed) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->EnumConstrainedOptions(object, flags, feature, out, size, needed);
    char rewritten[kRewriteBytes];
    if (!feature || !keywordOut(feature, rewritten)) return E_FAIL;
    const HRESULT hr = core_->EnumConstrainedOptions(object, flags, rewritten, out, size, needed);
    if (SUCCEEDED(hr)) listBack(out, written(size, needed));
    return hr;
}

STDMETHODIMP CoreUiProxy::WhyConstrained(POEMUIOBJ object, DWORD flags, PCSTR feature, PCSTR option, PSTR out,
                                         DWORD size, PDWORD needed) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->WhyConstrained(object, flags, feature, option, out, size, needed);
    char f[kRewriteBytes], o[kRewriteBytes];
    if (!feature || !option || !keywordOut(feature, f) || !keywordOut(option, o)) return E_FAIL;
    const HRESULT hr = core_->WhyConstrained(object, flags, f, o, out, size, needed);
    if (SUCCEEDED(hr)) listBack(out, written(size, needed));
    return hr;
}

STDMETHODIMP CoreUiProxy::GetGlobalAttribute(POEMUIOBJ object, DWORD flags, PCSTR name, PDWORD type, PBYTE out,
                                             DWORD size, PDWORD needed) {
    return core_ ? core_->GetGlobalAttribute(object, flags, name, type, out, size, needed) : E_FAIL;
}

STDMETHODIMP CoreUiProxy::GetFeatureAttribute(POEMUIOBJ object, DWORD flags, PCSTR feature, PCSTR name, PDWORD type,
                                              PBYTE out, DWORD size, PDWORD needed) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->GetFeatureAttribute(object, flags, feature, name, type, out, size, needed);
    char f[kRewriteBytes];
    if (!feature || !keywordOut(feature, f)) return E_FAIL;
    return core_->GetFeatureAttribute(object, flags, f, name, type, out, size, needed);
}

STDMETHODIMP CoreUiProxy::GetOptionAttribute(POEMUIOBJ object, DWORD flags, PCSTR feature, PCSTR option, PCSTR name,
                                             PDWORD type, PBYTE out, DWORD size, PDWORD needed) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->GetOptionAttribute(object, flags, feature, option, name, type, out, size, needed);
    char f[kRewriteBytes], o[kRewriteBytes];
    if (!feature || !option || !keywordOut(feature, f) || !keywordOut(option, o)) return E_FAIL;
    return core_->GetOptionAttribute(object, flags, f, o, name, type, out, size, needed);
}

STDMETHODIMP CoreUiProxy::EnumFeatures(POEMUIOBJ object, DWORD flags, PSTR out, DWORD size, PDWORD needed) {
    if (!core_) return E_FAIL;
    const HRESULT hr = core_->EnumFeatures(object, flags, out, size, needed);
    if (translate_ && SUCCEEDED(hr)) listBack(out, written(size, needed));
    return hr;
}

STDMETHODIMP CoreUiProxy::EnumOptions(POEMUIOBJ object, DWORD flags, PCSTR feature, PSTR out, DWORD size,
                                      PDWORD needed) {
    if (!core_) return E_FAIL;
    if (!translate_) return core_->EnumOptions(object, flags, feature, out, size, needed);
    char f[kRewriteBytes];
    if (!feature || !keywordOut(feature, f)) return E_FAIL;
    const HRESULT hr = core_->EnumOptions(object, flags, f, out, size, needed);
    if (SUCCEEDED(hr)) listBack(out, written(size, needed));
    return hr;
}

STDMETHODIMP CoreUiProxy::QuerySimulationSupport(HANDLE printer, DWORD level, PBYTE caps, DWORD size, PDWORD needed) {
    return core_ ? core_->QuerySimulationSupport(printer, level, caps, size, needed) : E_FAIL;
}

BOOL GetFeatureSetting(IPrintCoreUI2* core, POEMUIOBJ object, PCSTR feature, DWORD size, PVOID buffer) {
    DWORD needed = 0, returned = 0;
    return core && SUCCEEDED(core->DrvGetDriverSetting(object, feature, buffer, size, &needed, &returned));
}

BOOL GetSlotSetting(IPrintCoreUI2* core, POEMUIOBJ object, DWORD size, PVOID buffer) {
    return GetFeatureSetting(core, object, "InputSlot", size, buffer);
}

BOOL GetMediaTypeSetting(IPrintCoreUI2* core, POEMUIOBJ object, DWORD size, PVOID buffer) {
    return GetFeatureSetting(core, object, "MediaType", size, buffer);
}

BOOL GetCustomPageSize(IPrintCoreUI2* core, POEMUIOBJ object, DWORD* width, DWORD* height) {
    DWORD values[5] = {};
    DWORD needed = 0, returned = 0;
    // A predefined setting is named by its index in place of the feature keyword.
    if (!core || FAILED(core->DrvGetDriverSetting(object, reinterpret_cast<PCSTR>(uintptr_t(kCustomSizeSetting)), values,
                                                  sizeof values, &needed, &returned)))
        return FALSE;
    if (width) *width = values[0];
    if (height) *height = values[1];
    return TRUE;
}
