// The rendering function base, the function container and three functions: the job-control
// header and trailer (JclHandler), the property lines (PropertyHandler) and the document
// monitor, which this build never starts.
#include <cstdio>
#include <cstring>
#include <new>

#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_driverfiles.h"
#include "ps_jcl_header.h"
#include "ps_jclcontext.h"
#include "ps_jobinfo.h"
#include "ps_memory.h"
#include "ps_pdvalue.h"
#include "ps_rendering.h"

namespace {

constexpr char kPsSource[] = "renderingfunction.cpp";
constexpr char kSerialize[] = "__Serialize__";

}  // namespace

// --- base ---

HRESULT RenderingFunction::InitializeOnce(RenderingSystem* system) {
    if (!system) return E_INVALIDARG;
    if (initialized_) PS_LOG(kPsLogWarn, "Function is already initialized.\n");
    const HRESULT r = Attach(system);
    if (SUCCEEDED(r)) initialized_ = true;
    return r;
}

HRESULT RenderingFunction::Attach(RenderingSystem* system) {
    if (!system) return E_INVALIDARG;
    system_ = system;
    kind_ = system->GetKind();
    printer_ = system->GetPrinterHandle();
    devmode_ = system->GetPublicDevmode();
    info_ = system->GetJobInfo();
    if (!printer_ || !devmode_ || !info_) {
        PS_LOG(kPsLogWarn, "Function initialization failed.\n");
        system_ = nullptr;
        return E_FAIL;
    }
    devobj_ = system->GetDevObj();
    core_ = system->GetCore();
    return S_OK;
}

HRESULT RenderingFunction::ReadProperty(const char* name, const void* data, DWORD size) {
    if (!name || !data || !size) return E_INVALIDARG;
    if (std::strcmp(name, kSerialize) == 0) return LoadState(data, size);
    return 1;
}

BOOL ReadDriverOption(IPrintCorePS2* core, PDEVOBJ devobj, HANDLE printer, const char* feature, char* out,
                      DWORD size) {
    if (!feature || !out || !size) return FALSE;
    const size_t n = std::strlen(feature);
    if (n + 2 > 63) {
        PS_LOG(kPsLogError, "pszFeature length too long.\n");
        return FALSE;
    }
    char request[64] = {};
    std::memcpy(request, feature, n);
    char answer[1024] = {};
    DWORD needed = 0;
    if (devobj && core && SUCCEEDED(core->GetOptions(devobj, 0, request, DWORD(n + 2), answer, sizeof answer - 2, &needed))) {
        // Keyword and option pairs, each NUL-terminated, a second NUL at the end.
        const char* end = answer + sizeof answer - 2;
        for (const char* at = answer; at < end && *at;) {
            const char* option = at + std::strlen(at) + 1;
            if (option >= end) break;
            if (std::strcmp(at, feature) == 0) {
                if (std::strlen(option) + 1 > size) return FALSE;
                std::strcpy(out, option);
                return TRUE;
            }
            at = option + std::strlen(option) + 1;
        }
        return FALSE;
    }
    return printer && GetFeatureKeywordValue(printer, feature, out, size);
}

BOOL RenderingFunction::GetFeatureOption(const char* feature, char* out, DWORD size) {
    return ReadDriverOption(core_, devobj_, printer_, feature, out, size);
}

BOOL RenderingFunction::GetFeatureFlag(const char* feature, DWORD* out) {
    char option[64] = {};
    if (!out || !GetFeatureOption(feature, option, sizeof option)) return FALSE;
    *out = std::strcmp(option, "False") != 0;
    return TRUE;
}

BOOL RenderingFunction::GetPagesPerSheet(DWORD* out) {
    char option[64] = {};
    if (!out || !GetFeatureOption("%PagePerSheet", option, sizeof option)) return FALSE;
    if (std::strcmp(option, "Booklet") == 0) *out = IsRawOnlyPrinter(printer_) ? 1 : 2;
    else *out = DWORD(std::strtoul(option, nullptr, 10));
    return TRUE;
}

BOOL RenderingFunction::WriteText(const char* text, DWORD length) {
    if (!text || !system_) return FALSE;
    if (!length) length = DWORD(std::strlen(text));
    return SUCCEEDED(system_->WriteSpoolBuf(text, length));
}

HRESULT RenderingFunction::WriteState(const void* data, DWORD size) {
    if (!system_) return E_FAIL;
    return system_->WriteProperty(GetName(), kSerialize, 1, size, data);
}

// --- container ---

FunctionContainer::FunctionContainer() {
    (void)Add(0, CreateDocumentMonitor());
    (void)Add(0, CreatePSProcServer());
}

FunctionContainer::~FunctionContainer() {
    for (DWORD i = 0; i < count_; ++i) PsDelete(entries_[i].function);
}

