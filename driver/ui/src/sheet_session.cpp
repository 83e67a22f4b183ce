// A property-sheet session's making and ending.
#include "sheet_session.h"

#include <compstui.h>
#include <wingdi.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

#include "ctl_items.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "devmode_convert.h"
#include "devmode_merge.h"
#include "devmode_upgrade.h"
#include "drv_platform.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "drvtrace.h"
#include "fax_info.h"
#include "favorite_set.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "page_handlers.h"
#include "page_list.h"
#include "page_one.h"
#include "paper_list.h"
#include "priv_blocks.h"
#include "res_strings.h"
#include "setting_names.h"
#include "sheet_headers.h"
#include "setting_ids.h"
#include "sheet_state.h"
#include "status_link.h"
#include "temp_files.h"
#include "text_pair.h"
#include "tool_tips.h"
#include "composed_pictures.h"
#include "ui_bitmap.h"
#include "ui_settings.h"

namespace {

constexpr WORD kUserPaperSlots = 20;
constexpr WORD kDefaultWidth = 2100, kDefaultLength = 2970;  // a user paper without its form
constexpr WORD kCustomPaper = 256;
constexpr LONG kCustomFormWidth = 210000, kCustomFormLength = 297000;
constexpr WORD kRegistryPathEntry30 = 0;  // the first registry path: the description's entry 30
constexpr WORD kCheckDevmodeSize = 4, kCheckKindMerge = 2, kMergeRequest = 2;
constexpr WORD kValueNumber = 1, kValue16 = 3;

bool setNumber(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, WORD value) {
    return Setting_WriteNumber(devmode, settings, id, value) == 1;
}

// The size of the spooler form of that name in tenths of a millimetre; false when it is missing.
bool formSize(HANDLE printer, LPCWSTR name, WORD* width, WORD* length) {
    DWORD needed = 0;
    (void)GetFormW(printer, const_cast<LPWSTR>(name), 1, nullptr, 0, &needed);
    if (!needed) return false;
    auto* form = static_cast<FORM_INFO_1W*>(Mem_Alloc(needed));
    if (!form) return false;
    const bool ok = GetFormW(printer, const_cast<LPWSTR>(name), 1, reinterpret_cast<BYTE*>(form), needed, &needed);
    if (ok) {
        *width = WORD(form->Size.cx / 100);
        *length = WORD(form->Size.cy / 100);
    }
    Mem_Free(form);
    return ok;
}

void freeState(SheetState* state) {
    if (!state) return;
    Mem_Free(state->printerName);
    Mem_Free(state->registryPath);
    Mem_Free(state->pageHandles);
    Mem_Free(state->tabPages);
    (void)SheetState_FreePortName(state);
    (void)SheetState_FreeBuffer(state);
    (void)SheetState_FreeStrings(state);
    (void)ToolButtons_Free(state);
    (void)SheetState_FreeTrayTipInfo(state);
    (void)CtlBitmap_FreeAll(state);
    ColorPictureData_Free(state);
    (void)Font_FreeBoldPair(state);
    (void)SheetState_FreeTabInfo(state);
    (void)TextPair_Free(&state->notices);
    (void)FavoriteSet_Destroy(state);
    if (state->pageTable) (void)PageTable_Destroy(state->pageTable);
    if (state->description) {
        (void)PaperList_Free(state->description);
        (void)Ddd_Close(state->description);
    }
    Mem_Free(state);
}

}  // namespace

BOOL Form_AddFromPaper(HANDLE printer, const void* paperRecord, LPCWSTR name) {
    const auto* paper = static_cast<const DddPaper*>(paperRecord);
    if (!paper || !name) return FALSE;
    FORM_INFO_1W form{};
    form.Flags = FORM_PRINTER;
    form.pName = const_cast<LPWSTR>(name);
    const bool custom = Setting_IsPaperSizeId(paper->head.id);
    form.Size.cx = custom ? kCustomFormWidth : LONG(paper->slots[0][0].a) * 100;
    form.Size.cy = custom ? kCustomFormLength : LONG(paper->slots[0][0].b) * 100;
    const DddPair& first = paper->slots[1][0];
    const DddPair& second = paper->slots[1][1];
    form.ImageableArea.left = LONG(first.a) * 100;
    form.ImageableArea.top = LONG(second.b) * 100;
    form.ImageableArea.right = form.Size.cx - LONG(second.a) * 100;
    form.ImageableArea.bottom = form.Size.cy - LONG(first.b) * 100;
    return AddFormW(printer, 1, reinterpret_cast<BYTE*>(&form));
}

