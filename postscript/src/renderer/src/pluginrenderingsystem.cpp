// The rendering plug-in object: IPrintOemPS2 for the driver, the rendering system for the
// functions, the four hooks in front of the driver's own entry points, and the document's
// information and buffered output.
#include <atomic>
#include <cstring>
#include <new>

#include <winspool.h>

#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_jobinfo.h"
#include "ps_memory.h"
#include "ps_option_config.h"
#include "ps_pdvalue.h"
#include "ps_rendering.h"

namespace {

constexpr char kPsSource[] = "pluginrenderingsystem.cpp";

std::atomic<LONG> g_locks{0};

struct DocumentInfo {
    bool ended = false;
    bool direct = false;
    JobInfoBlock* info = nullptr;
    OutputBuffer* output = nullptr;
};

class PluginRenderingSystem;

struct OemPdev {
    PFN_DrvStartDoc startDoc;
    PFN_DrvEndDoc endDoc;
    PFN_DrvSendPage sendPage;
    PFN_DrvEscape escape;
    PluginRenderingSystem* system;
    FunctionContainer* container;
    DocumentInfo* document;
    RECTL margins;
};

PDEVOBJ devobjOf(SURFOBJ* surface) { return surface ? reinterpret_cast<PDEVOBJ>(surface->dhpdev) : nullptr; }
OemPdev* pdevOf(PDEVOBJ devobj) { return devobj ? static_cast<OemPdev*>(devobj->pdevOEM) : nullptr; }

template <class F>
F driverEntry(const DRVENABLEDATA* pded, ULONG index) {
    if (!pded || !pded->pdrvfn) return nullptr;
    for (ULONG i = 0; i < pded->c; ++i)
        if (pded->pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void*>(pded->pdrvfn[i].pfn));
    return nullptr;
}

BOOL APIENTRY OemStartDocHook(SURFOBJ* surface, LPWSTR documentName, DWORD jobId);
BOOL APIENTRY OemEndDocHook(SURFOBJ* surface, FLONG flags);
BOOL APIENTRY OemSendPageHook(SURFOBJ* surface);
ULONG APIENTRY OemEscapeHook(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out);

#define HOOK(index, f) {index, reinterpret_cast<PFN>(reinterpret_cast<void*>(&f))}
DRVFN kHooks[] = {
    HOOK(INDEX_DrvSendPage, OemSendPageHook),
    HOOK(INDEX_DrvEscape, OemEscapeHook),
    HOOK(INDEX_DrvStartDoc, OemStartDocHook),
    HOOK(INDEX_DrvEndDoc, OemEndDocHook),
};

class PluginRenderingSystem final : public IPrintOemPS2, public RenderingSystem {
public:
    PluginRenderingSystem() { ++g_locks; }
    ~PluginRenderingSystem() override {
        if (core2_) core2_->Release();
        if (published_) published_->Release();
        --g_locks;
    }

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(iid, IID_IPrintOemPS2)) askedPS2_ = true;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintOemPS) || IsEqualIID(iid, IID_IPrintOemPS2)) {
            *out = static_cast<IPrintOemPS2*>(this);
            AddRef();
            return S_OK;
        }
        PS_LOG(kPsLogError, "unsupported interface id.\n");
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(++refs_); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG n = --refs_;
        if (n == 0) {
            this->~PluginRenderingSystem();
            HeapFree(GetProcessHeap(), 0, this);
        }
        return ULONG(n);
    }

    // IPrintOemPS
    STDMETHODIMP GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
        if (!needed) return E_INVALIDARG;
        *needed = 4;
        if (!buffer || size < 4) return E_FAIL;
        switch (mode) {
            case OEMGI_GETSIGNATURE: std::memcpy(buffer, "DFBF", 4); return S_OK;
            case OEMGI_GETINTERFACEVERSION: {
                const DWORD v = 0x10000;
                std::memcpy(buffer, &v, 4);
                return S_OK;
            }
            case OEMGI_GETVERSION: std::memcpy(buffer, "0140", 4); return S_OK;
            default: return E_NOTIMPL;
        }
    }
    STDMETHODIMP DevMode(DWORD mode, POEMDMPARAM param) override {
        if (!param) return E_INVALIDARG;
        BOOL ok = FALSE;
        switch (mode) {
            case OEMDM_SIZE: ok = GetPrivateDevmodeSize(&param->cbBufSize); break;
            case OEMDM_DEFAULT:
                ok = param->pOEMDMOut && SetDefaultPrivateDevmode(param->pOEMDMOut) &&
                     (!param->hPrinter || FillPrinterDefaults(param->hPrinter, param->pOEMDMOut));
                break;
            case OEMDM_CONVERT:
                ok = param->pOEMDMIn && param->pOEMDMOut &&
                     ConvertPrivateDevmode(param->pOEMDMOut, param->pOEMDMIn, param->cbBufSize);
                break;
            case OEMDM_MERGE:
                ok = param->pOEMDMIn && param->pOEMDMOut &&
                     MergePrivateDevmode(param->pOEMDMOut, param->pOEMDMIn, param->cbBufSize);
                if (ok && param->pPublicDMOut) {
                    PrinterDataValue values(param->hPrinter);
                    DmValue settings(param->pOEMDMOut, &values);
                    char type[32] = {};
                    if (settings.Get("$JobType", kDmOption, type, sizeof type, FALSE) && std::strcmp(type, "Proof") == 0)
                        param->pPublicDMOut->dmCollate = 1;
                }
                break;
            default: return E_NOTIMPL;
        }
        return ok ? S_OK : E_FAIL;
    }
    STDMETHODIMP EnableDriver(DWORD, DWORD, PDRVENABLEDATA data) override {
        if (!data) return E_INVALIDARG;
        data->iDriverVersion = 0x10000;
        data->c = sizeof kHooks / sizeof kHooks[0];
        data->pdrvfn = kHooks;
        return S_OK;
    }
    STDMETHODIMP DisableDriver() override {
        if (core2_) core2_->Release();
        if (published_) published_->Release();
        core2_ = nullptr;
        published_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP EnablePDEV(PDEVOBJ devobj, PWSTR, ULONG, HSURF*, ULONG, GDIINFO*, ULONG, DEVINFO* devInfo,
                            DRVENABLEDATA* pded, PVOID* out) override {
        if (!devobj || !out) return E_INVALIDARG;
        *out = nullptr;
        PrinterDataValue values(devobj->hPrinter);
        const bool featuresOff = values.IsPSFeaturesDisabled(0) != FALSE;
        if (featuresOff) {
            OptionConfigFile presets(devobj->hPrinter);
            if (IsRefusedByPreConfig(&values, presets, devobj->pPublicDM)) return E_FAIL;
        }
        devobj_ = devobj;
        void* place = nullptr;
        if (!MemAllocZero(&place, sizeof(OemPdev))) {
            PS_LOG(kPsLogError, "cannot allocate OEM PDEV.\n");
            return E_FAIL;
        }
        auto* pdev = static_cast<OemPdev*>(place);
        pdev->startDoc = driverEntry<PFN_DrvStartDoc>(pded, INDEX_DrvStartDoc);
        pdev->endDoc = driverEntry<PFN_DrvEndDoc>(pded, INDEX_DrvEndDoc);
        pdev->sendPage = driverEntry<PFN_DrvSendPage>(pded, INDEX_DrvSendPage);
        pdev->escape = driverEntry<PFN_DrvEscape>(pded, INDEX_DrvEscape);
        pdev->system = this;
        pdev->margins = margins_;
        if (!featuresOff && devInfo) {
            DWORD status = values.GetJobAccountStatus(kPdPrinter);
            char type[32] = {};
            void* priv = FindPrivateDevmode(devobj->pPublicDM);
            if (!status && priv) {
                DmValue settings(priv, &values);
                status = settings.Get("$JobType", kDmOption, type, sizeof type, FALSE) && std::strcmp(type, "Normal") != 0;
            }
            if (status) devInfo->flGraphicsCaps |= GCAPS_DONTJOURNAL;
        }
        *out = pdev;
        return S_OK;
    }
    STDMETHODIMP DisablePDEV(PDEVOBJ devobj) override {
        if (!devobj) return E_INVALIDARG;
        OemPdev* pdev = pdevOf(devobj);
        if (!pdev) return S_OK;
        PsDelete(pdev->container);
        freeDocument(pdev->document);
        MemFree(pdev);
        devobj->pdevOEM = nullptr;
        if (devobj_ == devobj) devobj_ = nullptr;
        return S_OK;
    }
    STDMETHODIMP ResetPDEV(PDEVOBJ oldObj, PDEVOBJ newObj) override {
        if (!oldObj || !newObj) return E_INVALIDARG;
        OemPdev* from = pdevOf(oldObj);
        OemPdev* to = pdevOf(newObj);
        if (!from || !to) return S_OK;
        to->document = from->document;
        to->container = from->container;
        from->document = nullptr;
        from->container = nullptr;
        devobj_ = newObj;
        // The document goes on through this object, which has not started one: its functions
        // write through the new driver's core.
        if (to->container && (!wrapCore(newObj) || FAILED(to->container->Initialize(this)))) return E_FAIL;
        return S_OK;
    }
    STDMETHODIMP PublishDriverInterface(IUnknown* core) override {
        if (!core) return E_INVALIDARG;
        if (published_) published_->Release();
        published_ = core;
        core->AddRef();
        return S_OK;
    }
    STDMETHODIMP Command(PDEVOBJ devobj, DWORD index, PVOID, DWORD, PDWORD result) override {
        if (!devobj || !result) return E_INVALIDARG;
        devobj_ = devobj;
        *result = 0;
        if (!askedPS2_) return S_OK;
        OemPdev* pdev = pdevOf(devobj);
        if (!pdev || !pdev->container) return E_FAIL;
        FunctionContainer* c = pdev->container;
        HRESULT r = S_OK;
        if (index == PSINJECT_BEGINSTREAM) {
            if (!pdev->document) return E_FAIL;
            if (pdev->document->direct) {
                r = c->RaiseEvent(RF_BEGINSTREAM);
                if (SUCCEEDED(r)) r = c->RaiseEvent(RF_STREAMREADY);
                if (SUCCEEDED(r)) r = c->RaiseEvent(RF_INJECT, nullptr, index);
            } else {
                r = c->RaiseEvent(RF_INJECT, nullptr, index);
            }
        } else if (index == PSINJECT_ENDSTREAM) {
            r = c->RaiseEvent(RF_INJECT, nullptr, index);
            if (SUCCEEDED(r)) r = c->RaiseEvent(RF_ENDSTREAMPRE);
            if (SUCCEEDED(r)) r = c->RaiseEvent(RF_ENDSTREAM);
        } else {
            r = c->RaiseEvent(RF_INJECT, nullptr, index);
        }
        return r;
    }

    // IPrintOemPS2
    STDMETHODIMP WritePrinter(PDEVOBJ devobj, PVOID buffer, DWORD size, PDWORD written) override {
        if (!devobj || !buffer || !size) return S_OK;
        OemPdev* pdev = pdevOf(devobj);
        DocumentInfo* doc = pdev ? pdev->document : nullptr;
        if (!doc || doc->direct) {
            DWORD done = 0;
            if (!::WritePrinter(devobj->hPrinter, buffer, size, &done)) return HRESULT(0x80070000 | (GetLastError() & 0xFFFF));
            if (written) *written = done;
            return S_OK;
        }
        if (!doc->output->Write(buffer, size)) return E_OUTOFMEMORY;
        if (written) *written = size;
        if (doc->output->Length() > kFlushThreshold) flush(devobj, pdev);
        return S_OK;
    }
    STDMETHODIMP GetPDEVAdjustment(PDEVOBJ, DWORD type, PVOID buffer, DWORD size, BOOL* done) override {
        if (type == PDEV_ADJUST_PAPER_MARGIN_TYPE && buffer && size >= sizeof(RECTL)) {
            std::memcpy(&margins_, buffer, sizeof(RECTL));
            if (done) *done = TRUE;
        }
        return S_OK;
    }

    // RenderingSystem
    DWORD GetKind() override { return kRenderingSystemKind; }
    PDEVOBJ GetDevObj() override { return devobj_; }
    IPrintCorePS2* GetCore() override { return core2_; }
    HANDLE GetPrinterHandle() override { return devobj_ ? devobj_->hPrinter : nullptr; }
    PDEVMODEW GetPublicDevmode() override { return devobj_ ? devobj_->pPublicDM : nullptr; }
    JobInfoBlock* GetJobInfo() override {
        OemPdev* pdev = pdevOf(devobj_);
        return pdev && pdev->document ? pdev->document->info : nullptr;
    }
    const RECTL* GetMargins() override { return &margins_; }
    HRESULT WriteProperty(const char* owner, const char* name, DWORD type, DWORD size, const void* data) override {
        OutputBuffer line(256);
        const HRESULT r = FormatPropertyLine(owner, name, type, size, data, &line);
        if (FAILED(r)) return r;
        return WriteDirect(line.Data(), line.Length());
    }
    HRESULT WriteDirect(const void* buffer, DWORD size) override {
        if (!buffer) return E_INVALIDARG;
        if (!devobj_) return E_FAIL;
        DWORD written = 0;
        return ::WritePrinter(devobj_->hPrinter, const_cast<void*>(buffer), size, &written) && written == size ? S_OK
                                                                                                             : E_FAIL;
    }
    HRESULT WriteSpoolBuf(const void* buffer, DWORD size) override {
        if (!core2_ || !devobj_) return E_FAIL;
        DWORD written = 0;
        return core2_->DrvWriteSpoolBuf(devobj_, const_cast<void*>(buffer), size, &written);
    }

    // The published core, wrapped for the printer's description, once per object.
    bool wrapCore(PDEVOBJ devobj) {
        if (core2_) return true;
        IPrintCorePS2* core = nullptr;
        if (!published_ || FAILED(published_->QueryInterface(IID_IPrintCorePS2, reinterpret_cast<void**>(&core))) ||
            !core)
            return false;
        core2_ = WrapCoreForPrinter(core, devobj->hPrinter);
        core->Release();
        return core2_ != nullptr;
    }

    // Hooks
    BOOL startDoc(SURFOBJ* surface, LPWSTR name, DWORD jobId) {
        PDEVOBJ devobj = devobjOf(surface);
        OemPdev* pdev = pdevOf(devobj);
        if (!pdev) return FALSE;
        if (!wrapCore(devobj)) return FALSE;
        if (!startDocument(devobj, pdev, name, jobId)) return FALSE;
        return pdev->startDoc ? pdev->startDoc(surface, name, jobId) : TRUE;
    }
    BOOL endDoc(SURFOBJ* surface, FLONG flags) {
        PDEVOBJ devobj = devobjOf(surface);
        OemPdev* pdev = pdevOf(devobj);
        if (!pdev) return FALSE;
        devobj_ = devobj;
        if (pdev->container && SUCCEEDED(pdev->container->RaiseEvent(RF_ENDDOC)) && pdev->document)
            pdev->document->ended = true;
        const BOOL r = pdev->endDoc ? pdev->endDoc(surface, flags) : TRUE;
        // A document that sent no page still goes out whole.
        if (pdev->document && !pdev->document->direct) flush(devobj, pdev);
        return r;
    }
    BOOL sendPage(SURFOBJ* surface) {
        PDEVOBJ devobj = devobjOf(surface);
        OemPdev* pdev = pdevOf(devobj);
        if (!pdev) return FALSE;
        PrinterDataValue values(devobj->hPrinter);
        if (!values.IsPSFeaturesDisabled(0) && pdev->document) flush(devobj, pdev);
        return pdev->sendPage ? pdev->sendPage(surface) : TRUE;
    }
    ULONG escape(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
        PDEVOBJ devobj = devobjOf(surface);
        OemPdev* pdev = pdevOf(devobj);
        if (code == QUERYESCSUPPORT) {
            if (!in) return 0;
            DWORD asked = 0;
            if (inSize >= 4) std::memcpy(&asked, in, 4);
            if (asked == kJobInfoEscape) return 1;
        } else if (code == kJobInfoEscape) {
            loadJobInfoEscape(pdev, in, inSize);
            return 1;
        }
        return pdev && pdev->escape ? pdev->escape(surface, code, inSize, in, outSize, out) : 0;
    }

private:
    static void freeDocument(DocumentInfo* doc) {
        if (!doc) return;
        PsDelete(doc->info);
        PsDelete(doc->output);
        PsDelete(doc);
    }

    static void loadJobInfoEscape(OemPdev* pdev, const void* in, ULONG size) {
        if (pdev && pdev->document) (void)LoadJobInfoEscape(pdev->document->info, in, size);
    }

    BOOL startDocument(PDEVOBJ devobj, OemPdev* pdev, LPWSTR name, DWORD jobId) {
        devobj_ = devobj;
        PrinterDataValue values(devobj->hPrinter);
        const bool featuresOff = values.IsPSFeaturesDisabled(0) != FALSE;
        if (name && jobId) {
            if (!pdev->document) {
                DocumentInfo* doc = PsNew<DocumentInfo>();
                if (doc) {
                    doc->info = PsNew<JobInfoBlock>(nullptr, FALSE);
                    doc->output = PsNew<OutputBuffer>(64 * 1024);
                }
                if (!doc || !doc->info || !doc->output || !doc->info->Block()) {
                    freeDocument(doc);
                    PS_LOG(kPsLogError, "Cannot create the DocumentInfo.");
                    return FALSE;
                }
                doc->direct = featuresOff;
                pdev->document = doc;
            }
            JobInfoBlock* info = pdev->document->info;
            char option[64] = {};
            if (ReadDriverOption(core2_, devobj, devobj->hPrinter, "%PagePerSheet", option, sizeof option)) {
                const WORD n = std::strcmp(option, "Booklet") == 0 ? (IsRawOnlyPrinter(devobj->hPrinter) ? 1 : 2)
                                                                  : WORD(std::strtoul(option, nullptr, 10));
                info->SetWord(kJobInfoPagesPerSheet, n);
            }
            if (!info->IsSet(kJobInfoDocumentName)) info->SetText(kJobInfoDocumentName, name);
            (void)info->FillFromPrinterAndJob(devobj->hPrinter, jobId);
            if (pdev->document->direct) {
                (void)info->FillFromPrinterValues(&values, kPdUser);
                (void)info->FillJobControlItems(&values, devobj->pPublicDM);
            }
        }
        if (pdev->document && pdev->document->ended) {
            PsDelete(pdev->container);
            pdev->container = nullptr;
            pdev->document->ended = false;
            if (!featuresOff) pdev->document->direct = false;
        }
        if (!pdev->container) {
            FunctionContainer* c = PsNew<FunctionContainer>();
            RenderingFunction* property = CreatePropertyHandler();
            RenderingFunction* jcl = CreateJclHandler();
            bool ok = c && property && jcl && SUCCEEDED(property->Initialize(this)) && SUCCEEDED(jcl->Initialize(this));
            if (ok) ok = SUCCEEDED(c->Initialize(this));
            if (ok) {
                ok = SUCCEEDED(c->Add(1, property));
                property = nullptr;
                if (ok) ok = SUCCEEDED(c->Add(1, jcl));
                jcl = nullptr;
            }
            PsDelete(property);
            PsDelete(jcl);
            if (!ok) {
                PsDelete(c);
                PS_LOG(kPsLogError, "cannot create the Function, StartDoc failed.\n");
                return FALSE;
            }
            pdev->container = c;
        }
        if (name && jobId && pdev->document->direct && FAILED(pdev->container->RaiseEvent(RF_STARTDOC, name, jobId))) {
            PS_LOG(kPsLogError, "RF_STARTDOC event failed.\n");
            return FALSE;
        }
        return TRUE;
    }

    // Buffered output goes out: first the job's start and the header, straight to the spooler,
    // then everything the driver wrote so far in one call.
    void flush(PDEVOBJ devobj, OemPdev* pdev) {
        DocumentInfo* doc = pdev->document;
        if (!doc || doc->direct) return;
        doc->direct = true;
        devobj_ = devobj;
        PrinterDataValue values(devobj->hPrinter);
        if (!values.IsPSFeaturesDisabled(0) && pdev->container) {
            WCHAR name[262] = {};
            (void)doc->info->GetTextW(kJobInfoDocumentName, name, sizeof name * 2);
            (void)pdev->container->RaiseEvent(RF_STARTDOC, name, doc->info->GetDword(kJobInfoJobId));
            (void)pdev->container->RaiseEvent(RF_BEGINSTREAM);
            (void)pdev->container->RaiseEvent(RF_STREAMREADY);
        }
        if (doc->output->Length()) {
            DWORD written = 0;
            if (!::WritePrinter(devobj->hPrinter, const_cast<BYTE*>(doc->output->Data()), doc->output->Length(), &written))
                PS_LOG(kPsLogError, "WritePrinter failed (%u).\n", unsigned(GetLastError()));
        }
        doc->output->Clear();
    }

    std::atomic<LONG> refs_{1};
    IUnknown* published_ = nullptr;
    IPrintCorePS2* core2_ = nullptr;
    PDEVOBJ devobj_ = nullptr;
    RECTL margins_ = {};
    bool askedPS2_ = false;
};

