// The M714e printer a fuzz target's sheet works over, made once a process in the host root: the
// description staged, the driver and the printer added, and a sheet state over the printer's
// default settings for a user who may change them.
#pragma once

#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "ddd_access.h"
#include "feature_defaults.h"
#include "module_attach.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "wtext.h"

namespace fuzz_sheet {

// The printer `name` on `port`, its driver added first; null when either cannot be added.
inline HANDLE addPrinter(LPCWSTR name, LPCWSTR port) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("M714E_HOST_ROOT");
    if (!root) return nullptr;
    const fs::path drivers = fs::path(root) / "drive_c/Windows/System32/spool/drivers/x64/3";
    std::error_code ec;
    fs::create_directories(drivers, ec);
    for (const char* file : {"M714E.DDD", "M714ERES.DDD"})
        fs::copy_file(fs::path(M714E_BIN_DIR) / file, drivers / file, fs::copy_options::overwrite_existing, ec);
    DRIVER_INFO_3W d{};
    d.cVersion = 3;
    d.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PCL XL"));
    d.pDriverPath = const_cast<LPWSTR>(WTEXT("drvrender.dll"));
    d.pDataFile = const_cast<LPWSTR>(WTEXT("M714E.DDD"));
    d.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
    d.pDependentFiles = const_cast<LPWSTR>(WTEXT("M714ERES.DDD\0"));
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d))) return nullptr;
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<LPWSTR>(name);
    p.pPortName = const_cast<LPWSTR>(port);
    p.pDriverName = d.pName;
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
}

// `state` over the printer with its description and capabilities, `source` holding the
// printer's default device mode and settings; false when any of them cannot be had.
inline bool openSheet(HANDLE printer, LPCWSTR name, SheetState* state, SettingsSet* source) {
    if (!printer) return false;
    Module_Attach(GetModuleHandleW(nullptr));
    state->printer = printer;
    state->description = Ddd_Open(printer);
    if (!state->description || !SettingsSet_Create(source) ||
        Devmode_FillDefaults(state->description, source->devmode, nullptr, name) != 1 ||
        Devmode_FillDefaults(state->description, nullptr, source->printerSettings, name) != 1 ||
        !SheetState_LoadCapabilities(state, state->description))
        return false;
    state->permission = 1;
    return true;
}

}  // namespace fuzz_sheet
