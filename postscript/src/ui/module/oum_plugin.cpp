// The plug-in object the PostScript driver talks to: its signature and private device mode, the
// driver's interface it keeps, the capabilities and standard pages it answers for, and the
// printer and driver events it turns into the printer set-up, and the document sheet's
// "Advanced" tree of every setting of the printer, and the document events of its DCs. The
// printer sheet's page is not served by this build (E_NOTIMPL); a driver too old for the
// plug-in's items gets a warning.

// The common sheet's records carry UTF-16 texts, as Windows declares them for a Unicode build.
#if defined(_WIN32) && !defined(UNICODE)
#define UNICODE
#define _UNICODE
#endif
#include "oum_plugin.h"

#include <objbase.h>
#include <winddiui.h>
#include <winspool.h>

#include <prcomoem.h>
#include <prsht.h>

#include <cstring>

#include "ps_core.h"
#include "ps_coreproxy.h"
#include "ps_features.h"
#include "ps_model.h"
#include "ps_treepage.h"
#include "ps_devmode.h"
#include "ps_docevents.h"
#include "ps_pdvalue.h"
#include "ps_memory.h"
#include "ps_setup.h"
#include "ps_uicntrl.h"
#include "ps_config_page.h"
#include "ps_dialogs.h"

namespace {

constexpr DWORD kSignature = kPrivateDevmodeSignature;
constexpr DWORD kVersion = kPrivateDevmodeVersion;
constexpr DWORD kInterfaceVersion = 0x00010000;
#ifndef DC_MEDIAREADY
constexpr WORD DC_MEDIAREADY = 29;
#endif

LONG g_locks = 0;

constexpr DWORD kStrTreeName = 21405, kStrCallerName = 21406, kStrAdvanced = 24100;
constexpr DWORD kTreeIcon = 64082;
constexpr DWORD kSavedSelections = 256;
// The sheet's flag that the user may not change the settings.
constexpr DWORD kSheetNoPermission = 0x20;
// The printer sheet's flag (DPS_NOPERMISSION).
constexpr DWORD kPrinterSheetNoPermission = 0x0001;

// The core's option items the last fill call handed over, for the next sheet's set-up.
OPTITEM* g_driverItems = nullptr;
DWORD g_driverItemCount = 0;

// One CommonUIProp record a sheet, from the core's heap, which frees it.
struct CommonUiRecord {
    IPrintCoreUI2* core;
    LONG saved[kSavedSelections];
    DWORD flags;
};

LONG APIENTRY DocTreeCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem) {
    auto* record = oem ? static_cast<CommonUiRecord*>(oem->pOEMUserData) : nullptr;
    if (!record || !param) return CPSUICB_ACTION_NONE;
    switch (param->Reason) {
    case CPSUICB_REASON_APPLYNOW:
        return CPSUICB_ACTION_ITEMS_APPLIED;
    case CPSUICB_REASON_SETACTIVE:
        for (DWORD i = 0; i < oem->cDrvOptItems && i < kSavedSelections; ++i) record->saved[i] = oem->pDrvOptItems[i].Sel;
        return CPSUICB_ACTION_NONE;
    case CPSUICB_REASON_ITEMS_REVERTED:
        for (DWORD i = 0; i < oem->cDrvOptItems && i < kSavedSelections; ++i)
            if (oem->pDrvOptItems[i].Flags & OPTIF_HIDE) oem->pDrvOptItems[i].Sel = record->saved[i];
        return CPSUICB_ACTION_NONE;
    default:
        return CPSUICB_ACTION_NONE;
    }
}

LONG APIENTRY DeviceTreeCallback(PCPSUICBPARAM param, POEMCUIPPARAM oem) {
    if (!oem || !oem->pOEMUserData || !param) return CPSUICB_ACTION_NONE;
    return param->Reason == CPSUICB_REASON_SEL_CHANGED || param->Reason == CPSUICB_REASON_SETACTIVE
               ? CPSUICB_ACTION_OPTIF_CHANGED
               : CPSUICB_ACTION_NONE;
}

// An item's name given as a string id of the common sheet.
bool nameIsId(const OPTITEM& item, DWORD id) {
    const auto value = reinterpret_cast<ULONG_PTR>(item.pName);
    return (value >> 16) == 0 && value == id;
}

// One document sheet: the tree page's session first, which its callback finds through the
// sheet's pOEMUserData.
struct SheetContext {
    TreeSession session;
    HANDLE group;
    HMODULE resources;
    WCHAR helpFile[MAX_PATH];
    DEVMODEW* devmode;
    OPTITEM* driverItems;
    DWORD driverItemCount;
    WCHAR callerName[128];
    WCHAR tabName[64];
    WCHAR itemName[320];
    DLGPAGE page;
    COMPROPSHEETUI ui;
};

