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
// folder, where the spooler's engine and the programs of the driver's data load them, and the
// device's status monitor (bidiwatch) when it was built, which the driver starts from there.
bool stageDriverModules();

// Lays out the scanner's TWAIN source where the source manager finds it and the source finds its
// companions: <Windows>\twain_32\Corvane M714e\ with twainsource.ds, imgfilter, tonefix (the
// image enhancement library), devtunnel and the language library (twainsource.dll), copied from
// beside the program, the machine's colour directory with the sRGB profile and the scanner's, and
// the machine's fonts (stageFonts), which the source's dialogs are drawn in.
// False, with the last error set, when a file could not be copied or made.
bool stageScanner();

// The machine's TrueType fonts as an installed Windows has them: DejaVu Sans, plain and bold,
// in C:\Windows\Fonts, where the engine finds the faces dialogs and applications select; a font
// already there stays. False, with the last error set, when one could not be copied.
bool stageFonts();

// The machine's colour directory with the sRGB profile and the scanner's, each made when it is
// missing. False when the directory or a profile could not be made.
bool stageColourProfiles();

// The scanner's WIA device as the scan-side install leaves it: the driver class registered to
// wiascan beside the program (HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32), and the device
// key kWiaDeviceKey under HKEY_LOCAL_MACHINE with its DeviceData settings (the device profile,
// the largest read, the mono scan mode, software gray, inverted line art, matching to sRGB).
// Its Events subkeys tie the device's button events 1-20 (Button1...) and the scan-image event
// (ScanImage) to kScanButtonApplication, the display name the scan-button application registers
// its command line under. Settings and ties already there are kept. False, with the last error
// set, when a key could not be written.
inline constexpr const char16_t* kWiaDeviceKey =
    u"SYSTEM\\CurrentControlSet\\Control\\Class\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0000";
inline constexpr const char16_t* kWiaPortName = u"\\\\.\\Usbscan0";
inline constexpr const char16_t* kScanButtonApplication = u"Halcrest";
bool installWiaDevice();

// The driver's address book library, bookport beside the program, under the driver's key in
// HKEY_LOCAL_MACHINE (the resource module's key text and the description's name, M714ERES) as the
// value the resource module names. False with the last error set.
bool registerAddressBook();

// Adds the M714e driver to the spooler; adding it again is harmless. False with the last error.
bool addDriver();

// Adds a printer of the M714e driver and returns its handle with full access. With openExisting,
// a printer of that name already there is opened instead. Null with the last error set.
HANDLE addPrinter(const std::u16string& name, const char16_t* comment, bool openExisting);

}  // namespace m714e::hosts