HRESULT FunctionContainer::Add(DWORD kind, RenderingFunction* function) {
    if (!function) return E_INVALIDARG;
    if (count_ >= kMaxFunctions) {
        PsDelete(function);
        return E_OUTOFMEMORY;
    }
    Entry& e = entries_[count_++];
    e.kind = kind ? 1 : 0;
    e.function = function;
    std::snprintf(e.name, sizeof e.name, "%s", function->GetName());
    e.status = S_OK;
    return S_OK;
}

HRESULT FunctionContainer::Initialize(RenderingSystem* system) {
    if (!system) return E_INVALIDARG;
    system_ = system;
    HRESULT result = S_OK;
    for (DWORD i = 0; i < count_; ++i) {
        Entry& e = entries_[i];
        if (firstDone_ && e.status != S_OK) continue;
        e.status = firstDone_ ? e.function->Attach(system) : e.function->Initialize(system);
        if (e.status < 0) {
            PS_LOG(kPsLogError, "Function[%s] initialization failed.\n", e.name);
            result = E_FAIL;
        }
    }
    firstDone_ = true;
    initialized_ = true;
    return result;
}

template <class F>
void FunctionContainer::each(DWORD kind, F call) {
    for (DWORD i = 0; i < count_; ++i) {
        Entry& e = entries_[i];
        if (e.kind != kind || e.status != S_OK) continue;
        e.status = call(e.function);
    }
}

HRESULT FunctionContainer::RaiseEvent(DWORD event, const WCHAR* name, DWORD value) {
    if (!initialized_) return E_FAIL;
    auto both = [&](auto call) {
        each(1, call);
        each(0, call);
    };
    switch (event) {
        case RF_STARTDOC: both([&](RenderingFunction* f) { return f->OnStartDoc(name, value); }); break;
        case RF_ENDDOC: both([](RenderingFunction* f) { return f->OnEndDoc(); }); break;
        case RF_BEGINSTREAM:
            each(1, [](RenderingFunction* f) { return f->OnBeginStreamFirst(); });
            both([](RenderingFunction* f) { return f->OnBeginStream(); });
            break;
        case RF_ENDSTREAM:
            both([](RenderingFunction* f) { return f->OnEndStream(); });
            each(1, [](RenderingFunction* f) { return f->OnEndStreamLast(); });
            break;
        case RF_STREAMREADY: both([](RenderingFunction* f) { return f->OnStreamReady(); }); break;
        case RF_ENDSTREAMPRE: both([](RenderingFunction* f) { return f->OnEndStreamPre(); }); break;
        case RF_INJECT: both([&](RenderingFunction* f) { return f->OnInject(value); }); break;
        case RF_RESERVED: return E_NOTIMPL;
        default: return E_INVALIDARG;
    }
    for (DWORD i = 0; i < count_; ++i)
        if (entries_[i].status < 0) return E_FAIL;
    return S_OK;
}

HRESULT FunctionContainer::DispatchProperty(const char* owner, const char* name, const void* data, DWORD size) {
    if (!owner || !data || !size) return E_INVALIDARG;
    if (!initialized_) return E_FAIL;
    HRESULT last = 1;
    for (DWORD i = 0; i < count_; ++i) {
        if (std::strcmp(entries_[i].name, owner) != 0) continue;
        last = entries_[i].function->ReadProperty(name, data, size);
        if (last == 0) break;
    }
    return last;
}

// --- JclHandler ---

namespace {

class JclHandler final : public RenderingFunction {
public:
    const char* GetName() override { return "JclHandler"; }