void formatName(WCHAR* out, DWORD chars, const WCHAR* format, const WCHAR* value) {
    DWORD n = 0;
    for (const WCHAR* p = format; p && *p && n + 1 < chars; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            for (const WCHAR* v = value; v && *v && n + 1 < chars; ++v) out[n++] = *v;
            ++p;
            continue;
        }
        out[n++] = *p;
    }
    out[n] = 0;
}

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
    STDMETHODIMP CommonUIProp(DWORD mode, POEMCUIPPARAM param) override {
        if (!ui2_ || !core_) {
            (void)UiMessageBox(nullptr, MAKEINTRESOURCEW(kPsStrIncompatibleDriver), MB_ICONWARNING);
            return E_NOTIMPL;
        }
        if ((mode != OEMCUIP_DOCPROP && mode != OEMCUIP_PRNPROP) || !param) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        if (!param->pOEMOptItems) {
            // The count call: the record, the callback, and the plug-in's own items (none in
            // this build: the user paper size item comes with the pages).
            void* record = param->hOEMHeap ? HeapAlloc(param->hOEMHeap, HEAP_ZERO_MEMORY, sizeof(CommonUiRecord)) : nullptr;
            if (!record) return E_FAIL;
            static_cast<CommonUiRecord*>(record)->core = core_;
            param->pOEMUserData = record;
            param->cOEMOptItems = 0;
            param->OEMCUIPCallback = mode == OEMCUIP_DOCPROP ? DocTreeCallback : DeviceTreeCallback;
            return S_OK;
        }
        g_driverItems = param->pDrvOptItems;
        g_driverItemCount = param->cDrvOptItems;
        if (mode == OEMCUIP_PRNPROP) {
            // The core's installable-options group is the plug-in's Configuration page's.
            for (DWORD i = 0; i < param->cDrvOptItems; ++i) {
                if (!nameIsId(param->pDrvOptItems[i], 64798)) continue;
                const BYTE level = param->pDrvOptItems[i].Level;
                param->pDrvOptItems[i].Flags |= OPTIF_HIDE;
                for (DWORD j = i + 1; j < param->cDrvOptItems && param->pDrvOptItems[j].Level > level; ++j)
                    param->pDrvOptItems[j].Flags |= OPTIF_HIDE;
                break;
            }
        }
        return S_OK;
    }

    STDMETHODIMP DocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override {
        if (!ui2_) return E_NOTIMPL;
        if (!info || !core_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            auto* sheet = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
            if (!sheet) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return E_FAIL;
            }
            if (!proxy_) proxy_ = CoreUiProxy::Create(core_, sheet->hPrinter);
            const BOOL ok = proxy_ && documentSheet(info, sheet);
            info->Result = ok ? 1 : 0;
            return ok ? S_OK : E_FAIL;
        }
        case PROPSHEETUI_REASON_DESTROY: {
            auto* sheet = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
            auto* context = sheet ? static_cast<SheetContext*>(sheet->pOEMUserData) : nullptr;
            if (!context) {
                info->Result = 0;
                return E_FAIL;
            }
            PsDelete(context->session.context);
            MemFree(context);
            sheet->pOEMUserData = nullptr;
            info->Result = 1;
            return S_OK;
        }
        case PROPSHEETUI_REASON_SET_RESULT: {
            const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            info->Result = result ? ULONG_PTR(result->Result) : 0;
            return S_OK;
        }
        default:
            info->Result = 0;
            return E_FAIL;
        }
    }
    STDMETHODIMP DevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) override {
        if (!ui2_) return E_NOTIMPL;
        if (!info) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return E_FAIL;
        }
        auto* sheet = reinterpret_cast<OEMUIPSPARAM*>(info->lParamInit);
        switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            const BOOL ok = sheet && deviceSheet(info, sheet);
            info->Result = ok ? 1 : 0;
            return ok ? S_OK : E_FAIL;
        }
        case PROPSHEETUI_REASON_DESTROY:
            if (sheet && sheet->pOEMUserData) {
                MemFree(sheet->pOEMUserData);
                sheet->pOEMUserData = nullptr;
            }
            info->Result = 1;
            return S_OK;
        case PROPSHEETUI_REASON_SET_RESULT: {
            const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
            info->Result = result ? ULONG_PTR(result->Result) : 0;
            return S_OK;
        }
        default:
            info->Result = 0;
            return E_FAIL;
        }
    }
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
    STDMETHODIMP DocumentEvent(HANDLE printer, HDC hdc, INT event, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                               PINT result) override {
        PrinterDataValue values(printer);
        if (values.IsPSFeaturesDisabled(0)) {
            if (result) *result = 0;
            return E_NOTIMPL;
        }
        const int answer = HandleDocumentEvent(printer, hdc, event, inSize, in, outSize, out);
        if (result) *result = answer;
        return S_OK;
    }

    ~OumPlugin() {
        if (proxy_) proxy_->Release();
        if (core_) core_->Release();
    }