PluginRenderingSystem* systemOf(SURFOBJ* surface) {
    OemPdev* pdev = pdevOf(devobjOf(surface));
    return pdev ? pdev->system : nullptr;
}

BOOL APIENTRY OemStartDocHook(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
    PluginRenderingSystem* s = systemOf(surface);
    return s ? s->startDoc(surface, documentName, jobId) : FALSE;
}
BOOL APIENTRY OemEndDocHook(SURFOBJ* surface, FLONG flags) {
    PluginRenderingSystem* s = systemOf(surface);
    return s ? s->endDoc(surface, flags) : FALSE;
}
BOOL APIENTRY OemSendPageHook(SURFOBJ* surface) {
    PluginRenderingSystem* s = systemOf(surface);
    return s ? s->sendPage(surface) : FALSE;
}
ULONG APIENTRY OemEscapeHook(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    PluginRenderingSystem* s = systemOf(surface);
    if (!s) return escape == QUERYESCSUPPORT && in && inSize >= 4 && *static_cast<DWORD*>(in) == kJobInfoEscape;
    return s->escape(surface, escape, inSize, in, outSize, out);
}

}  // namespace

BOOL IsRefusedByPreConfig(PrinterDataValue* values, const OptionConfigFile& presets, const DEVMODEW* devmode) {
    if (!values || !values->IsPSFeaturesDisabled(0)) return FALSE;
    const PresetEntry* jobType = presets.Find("$JobType");
    if (!jobType || !jobType->enforced || std::strcmp(jobType->value, "Secure") != 0) return FALSE;
    WCHAR user[130] = {};
    const BOOL named = values->GetText(WTEXT("OEMSecurePrintUserName"), user, sizeof user, kPdUser) && user[0];
    if (named && IsOptionInstalled(values->Printer(), devmode ? FindPrivateDevmode(devmode) : nullptr)) return FALSE;
    PS_LOG(kPsLogWarn, "Force dis-printing by PreConfig.\n");
    return TRUE;
}

// The job information psdialogs sends: "SPZT" and the serialised block. Nothing is read past the
// escape's size; a wrong tag changes nothing.
BOOL LoadJobInfoEscape(JobInfoBlock* info, const void* in, ULONG size) {
    if (!info || !in || size < 4) return FALSE;
    DWORD tag = 0;
    std::memcpy(&tag, in, 4);
    if (tag != kJobInfoTag) return FALSE;
    return info->LoadSerialised(static_cast<const BYTE*>(in) + 4, DWORD(size - 4));
}

HRESULT CreatePluginRenderingSystem(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    void* place = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PluginRenderingSystem));
    if (!place) {
        PS_LOG(kPsLogError, "cannot create the PluginRenderingSystem.\n");
        return E_OUTOFMEMORY;
    }
    auto* object = new (place) PluginRenderingSystem();
    const HRESULT r = object->QueryInterface(iid, out);
    object->Release();
    return r;
}

LONG RenderServerLocks() { return g_locks.load(); }
void RenderServerLock(BOOL lock) {
    if (lock) ++g_locks;
    else --g_locks;
}