    HRESULT Initialize(RenderingSystem* system) override {
        HRESULT r = InitializeOnce(system);
        if (FAILED(r)) return r;
        if (kind_ == 1 || kind_ == 2) {
            char format[64] = {};
            if (!GetFeatureOption("%OutputFormat", format, sizeof format)) return E_FAIL;
            epsOrArchive_ = std::strcmp(format, "EPS") == 0 || std::strcmp(format, "Archive") == 0;
            DWORD flag = 0;
            if (!GetFeatureFlag("%CtrlDAfter", &flag)) return E_FAIL;
            ctrlDAfter_ = flag != 0;
            char spooling[64] = {};
            metafile_ = GetFeatureOption("%MetafileSpooling", spooling, sizeof spooling) &&
                        std::strcmp(spooling, "True") == 0;
        }
        return S_OK;
    }
    HRESULT OnStartDocRecorded() override {
        const BYTE state[3] = {BYTE(ctrlDAfter_), BYTE(epsOrArchive_), BYTE(metafile_)};
        return SUCCEEDED(WriteState(state, sizeof state)) ? S_OK : E_FAIL;
    }
    HRESULT LoadState(const void* data, DWORD size) override {
        if (size < 3) return E_INVALIDARG;
        const BYTE* b = static_cast<const BYTE*>(data);
        ctrlDAfter_ = b[0] != 0;
        epsOrArchive_ = b[1] != 0;
        metafile_ = b[2] != 0;
        return S_OK;
    }
    HRESULT OnStreamReady() override {
        if (epsOrArchive_ || headerWritten_) return S_OK;
        const HRESULT r = Attach(system_);
        if (FAILED(r)) return r;
        PrinterDataValue values(printer_);
        JclContext context(devmode_, &values, info_);
        OutputBuffer out(32 * 1024);
        if (WriteJobHeader(context, &out, metafile_) && out.Length() &&
            SUCCEEDED(system_->WriteDirect(out.Data(), out.Length())))
            headerWritten_ = true;
        return S_OK;
    }
    HRESULT OnEndStreamLast() override {
        if (epsOrArchive_ || ctrlDAfter_ || !headerWritten_) return S_OK;
        PrinterDataValue values(printer_);
        JclContext context(devmode_, &values, info_);
        OutputBuffer out(32 * 1024);
        if (WriteJobTrailer(context, &out) && out.Length()) (void)system_->WriteSpoolBuf(out.Data(), out.Length());
        return S_OK;
    }

private:
    bool ctrlDAfter_ = false;
    bool epsOrArchive_ = false;
    bool metafile_ = false;
    bool headerWritten_ = false;
};

constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class PropertyHandler final : public RenderingFunction {
public:
    const char* GetName() override { return "PropertyHandler"; }
};

class DocumentMonitor final : public RenderingFunction {
public:
    const char* GetName() override { return "DocumentMonitor"; }
    HRESULT Initialize(RenderingSystem* system) override {
        HRESULT r = InitializeOnce(system);
        if (FAILED(r)) return r;
        void* priv = FindPrivateDevmode(devmode_);
        if (!priv) return E_FAIL;
        PrinterDataValue values(printer_);
        DWORD use = 0;
        DmValue settings(priv, &values);
        const bool active = values.IsPSFeaturesDisabled(0) && values.HasCapability(kCapDocumentMonitor) &&
                            settings.Get("$UseDocumentMonitor", kDmU32, &use, sizeof use, FALSE) && use;
        return active ? S_OK : 1;
    }
    // The monitor's connection fails in this build: opening the job's record never succeeds,
    // so nothing is started and nothing is stopped.
};

}  // namespace

RenderingFunction* CreateJclHandler() { return PsNew<JclHandler>(); }
RenderingFunction* CreatePropertyHandler() { return PsNew<PropertyHandler>(); }
RenderingFunction* CreateDocumentMonitor() { return PsNew<DocumentMonitor>(); }

BOOL IsPropertyLine(const char* line) { return line && std::strncmp(line, "%TZPS PROPERTY ", 15) == 0; }

HRESULT ParseProperty(const char* line, char* owner, char* name, DWORD* type, DWORD* size, BYTE** data,
                      const char** next) {
    if (!line || !owner || !name || !type || !size || !data) return E_INVALIDARG;
    char typeText[81] = {};
    int bytes = 0;
    if (std::sscanf(line, "%%TZPS PROPERTY owner=%80s name=%80s type=%80s size=%d", owner, name, typeText, &bytes) < 4)
        return E_FAIL;
    const char* at = std::strstr(line, "data=");
    if (!at || bytes < 0 || bytes > 0x100000) return E_FAIL;
    at += 5;
    void* block = nullptr;
    if (bytes && !MemAlloc(nullptr, &block, DWORD(bytes))) return E_OUTOFMEMORY;
    BYTE* out = static_cast<BYTE*>(block);
    for (int i = 0; i < bytes; ++i) {
        const int hi = hexValue(at[0]);
        const int lo = hi < 0 ? -1 : hexValue(at[1]);
        if (lo < 0) {
            MemFree(block);
            return E_FAIL;
        }
        out[i] = BYTE(hi * 16 + lo);
        at += 2;
    }
    *type = 1;
    *size = DWORD(bytes);
    *data = out;
    // Past the line end that follows the data, never past the text's own end.
    if (next) *next = at + strnlen(at, 3);
    return S_OK;
}

// The property line a function's state travels in: one percent sign, the fields, the data in
// upper-case hex pairs and CR LF.
HRESULT FormatPropertyLine(const char* owner, const char* name, DWORD type, DWORD size, const void* data,
                           OutputBuffer* out) {
    if (type != 1) return E_NOTIMPL;
    if (!owner || !name || (!data && size) || !out) return E_INVALIDARG;
    if (!out->Printf("%%TZPS PROPERTY owner=%s name=%s type=%s size=%d data=", owner, name, "BINARY", int(size)))
        return E_FAIL;
    const BYTE* b = static_cast<const BYTE*>(data);
    for (DWORD i = 0; i < size; ++i) {
        const char pair[2] = {kHex[b[i] >> 4], kHex[b[i] & 15]};
        if (!out->Write(pair, 2)) return E_OUTOFMEMORY;
    }
    return out->Write("\r\n", 2) ? S_OK : E_OUTOFMEMORY;
}