private:
    // The document sheet's set-up: the feature context over the proxy and its item tree as the
    // "Advanced" group.
    BOOL documentSheet(PPROPSHEETUI_INFO info, OEMUIPSPARAM* sheet) {
        void* block = nullptr;
        if (!MemAlloc(sheet->hOEMHeap, &block, sizeof(SheetContext))) return FALSE;
        std::memset(block, 0, sizeof(SheetContext));
        auto* context = static_cast<SheetContext*>(block);
        sheet->pOEMUserData = context;
        context->session.sheet = info->pfnComPropSheet;
        context->session.sheetHandle = info->hComPropSheet;
        context->session.mayChange = (sheet->dwFlags & kSheetNoPermission) ? 0 : 1;
        context->session.printer = sheet->hPrinter;
        context->session.sheetFlags = sheet->dwFlags;
        context->resources = GetModelModule();
        context->devmode = sheet->pPublicDM;
        context->driverItems = g_driverItems;
        context->driverItemCount = g_driverItemCount;
        if (!context->resources || !GetHelpFilePath(context->helpFile, MAX_PATH)) return FALSE;
        FeatureContext* features = PsNew<FeatureContext>(proxy_, sheet->poemuiobj, sheet->hPrinter);
        if (!features) return FALSE;
        context->session.context = features;
        OPTITEM* items = features->buildItems(sheet->pPublicDM);
        if (!items) return FALSE;
        (void)LoadStringW(context->resources, kStrCallerName, context->callerName, 128);
        (void)LoadStringW(context->resources, kStrAdvanced, context->tabName, 64);
        WCHAR format[128] = {};
        (void)LoadStringW(context->resources, kStrTreeName, format, 128);
        formatName(context->itemName, 320, format, features->getNickName());
        context->page.cbSize = sizeof(DLGPAGE);
        context->page.pTabName = context->tabName;
        context->page.DlgTemplateID = DP_STD_TREEVIEWPAGE;
        COMPROPSHEETUI& ui = context->ui;
        ui.cbSize = sizeof(COMPROPSHEETUI);
        ui.Flags = CPSUIF_ABOUT_CALLBACK | (context->session.mayChange ? CPSUIF_UPDATE_PERMISSION : 0);
        ui.hInstCaller = context->resources;
        ui.pCallerName = context->callerName;
        ui.UserData = ULONG_PTR(sheet);
        ui.pHelpFile = context->helpFile;
        ui.pfnCallBack = TreePageCallback;
        ui.pOptItem = items;
        ui.cOptItem = features->getItemCount();
        ui.pDlgPage = &context->page;
        ui.cDlgPage = 1;
        ui.IconID = kTreeIcon;
        ui.pOptItemName = context->itemName;
        // The Collated box as the device can collate.
        char collate[16] = {};
        if (features->getOptionKeyword("Collate", collate, sizeof collate) && std::strcmp(collate, "True") == 0)
            (void)features->setExtensionState("#Copies", 2);
        if (!features->isCollateAvailable()) {
            (void)features->setExtensionState("#Copies", 1);
            features->checksOff = 1;
            (void)features->setOption("Collate", "False");
            features->checksOff = 0;
            (void)features->setExtensionState("#Copies", 3);
        }
        if (info->pfnComPropSheet) {
            const LONG_PTR group = info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PCOMPROPSHEETUIW, LPARAM(&ui), 0);
            context->group = reinterpret_cast<HANDLE>(group);
        }
        return TRUE;
    }

    // The printer sheet's set-up: the Configuration page of the model's capabilities.
    BOOL deviceSheet(PPROPSHEETUI_INFO info, OEMUIPSPARAM* sheet) {
        void* block = nullptr;
        if (!MemAlloc(sheet->hOEMHeap, &block, sizeof(OumSheetContext))) return FALSE;
        std::memset(block, 0, sizeof(OumSheetContext));
        auto* context = static_cast<OumSheetContext*>(block);
        sheet->pOEMUserData = context;
        context->session.sheet = info->pfnComPropSheet;
        context->session.sheetHandle = info->hComPropSheet;
        context->session.mayChange = (sheet->dwFlags & kPrinterSheetNoPermission) ? 0 : 1;
        context->session.printer = sheet->hPrinter;
        context->session.sheetFlags = sheet->dwFlags;
        context->resources = GetModelModule();
        if (!context->resources || !GetHelpFilePath(context->helpFile, MAX_PATH)) return FALSE;
        PrinterDataValue values(sheet->hPrinter);
        const int id = ConfigurationTemplateFor(&values);
        if (id == 0 || !info->pfnComPropSheet) return TRUE;
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.hInstance = context->resources;
        page.pszTemplate = MAKEINTRESOURCEW(id);
        page.pfnDlgProc = ConfigurationPageProc;
        page.lParam = reinterpret_cast<LPARAM>(sheet);
        return info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_PROPSHEETPAGEW, reinterpret_cast<LPARAM>(&page), 0) != 0;
    }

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
    CoreUiProxy* proxy_ = nullptr;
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
