// The core interface as the plug-in's functions see it: every call forwarded, feature and
// option keywords mapped between the plug-in's prefix "TZ" and the prefix of the printer's
// description, the first two letters of its file name. Options too: the plug-in's own lists of
// options ("TZ8-KAI" among the sizes) must meet the description's ("CV8-KAI").
#include <winspool.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ps_memory.h"
#include "ps_rendering.h"

namespace {

class CoreHelperWrapper final : public IPrintCorePS2 {
public:
    CoreHelperWrapper(IPrintCorePS2* core, const char prefix[3]) : core_(core) {
        core_->AddRef();
        std::memcpy(prefix_, prefix, 3);
    }
    ~CoreHelperWrapper() { core_->Release(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintCorePS2)) {
            *out = static_cast<IPrintCorePS2*>(this);
            AddRef();
            return S_OK;
        }
        return core_->QueryInterface(iid, out);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = --refs_;
        if (!n) PsDelete(this);
        return ULONG(n);
    }
    STDMETHODIMP DrvWriteSpoolBuf(PDEVOBJ devobj, PVOID buffer, DWORD size, DWORD* result) override {
        return core_->DrvWriteSpoolBuf(devobj, buffer, size, result);
    }
    STDMETHODIMP GetGlobalAttribute(PDEVOBJ devobj, DWORD flags, PCSTR attribute, PDWORD type, PBYTE data,
                                    DWORD size, PDWORD needed) override {
        return core_->GetGlobalAttribute(devobj, flags, attribute, type, data, size, needed);
    }
    STDMETHODIMP GetFeatureAttribute(PDEVOBJ devobj, DWORD flags, PCSTR feature, PCSTR attribute, PDWORD type,
                                     PBYTE data, DWORD size, PDWORD needed) override {
        const std::string f = toPpd(feature);
        return core_->GetFeatureAttribute(devobj, flags, feature ? f.c_str() : nullptr, attribute, type, data, size,
                                          needed);
    }
    STDMETHODIMP GetOptionAttribute(PDEVOBJ devobj, DWORD flags, PCSTR feature, PCSTR option, PCSTR attribute,
                                    PDWORD type, PBYTE data, DWORD size, PDWORD needed) override {
        const std::string f = toPpd(feature), o = toPpd(option);
        return core_->GetOptionAttribute(devobj, flags, feature ? f.c_str() : nullptr, option ? o.c_str() : nullptr,
                                         attribute, type, data, size, needed);
    }
    STDMETHODIMP EnumFeatures(PDEVOBJ devobj, DWORD flags, PSTR list, DWORD size, PDWORD needed) override {
        const HRESULT r = core_->EnumFeatures(devobj, flags, list, size, needed);
        if (SUCCEEDED(r) && list) backToPlugin(list, size);
        return r;
    }
    STDMETHODIMP EnumOptions(PDEVOBJ devobj, DWORD flags, PCSTR feature, PSTR list, DWORD size,
                             PDWORD needed) override {
        const std::string f = toPpd(feature);
        const HRESULT r = core_->EnumOptions(devobj, flags, feature ? f.c_str() : nullptr, list, size, needed);
        if (SUCCEEDED(r) && list) backToPlugin(list, size);
        return r;
    }
    STDMETHODIMP GetOptions(PDEVOBJ devobj, DWORD flags, PCSTR requested, DWORD inSize, PSTR out, DWORD size,
                            PDWORD needed) override {
        std::vector<char> asked;
        if (requested) {
            asked.assign(requested, requested + inSize);
            for (DWORD at = 0; at + 1 < inSize && asked[at];) {
                const size_t n = strnlen(asked.data() + at, inSize - at);
                if (n >= 2 && asked[at] == 'T' && asked[at + 1] == 'Z') {
                    asked[at] = prefix_[0];
                    asked[at + 1] = prefix_[1];
                }
                at += DWORD(n) + 1;
            }
        }
        const HRESULT r = core_->GetOptions(devobj, flags, requested ? asked.data() : nullptr, inSize, out, size, needed);
        if (SUCCEEDED(r) && out) backToPlugin(out, size);
        return r;
    }

    bool mapping() const { return std::strcmp(prefix_, "TZ") != 0; }

private:
    std::string toPpd(PCSTR feature) const {
        std::string f = feature ? feature : "";
        if (mapping() && f.size() >= 2 && f[0] == 'T' && f[1] == 'Z') f.replace(0, 2, prefix_, 2);
        return f;
    }
    // Keywords of an answer (features, options, or pairs of the two) that begin with the
    // description's prefix get "TZ" back.
    void backToPlugin(PSTR list, DWORD size) const {
        if (!mapping()) return;
        for (DWORD at = 0; at + 1 < size && list[at];) {
            const size_t n = strnlen(list + at, size - at);
            if (n >= 2 && list[at] == prefix_[0] && list[at + 1] == prefix_[1]) {
                list[at] = 'T';
                list[at + 1] = 'Z';
            }
            at += DWORD(n) + 1;
        }
    }

    std::atomic<LONG> refs_{1};
    IPrintCorePS2* core_;
    char prefix_[3];
};

}  // namespace

IPrintCorePS2* WrapCoreForPrinter(IPrintCorePS2* core, HANDLE printer) {
    if (!core) return nullptr;
    char prefix[3] = "TZ";
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    void* buffer = nullptr;
    if (needed && MemAllocZero(&buffer, needed) &&
        GetPrinterDriverW(printer, nullptr, 2, static_cast<BYTE*>(buffer), needed, &needed)) {
        const WCHAR* path = static_cast<const DRIVER_INFO_2W*>(buffer)->pDataFile;
        const WCHAR* name = path;
        for (const WCHAR* p = path; p && *p; ++p)
            if (*p == '\\' || *p == '/') name = p + 1;
        if (name && name[0] && name[1] && name[0] < 0x80 && name[1] < 0x80) {
            prefix[0] = char(std::toupper(int(name[0])));
            prefix[1] = char(std::toupper(int(name[1])));
        }
    }
    MemFree(buffer);
    return PsNew<CoreHelperWrapper>(core, prefix);
}