int DrvUi_AddMissingForms(HANDLE printer, DddHandle* description) {
    if (!description) return 0;
    int result = 1;
    for (WORD n = 1;; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(0, description->main, description->secondary, kDddKindPaper, n, &record) || !record) break;
        auto* paper = reinterpret_cast<DddPaper*>(record);
        const WORD id = paper->head.id;
        // The description numbers its papers as the spooler numbers its built-in forms.
        if (id != kCustomPaper && !FormList_IsEnabled(printer, id)) {
            WCHAR name[kCustomPaperNameUnits] = {};
            const WORD slot = Setting_PaperIdIndex(id);
            const bool named = Setting_IsPaperSizeId(id) ? ResString_CustomPaperName(slot, name) == 1
                                                         : (paper->name && lstrcpynW(name, paper->name, kCustomPaperNameUnits));
            WORD width = 0, length = 0;
            if (named && !formSize(printer, name, &width, &length) && !Form_AddFromPaper(printer, paper, name)) result = 0;
        }
        (void)DddValue_Free(&record, -1);
    }
    return result;
}

UiSession* UiSession_Create(HANDLE printer, const DEVMODEW* input, DWORD mode) {
    (void)mode;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return nullptr;
    SettingsSet set{};
    SheetState* state = nullptr;
    UiSession* session = nullptr;
    bool ok = SettingsSet_Create(&set) == 1;
    // 1. The printer's default device mode and its printer settings.
    if (ok) {
        int made = 0;
        WORD size = WORD(kDrvShortSize);
        PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, set.devmode, &size, &made);
        state = static_cast<SheetState*>(Mem_Alloc(sizeof(SheetState)));
        ok = info && made && state;
        if (ok && info->pPrinterName) state->printerName = Mem_DupText(info->pPrinterName);
        Mem_Free(info);
        ok = ok && state->printerName && PrinterData_GetUpgraded(printer, set.printerSettings, description) &&
             FavoriteSet_Create(state);
    }
    // 2. The caller's device mode, when it is one.
    if (ok && input &&
        Setting_IsApplicable(description, kCheckDevmodeSize, reinterpret_cast<DrvDevmode*>(const_cast<DEVMODEW*>(input)),
                             set.printerSettings, kCheckKindMerge))
        ok = Devmode_Merge(description, set.devmode, input, DWORD(input->dmSize) + input->dmDriverExtra,
                           set.printerSettings, printer, kMergeRequest) == 1;
    // 3. and 4. The spooler forms of the papers, and the user papers' sizes from theirs.
    if (ok) (void)DrvUi_AddMissingForms(printer, description);
    for (WORD slot = 0; ok && slot < kUserPaperSlots; ++slot) {
        WCHAR name[kCustomPaperNameUnits] = {};
        WORD width = kDefaultWidth, length = kDefaultLength;
        if (ResString_CustomPaperName(slot, name) == 1 && !formSize(printer, name, &width, &length)) {
            width = kDefaultWidth;
            length = kDefaultLength;
        }
        ok = setNumber(set.devmode, set.printerSettings, WORD(kFidUserPaperWidth + slot), width) &&
             setNumber(set.devmode, set.printerSettings, WORD(kFidUserPaperHeight + slot), length);
    }
    // 5. The handler flag and the registry path.
    if (ok) {
        WORD type = 0;
        INT32 size = 0;
        void* value = nullptr;
        if (Setting_GetByHandler(description, kFidHandlerFlag, &type, &size, &value)) {
            state->handlerFlag = type == kValueNumber && value && *static_cast<const DWORD*>(value) != 0 ? 1 : 0;
            Setting_FreeByHandler(kFidHandlerFlag, value, type);
        }
        ok = Ddd_GetRegistryPath(description->main, kRegistryPathEntry30, &state->registryPath) == 0 && state->registryPath;
    }
    // 6. The sheet state's printer and port.
    if (ok) {
        state->printer = printer;
        (void)SheetState_CachePortName(state);
    }
    // 7. The private blocks: from the named file, else the store, else the description's defaults.
    if (ok) {
        const int store = DrvDmaGetNumber(set.devmode, set.printerSettings, kFidPerUserMode, kValue16) == 1 ? kStoreUserKey
                                                                                                             : kStorePrinterData;
        TempFile_Cleanup(description, nullptr, nullptr);
        auto* file = reinterpret_cast<WCHAR*>(UINT_PTR(DrvDmaGetNumber(set.devmode, set.printerSettings, kFidDocPropFile, 6)));
        bool loaded = false;
        if (file && Path_IsUsableFile(file)) {
            loaded = Devmode_LoadWithUi(printer, description, file, 0, set.fax, set.devmode->ndev, &set.extra,
                                        &set.extraSize) == 1;
            if (!loaded) file[0] = 0;  // a vanished file is not named again
        }
        if (!loaded)
            loaded = Devmode_LoadWithUi(printer, description, nullptr, store, set.fax, set.devmode->ndev, &set.extra,
                                        &set.extraSize) == 1;
        if (!loaded) (void)Ndev_LoadDefaults(printer, set.devmode->ndev);
    }
    // 8. The session, which copies the set.
    (void)Ddd_Close(description);
    if (ok) session = UiSession_Alloc(nullptr, state, &set, nullptr);
    (void)SettingsSet_Free(&set);
    if (!session) freeState(state);
    return session;
}

