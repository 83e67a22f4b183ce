// What the sheet entries share.
#include "sheet_services.h"

#include <compstui.h>
#include <winspool.h>

#include <cstring>

#include "app_devmode.h"
#include "ddd_access.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvtrace.h"
#include "printer_store.h"
#include "priv_blocks.h"
#include "setting_names.h"
#include "temp_files.h"
#include "ui_host.h"
#include "sheet_state.h"
#include "wtext.h"

namespace {

constexpr WORD kFidFinisher = kFidOptionFinisher;
constexpr size_t kFeatureByte = 8, kStapleWord = 1120;
constexpr int kUserSettingsPrinter = 1;
constexpr int kStoreFile = 1;
constexpr int kTempKindDocument = 2;
constexpr WORD kDeviceHeaderBytes = 24;

typedef LONG(WINAPI* CommonSheetEntry)(HWND, SheetFunction, LPARAM, LPDWORD);

bool readSetting(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, devmode, settings, &kind, &size, value) == 0;
}

BOOL writeFlag(HANDLE printer, LPCWSTR name, BYTE value) {
    return SetPrinterDataExW(printer, WTEXT("DsDriver"), name, REG_BINARY, &value, 1) == ERROR_SUCCESS;
}

bool setText(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id, const WCHAR* text) {
    const INT32 bytes = INT32((wcslen(text) + 1) * sizeof(WCHAR));
    return DrvDmaSetValue(id, devmode, settings, 6, bytes, &text) == 0;
}

const WCHAR* textOf(DrvDevmode* devmode, PrinterDataBlock* settings, WORD id) {
    return reinterpret_cast<const WCHAR*>(UINT_PTR(DrvDmaGetNumber(devmode, settings, id, 6)));
}

// The printer again by the name of its PRINTER_INFO_2W, with full access when asked; null on failure.
HANDLE reopen(HANDLE printer, bool fullAccess) {
    DWORD needed = 0;
    (void)GetPrinterW(printer, 2, nullptr, 0, &needed);
    auto* info = needed ? static_cast<PRINTER_INFO_2W*>(Mem_Alloc(needed)) : nullptr;
    HANDLE opened = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!info || !GetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info), needed, &needed) || !info->pPrinterName ||
        !OpenPrinterW(info->pPrinterName, &opened, fullAccess ? &all : nullptr))
        opened = nullptr;
    Mem_Free(info);
    return opened;
}


}  // namespace

LONG CompStui_Run(HWND window, SheetFunction function, LPARAM init, DWORD* result) {
    HMODULE library = LoadLibraryW(WTEXT("compstui.dll"));
    if (!library) return -1;
    auto entry =
        reinterpret_cast<CommonSheetEntry>(reinterpret_cast<void*>(GetProcAddress(library, "CommonPropertySheetUIW")));
    const LONG answer = entry ? entry(window, function, init, result) : -1;
    FreeLibrary(library);
    return answer;
}

BOOL TempFile_MakeName(WCHAR name[MAX_PATH], int) {
    name[0] = 0;
    WCHAR folder[MAX_PATH] = {};
    const bool found = GetTempPathW(MAX_PATH, folder) || GetWindowsDirectoryW(folder, MAX_PATH) ||
                       GetSystemDirectoryW(folder, MAX_PATH) || GetCurrentDirectoryW(MAX_PATH, folder);
    // A fixed name in a folder other users may write is no private file: without a unique one
    // there is none.
    if (!found || !GetTempFileNameW(folder, WTEXT("TZF"), 0, name)) {
        name[0] = 0;
        return FALSE;
    }
    return TRUE;
}

BOOL DsDriver_Publish(HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* settings) {
    if (!settings) return FALSE;
    const BYTE features = settings->bytes[kFeatureByte];
    DWORD featureWord = 0;
    WORD staple = 0;
    std::memcpy(&featureWord, settings->bytes + kFeatureByte, sizeof featureWord);
    std::memcpy(&staple, settings->bytes + kStapleWord, sizeof staple);
    const BOOL duplex = writeFlag(printer, WTEXT("printDuplexSupported"), BYTE((features >> 6) & 1));
    UINT64 finisher = 0;
    if (!readSetting(devmode, settings, kFidFinisher, &finisher)) {
        DrvTrace_Printf(WTEXT("DsDriver_Publish: setting %u unreadable"), unsigned(kFidFinisher));
        return FALSE;
    }
    const bool stapling = staple == 1 && ((features & 0x10) || (featureWord & (1u << 19)) || finisher);
    const BOOL staplingWritten = writeFlag(printer, WTEXT("printStaplingSupported"), stapling ? 1 : 0);
    return duplex && staplingWritten;
}

