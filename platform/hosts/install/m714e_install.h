// The M714e's driver and printer on the simulated machine, installed as an installer would:
// the compiled description staged into the driver directory, the driver added, a printer of it.
#pragma once

#include <windows.h>

#include <string>

namespace m714e::hosts {

inline constexpr const char16_t* kDriverName = u"Corvane M714e PCL XL";
inline constexpr const char16_t* kPrinterName = u"Corvane M714e";

// Copies the compiled description files and the driver's profile file (M714E.TBL) from beside
// the program into the printer driver directory. False, with the last error set, when a file could not be copied.
bool stageDescription();

// Copies the driver's modules (the graphics driver, the configuration module drvui, modeaccess
// and its 32-bit build, the resource module and ownerstamp) from beside the program into the driver's version
// folder, where the spooler's engine and the programs of the driver's data load them.
bool stageDriverModules();

// Lays out the scanner's TWAIN source where the source manager finds it and the source finds its
// companions: <Windows>\twain_32\Corvane M714e\ with twainsource.ds, imgfilter, tonefix (the
// image enhancement library), devtunnel and the language library (twainsource.dll), copied from
// beside the program, and the machine's colour directory with the sRGB profile and the scanner's.
// False, with the last error set, when a file could not be copied or made.
bool stageScanner();

// Adds the M714e driver to the spooler; adding it again is harmless. False with the last error.
bool addDriver();

// Adds a printer of the M714e driver and returns its handle with full access. With openExisting,
// a printer of that name already there is opened instead. Null with the last error set.
HANDLE addPrinter(const std::u16string& name, const char16_t* comment, bool openExisting);

}  // namespace m714e::hosts