void UiSession_Destroy(UiSession* session) {
    if (!session) return;
    freeState(session->sheetState);
    session->sheetState = nullptr;
    (void)UiSession_Free(&session);
}

namespace {

constexpr UINT kStrSheetTitle = 5098;
constexpr WORD kInfoHeaderFlagsPrinter = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE;
constexpr WORD kInfoHeaderFlagsJob = PSUIHDRF_NOAPPLYNOW | PSUIHDRF_USEHICON;

constexpr UINT64 kJobKindFax = 5;

UINT64 settingOf(WORD id, DrvDevmode* devmode, PrinterDataBlock* settings, bool* read) {
    WORD type = 0;
    INT32 size = 0;
    UINT64 value = 0;
    *read = DrvDmaGetValue(id, devmode, settings, &type, &size, &value) == 0;
    return value;
}

// The sheet that asks for the fax page group: a printer that does not limit its job kind set to
// fax, and a printing-preferences sheet of the user default.
BOOL restrictedSheet(WORD kind, DrvDevmode* devmode, PrinterDataBlock* settings, DWORD mode) {
    bool limitRead = false, kindRead = false;
    const UINT64 limit = settingOf(kFidJobKindLimit, devmode, settings, &limitRead);
    const UINT64 jobKind = settingOf(kFidJobType, devmode, settings, &kindRead);
    if (limitRead && kindRead && limit == 0 && jobKind == kJobKindFax) return TRUE;
    return kind == kSheetDocument && (mode & kModeUserDefault) ? TRUE : FALSE;
}

// A page is made whenever the sheet asks.
UINT CALLBACK pageCallback(HWND, UINT, PROPSHEETPAGEW*) { return 1; }

// The pages of the list that have a dialog, made and handed to the common sheet in list order;
// their handles are kept for the result the pages report. Without a common sheet there is
// nothing to hand them to. A page that cannot be made or added fails the sheet; those handed
// already are the sheet's to destroy.
bool addPages(const PageDescriptor* const* list, int count, UiSession* session) {
    SheetState* state = session->sheetState;
    auto callback = reinterpret_cast<PFNCOMPROPSHEET>(state->sheetCallback);
    if (!callback) return true;
    int n = 0;
    PROPSHEETPAGEW* records = PropPages_Build(list, state, count, &n);
    if (!records || n <= 0) {
        Mem_Free(records);
        return false;
    }
    Mem_Free(state->pageHandles);
    state->pageHandles = static_cast<HANDLE*>(Mem_Alloc(sizeof(HANDLE) * SIZE_T(n)));
    // The tab record's buttons: each added page's index, in the order the sheet shows the tabs.
    int found = 0;
    const PageDialogDesc** dialogs = PageList_CollectDialogs(list, count, &found);
    Mem_Free(state->tabPages);
    state->tabPages = static_cast<INT32*>(Mem_Alloc(sizeof(INT32) * SIZE_T(n)));
    state->tabPageCount = 0;
    bool ok = state->pageHandles != nullptr;
    for (int i = 0; ok && i < n; ++i) {
        PROPSHEETPAGEW& record = records[i];
        record.dwFlags |= PSP_USECALLBACK;
        record.hInstance = ResModule_Get();
        record.lParam = reinterpret_cast<LPARAM>(session);
        record.pfnCallback = pageCallback;
        HPROPSHEETPAGE page = CreatePropertySheetPageW(&record);
        if (!page) {
            ok = false;
            break;
        }
        const LONG_PTR handle = callback(state->sheetHandle, CPSFUNC_ADD_HPROPSHEETPAGE, LPARAM(page), 0);
        if (!handle) {
            (void)DestroyPropertySheetPage(page);
            ok = false;
            break;
        }
        state->pageHandles[i] = reinterpret_cast<HANDLE>(handle);
        if (state->tabPages && dialogs && i < found) state->tabPages[state->tabPageCount++] = dialogs[i]->pageIndex;
    }
    Mem_Free(dialogs);
    Mem_Free(records);
    return ok;
}

// The sheet state's part of INIT: description, callback, kind flags, permission, capabilities.
bool initSheet(WORD kind, PROPSHEETUI_INFO* info, UiSession* session, DWORD mode, WORD deviceFlags) {
    SheetState* state = session->sheetState;
    if (!state->description) state->description = Ddd_Open(state->printer);
    if (!state->description) return false;
    state->sheetCallback = reinterpret_cast<void*>(info->pfnComPropSheet);
    state->sheetHandle = info->hComPropSheet;
    switch (kind) {
        case kSheetJob:
            state->sheetFlags = kFlagsJob;
            state->permission = mode & kModeReadOnly ? 0 : 1;
            break;
        case kSheetDocument:
            state->permission = mode & kModeReadOnly ? 0 : 1;
            state->sheetFlags = mode & kModeUserDefault ? kFlagsDocumentUserDefault : kFlagsDocument;
            if (PaperList_Load(state->printer, state->description, session->working.printerSettings) != 1) return false;
            break;
        default:
            state->sheetFlags = kFlagsDevice;
            state->permission = deviceFlags & kDeviceSheetNoPermission ? 0 : 1;
            break;
    }
    if (!SheetState_LoadCapabilities(state, state->description) || !SheetState_LoadMeasureSystem(state) ||
        !SheetState_ClearDirty(state) || !SheetState_LoadExtra(state, state->description))
        return false;
    // The sheet's page list; the page table is made of it.
    DrvDevmode* devmode = session->working.devmode;
    PrinterDataBlock* settings = session->working.printerSettings;
    const BOOL restricted = restrictedSheet(kind, devmode, settings, mode);
    const int jobLanguageKind = int(Ddd_GetJobLanguageKind(state->description));
    int count = 0;
    const PageDescriptor** list = PageList_Build(devmode, settings, kind, state, &count, restricted, jobLanguageKind);
    if (!list || !PageList_Fill(devmode, settings, kind, state, list, restricted, jobLanguageKind)) {
        Mem_Free(list);
        return false;
    }
    // Printing preferences tell the device's status monitor which device to watch, counting the
    // sheets that use the link, and start it; a record that cannot be built still starts it.
    if (kind == kSheetDocument && StatusLink_Applies(state->description, devmode, settings)) {
        StatusLink* link = nullptr;
        if (StatusLink_Create(state->printer, state->description, devmode, settings, &link) && link) {
            ++link->referenceCounter;
            if (!StatusLink_Write(state->printer, state->description, link))
                DrvTrace_Printf(WTEXT("StatusLink_Write failed"));
            StatusLink_Free(link);
        }
        (void)StatusMonitor_Launch(state->printer, nullptr, FALSE);
    }
    state->pageTable = PageTable_CreateFromList(list, count);
    const bool added = state->pageTable && addPages(list, count, session);
    Mem_Free(list);
    return added;
}

}  // namespace

