// The plug-in object the PostScript driver talks to: its signature and private device mode, the
// driver's interface it keeps, the capabilities and standard pages it answers for, and the
// printer and driver events it turns into the printer set-up. The sheets' operations and the
// document events are not served by this build (E_NOTIMPL), so the core shows its own pages;
// a driver too old for the plug-in's items gets a warning.
#include "oum_plugin.h"

#include <objbase.h>
#include <winddiui.h>
#include <winspool.h>

#include <prcomoem.h>

#include <cstring>

#include "ps_core.h"
#include "ps_devmode.h"
#include "ps_memory.h"
#include "ps_setup.h"
#include "ps_uicntrl.h"

namespace {

constexpr DWORD kSignature = kPrivateDevmodeSignature;
constexpr DWORD kVersion = kPrivateDevmodeVersion;
constexpr DWORD kInterfaceVersion = 0x00010000;
#ifndef DC_MEDIAREADY
constexpr WORD DC_MEDIAREADY = 29;
#endif

LONG g_locks = 0;

// What the spooler hands an upgrade at level 1: the printer, then the old driver's folder.
struct UpgradeInfo {
    LPWSTR pPrinterName;
    LPWSTR pOldDriverDirectory;
};

class OumPlugin final : public IPrintOemUI2 {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPrintOemUI) || IsEqualIID(iid, IID_IPrintOemUI2)) {
            if (IsEqualIID(iid, IID_IPrintOemUI2)) ui2_ = TRUE;
            *out = static_cast<IPrintOemUI2*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) PsDelete(this);
        return ULONG(left);
    }

    STDMETHODIMP GetInfo(DWORD mode, PVOID buffer, DWORD size, PDWORD needed) override {
        DWORD value = 0;
        switch (mode) {
        case OEMGI_GETSIGNATURE: value = kSignature; break;
        case OEMGI_GETINTERFACEVERSION: value = kInterfaceVersion; break;
        case OEMGI_GETVERSION: value = kVersion; break;
        default:
            if (needed) *needed = 0;
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        if (!needed) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        *needed = sizeof value;
        if (!buffer || size < sizeof value) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return E_FAIL;
        }
        std::memcpy(buffer, &value, sizeof value);
        return S_OK;
    }

    STDMETHODIMP DevMode(DWORD mode, POEMDMPARAM param) override {
        if (!param || mode < OEMDM_SIZE || mode > OEMDM_MERGE) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        BOOL ok = FALSE;
        switch (mode) {
        case OEMDM_SIZE:
            ok = GetPrivateDevmodeSize(&param->cbBufSize);
            break;
        case OEMDM_DEFAULT:
            ok = SetDefaultPrivateDevmode(param->pOEMDMOut) && FillPrinterDefaults(param->hPrinter, param->pOEMDMOut);
            break;
        case OEMDM_CONVERT:
            ok = ConvertPrivateDevmode(param->pOEMDMOut, param->pOEMDMIn, param->cbBufSize, inRoom(param));
            break;
        case OEMDM_MERGE:
            ok = MergePrivateDevmode(param->pOEMDMOut, param->pOEMDMIn, param->cbBufSize);
            break;
        }
        return ok ? S_OK : E_FAIL;
    }

    STDMETHODIMP PublishDriverInterface(IUnknown* driver) override {
        if (core_) return S_OK;
        if (!driver) return E_FAIL;
        void* core = nullptr;
        if (FAILED(driver->QueryInterface(IID_IPrintCoreUI2, &core)) || !core) {
            core_ = nullptr;
            return E_FAIL;
        }
        core_ = static_cast<IPrintCoreUI2*>(core);
        return S_OK;
    }

    // A driver that never asked for IPrintOemUI2 or gave no IPrintCoreUI2 cannot carry the
    // plug-in's items: the user is told, and the core shows its own. The items of a driver that
    // can come with the pages of a later build.
    STDMETHODIMP CommonUIProp(DWORD, POEMCUIPPARAM) override {
        if (!ui2_ || !core_) (void)UiMessageBox(nullptr, MAKEINTRESOURCEW(kPsStrIncompatibleDriver), MB_ICONWARNING);
        return E_NOTIMPL;
    }
    STDMETHODIMP DocumentPropertySheets(PPROPSHEETUI_INFO, LPARAM) override { return E_NOTIMPL; }
    STDMETHODIMP DevicePropertySheets(PPROPSHEETUI_INFO, LPARAM) override { return E_NOTIMPL; }
    STDMETHODIMP DevQueryPrintEx(POEMUIOBJ, struct _DEVQUERYPRINT_INFO*, PDEVMODEW, PVOID) override { return E_NOTIMPL; }

    STDMETHODIMP DeviceCapabilities(POEMUIOBJ, HANDLE, PWSTR, WORD capability, PVOID, PDEVMODEW, PVOID, DWORD,
                                    DWORD*) override {
        return capability == DC_MEDIAREADY ? E_NOTIMPL : S_OK;
    }

    STDMETHODIMP UpgradePrinter(DWORD, PBYTE data) override {
        const auto* info = reinterpret_cast<const UpgradeInfo*>(data);
        if (!info || !info->pPrinterName) return E_FAIL;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (!OpenPrinterW(info->pPrinterName, &printer, &all)) return E_FAIL;
        (void)InitializePrinterData(printer, FALSE);
        ClosePrinter(printer);
        return S_OK;
    }

    STDMETHODIMP PrinterEvent(PWSTR name, INT event, DWORD flags, LPARAM lParam) override {
        return HandlePrinterEvent(name, event, flags, lParam) ? S_OK : E_FAIL;
    }

    STDMETHODIMP DriverEvent(DWORD event, DWORD level, LPBYTE info, LPARAM lParam) override {
        const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(info);
        if (event == DRIVER_EVENT_INITIALIZE && level == 3 && driver && driver->cVersion == 3 && driver->pName)
            (void)HandlePrinterEvent(driver->pName, PRINTER_EVENT_INITIALIZE, 0, lParam);
        return S_OK;
    }

    STDMETHODIMP QueryColorProfile(HANDLE, POEMUIOBJ, PDEVMODEW, PVOID, ULONG, VOID*, ULONG*, ULONG*) override {
        return E_NOTIMPL;
    }
    STDMETHODIMP FontInstallerDlgProc(HWND, UINT, WPARAM, LPARAM) override { return E_NOTIMPL; }
    STDMETHODIMP UpdateExternalFonts(HANDLE, HANDLE, PWSTR) override { return E_NOTIMPL; }
    STDMETHODIMP QueryJobAttributes(HANDLE, PDEVMODEW, DWORD, LPBYTE) override { return E_NOTIMPL; }
    STDMETHODIMP HideStandardUI(DWORD mode) override { return mode == OEMCUIP_DOCPROP ? S_OK : E_NOTIMPL; }
    STDMETHODIMP DocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID, PINT result) override {
        if (result) *result = 0;
        return E_NOTIMPL;
    }

    ~OumPlugin() {
        if (core_) core_->Release();
    }

