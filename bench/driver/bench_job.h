// What the driver benchmarks that print set up alike: DejaVu Sans in the machine's fonts folder,
// the renderer loaded, and the printer's job device mode in the spooled form, as the spooler
// hands it to the driver.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "ddd_access.h"
#include "devmode_convert.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "module_paths.h"
#include "win/plat.h"

namespace benchjob {

// DejaVu Sans in C:\Windows\Fonts, for pages that print TrueType text; the bench ends without it.
inline void installDejaVu() {
    const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
    std::filesystem::create_directories(fonts);
    std::error_code ec;
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", fonts / "DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) std::abort();
}

// drvrender as the spooler's machine holds it, with modeaccess bound as the driver binds it.
inline HMODULE loadRenderer() {
    HMODULE module = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll");
    if (!module) std::abort();
    Module_InitPaths(module, nullptr);
    if (DmaLib_Load(module) != 1) std::abort();
    return module;
}

// The printer's device mode with its private part and a 24-byte tail, as spooled; the driver's
// modules must be bound (Module_InitPaths, DmaLib_Load) first.
inline DrvSpooledDevmode spooledDevmode(HANDLE printer) {
    DddHandle* description = Ddd_Open(printer);
    if (!description) std::abort();
    auto dm = std::make_unique<DrvDevmode>();
    WORD sizeWord = 0;
    int ok = 0;
    PRINTER_INFO_2W* info = Devmode_ForPrinter(printer, description, dm.get(), &sizeWord, &ok);
    if (!info || !ok) std::abort();
    Mem_Free(info);
    Ddd_Close(description);
    DrvSpooledDevmode spooled{};
    spooled.dm = *dm;
    spooled.dm.pub.dmDriverExtra = WORD(kDrvSpooledSize - kDrvPublicSize);
    spooled.tailLength = 24;
    return spooled;
}

}  // namespace benchjob