LONG PropSheetUi_Dispatch(WORD kind, PROPSHEETUI_INFO* info, LPARAM lParam, const void* header, void*) {
    if (!info) return -1;
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            if (!header) return -1;
            UiSession* session = nullptr;
            DWORD mode = 0;
            WORD deviceFlags = 0;
            if (kind == kSheetDevice) {
                const auto* device = static_cast<const DeviceSheetHeader*>(header);
                deviceFlags = device->Flags;
                session = UiSession_Create(device->hPrinter, nullptr, 0);
            } else {
                const auto* document = static_cast<const DocumentSheetHeader*>(header);
                mode = document->fMode;
                session = UiSession_Create(document->hPrinter, document->pdmIn, mode);
            }
            if (!session) return -1;
            if (!initSheet(kind, info, session, mode, deviceFlags)) {
                UiSession_Destroy(session);
                return -1;
            }
            info->UserData = reinterpret_cast<ULONG_PTR>(session);
            info->Result = 0;
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* sheet = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
            auto* session = reinterpret_cast<UiSession*>(info->UserData);
            if (!sheet || !session || !session->sheetState || !header) return -1;
            SheetState* state = session->sheetState;
            if (kind == kSheetJob) {
                sheet->Flags = kInfoHeaderFlagsJob;
                sheet->hIcon = nullptr;
            } else {
                sheet->Flags = kInfoHeaderFlagsPrinter;
                sheet->IconID = kSheetIconId;
            }
            sheet->hInst = ResModule_Get();
            LPCWSTR name = kind == kSheetDevice ? static_cast<const DeviceSheetHeader*>(header)->pszPrinterName
                                                : static_cast<const DocumentSheetHeader*>(header)->pszPrinterName;
            // The printers folder's header names no printer: the caption names the session's.
            if ((!name || !*name) && kind != kSheetJob) name = state->printerName;
            WCHAR prefix[kSheetTitleChars] = {};
            (void)LoadStringW(ResModule_Get(), kStrSheetTitle, prefix, kSheetTitleChars);
            // The caption ends after 127 characters, whatever the name's length.
            lstrcpynW(state->title, prefix, kSheetTitleChars);
            const size_t used = wcslen(state->title);
            if (name && used + 1 < kSheetTitleChars) lstrcpynW(state->title + used, name, int(kSheetTitleChars - used));
            // The header's title is the build's text type: wide in the driver's UNICODE build.
            sheet->pTitle = reinterpret_cast<decltype(sheet->pTitle)>(state->title);
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY: {
            // The settings the sheet reported are kept as favourite 2, then the session ends.
            auto* session = reinterpret_cast<UiSession*>(info->UserData);
            // The sheet no longer uses the status monitor's link.
            if (kind == kSheetDocument && session && session->sheetState && session->sheetState->description &&
                StatusLink_Applies(session->sheetState->description, session->working.devmode,
                                   session->working.printerSettings))
                (void)StatusLink_Release(session->sheetState->printer, session->sheetState->description);
            if (session && session->sheetState)
                (void)UiSession_WriteBack(session->sheetState, session->working.devmode,
                                          session->working.printerSettings, session->sheetState->resultFlag);
            UiSession_Destroy(session);
            info->UserData = 0;
            return 1;
        }
        case PROPSHEETUI_REASON_SET_RESULT: return 0;
        default: return -1;
    }
}