BOOL DeviceSheet_SaveResult(UiSession* session) {
    if (!session || !session->sheetState) return FALSE;
    SheetState* state = session->sheetState;
    HANDLE opened = reopen(state->printer, true);
    HANDLE printer = opened ? opened : state->printer;
    DrvDevmode* devmode = session->working.devmode;
    PrinterDataBlock* settings = session->working.printerSettings;
    // Settings another sheet stored in a newer block format are not overwritten by older ones.
    auto* stored = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    DWORD size = sizeof(PrinterDataBlock);
    UINT64 storedFormat = 0, ownFormat = 0;
    const bool newer = stored && PrinterData_GetSized(printer, kSizedPrinterData, stored, &size) &&
                       readSetting(devmode, stored, kFidBlockRevision, &storedFormat) &&
                       readSetting(devmode, settings, kFidBlockRevision, &ownFormat) && ownFormat < storedFormat;
    Mem_Free(stored);
    BOOL result = FALSE;
    if (newer) {
        DrvTrace_Printf(WTEXT("DeviceSheet_SaveResult: stored block format %u is newer than %u, nothing saved"),
                        unsigned(storedFormat), unsigned(ownFormat));
    } else {
        BYTE record[kUserSettingBytes] = {};
        if (!UserSetting_FromPrinterData(state->description, settings, record) ||
            !UserSetting_Save(printer, state->description, record, kUserSettingsPrinter))
            DrvTrace_Printf(WTEXT("DeviceSheet_SaveResult: user settings not stored"));
        if (!Printer_UpdateSettings(printer, settings, state->description, state->permission))
            DrvTrace_Printf(WTEXT("DeviceSheet_SaveResult: printer settings not stored"));
        if (!DsDriver_Publish(state->printer, devmode, settings))
            DrvTrace_Printf(WTEXT("DeviceSheet_SaveResult: directory-service values not written"));
        result = TRUE;
    }
    if (opened) ClosePrinter(opened);
    return result;
}

LONG DocumentSheet_SaveResult(UiSession* session, DocumentSheetHeader* header) {
    if (!session || !session->sheetState || !header || !header->pdmOut) return -1;
    SettingsSet& working = session->working;
    SheetState* state = session->sheetState;
    std::memcpy(header->pdmOut, working.devmode, kDrvShortSize);
    // After the sheet closed, its owner is the active window.
    const WORD host = Ui_GetHostKind(GetActiveWindow(), state->printerName, state->sheetFlags);
    int store = kStoreUserKey, userKind = 2;
    if (host == kHostApplication) {
        store = kStoreFile;
        const WCHAR* file = textOf(working.devmode, working.printerSettings, kFidDocPropFile);
        if (!file || !file[0]) {
            WCHAR name[MAX_PATH] = {};
            if (!TempFile_MakeName(name, kTempKindDocument) ||
                !setText(working.devmode, working.printerSettings, kFidDocPropFile, name))
                return -1;
        }
    } else if (host == kHostOther) {
        store = kStorePrinterData;
        userKind = 3;
    }
    if (!JobSetting_Write(working.devmode, working.printerSettings, kFidPerUserMode, store == kStorePrinterData ? 0 : 1))
        return -1;
    HANDLE printer = reopen(header->hPrinter, store == kStorePrinterData);
    if (!printer) return -1;
    const WCHAR* file = store == kStoreFile ? textOf(working.devmode, working.printerSettings, kFidDocPropFile) : nullptr;
    if (!Devmode_SaveWithUi(printer, state->description, file, file ? 0 : store, working.fax, working.devmode->ndev,
                            working.extra, working.extraSize))
        DrvTrace_Printf(WTEXT("DrvDocumentPropertySheets: private blocks not saved"));
    if (file) TempFile_Cleanup(state->description, nullptr, nullptr);
    BYTE record[kUserSettingBytes] = {};
    if (!UserSetting_FromPrinterData(state->description, working.printerSettings, record) ||
        !UserSetting_Save(printer, state->description, record, userKind))
        DrvTrace_Printf(WTEXT("DrvDocumentPropertySheets: user settings not stored"));
    ClosePrinter(printer);
    // The file name and the store flag may have changed since the first copy.
    std::memcpy(header->pdmOut, working.devmode, kDrvShortSize);
    return 1;
}


void DeviceSheet_MakeHeader(HANDLE printer, DeviceSheetHeader* header) {
    // The right to change the printer, probed by a write the spooler refuses without it.
    DWORD one = 1;
    const bool mayChange = SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("Permission")), REG_DWORD,
                                           reinterpret_cast<BYTE*>(&one), sizeof one) == ERROR_SUCCESS;
    *header = DeviceSheetHeader{kDeviceHeaderBytes, WORD(mayChange ? 0 : kDeviceSheetNoPermission), printer, nullptr};
}