private:
    // What the input device mode leaves for the private part: never read past its driver extra.
    static DWORD inRoom(const OEMDMPARAM* param) {
        const DEVMODEW* in = param->pPublicDMIn;
        if (!in || !param->pOEMDMIn) return kPrivateDevmodeSize;
        const BYTE* start = reinterpret_cast<const BYTE*>(in);
        const BYTE* end = start + in->dmSize + in->dmDriverExtra;
        const BYTE* part = static_cast<const BYTE*>(param->pOEMDMIn);
        return part >= start && part < end ? DWORD(end - part) : kPrivateDevmodeSize;
    }

    LONG refs_ = 1;
    IPrintCoreUI2* core_ = nullptr;
    // Set when the driver asked for IPrintOemUI2.
    BOOL ui2_ = FALSE;
};

class OumClassFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ULONG(InterlockedIncrement(&refs_)); }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG left = InterlockedDecrement(&refs_);
        if (left == 0) PsDelete(this);
        return ULONG(left);
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (out) *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        OumPlugin* plugin = PsNew<OumPlugin>();
        if (!plugin) return E_OUTOFMEMORY;
        const HRESULT hr = plugin->QueryInterface(iid, out);
        plugin->Release();
        return hr;
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock) InterlockedIncrement(&g_locks);
        else InterlockedDecrement(&g_locks);
        return S_OK;
    }

private:
    LONG refs_ = 1;
};

}  // namespace

HRESULT CreateOumClassFactory(REFIID iid, void** out) {
    OumClassFactory* factory = PsNew<OumClassFactory>();
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
}

LONG OumServerLocks() { return InterlockedCompareExchange(&g_locks, 0, 0); }
