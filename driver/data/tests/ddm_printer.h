// The M714e printer of the spooler stand-in as the ddmstore tests find it: installed as the
// install leaves it, with the driver's default device mode as the printer's default and the
// N_Dev value the driver stores with it, and the two ddmstore builds bound by name.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstring>
#include <memory>
#include <string>

#include "ddd_access.h"
#include "ddmstore.h"
#include "devmode_convert.h"
#include "drvmem.h"
#include "m714e_install.h"
#include "module_attach.h"
#include "priv_blocks.h"

namespace ddmtest {

inline constexpr const char* kPrinterA = "Corvane M714e";

// Installs the driver and a printer named `name` (UTF-16), and stores what the driver's sheets
// would have stored for it. Null on failure.
inline HANDLE installPrinter(const std::u16string& name, DrvDevmode* devmodeOut = nullptr) {
    if (!m714e::hosts::stageDescription() || !m714e::hosts::stageDriverModules() || !m714e::hosts::addDriver())
        return nullptr;
    HANDLE printer = m714e::hosts::addPrinter(name, u"test", true);
    if (!printer) return nullptr;
    DddHandle* description = Ddd_Open(printer);
    if (!description) return nullptr;
    auto devmode = std::make_unique<DrvDevmode>();
    WORD sizeWord = 0;
    int ok = 0;
    PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, devmode.get(), &sizeWord, &ok);
    bool done = info && ok && SetPrinterW(printer, 2, reinterpret_cast<LPBYTE>(info), 0);
    Mem_Free(info);
    done = done && NdevBlock_Store(printer, description, kStorePrinterData, nullptr, 0, devmode->ndev, kDrvNdevSize) == 1;
    (void)Ddd_Close(description);  // read only
    if (devmodeOut) *devmodeOut = *devmode;
    if (!done) {
        ClosePrinter(printer);
        return nullptr;
    }
    return printer;
}

// The 30 exports of one build, bound by name as a program outside the suite binds them.
struct DdmApi {
    HMODULE module = nullptr;
#define DDM_FN(name) decltype(&::DdmDLL_##name) name = nullptr;
#include "ddm_api.def"
#undef DDM_FN
    bool load(const char16_t* file) {
        module = LoadLibraryW(file);
        if (!module) return false;
        bool all = true;
#define DDM_FN(n) all = all && (n = reinterpret_cast<decltype(n)>(reinterpret_cast<void*>(GetProcAddress(module, "DdmDLL_" #n))));
#include "ddm_api.def"
#undef DDM_FN
        return all;
    }
    ~DdmApi() {
        if (module) FreeLibrary(module);
    }
};

}  // namespace ddmtest
