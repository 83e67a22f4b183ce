// A printer on the recording driver, for tests that draw through the engine and read back what
// it handed the driver: the driver module placed where the spooler names it, the printer added on
// it, and the module's recorder bound. A test fixture derives from it beside its own base.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winspool.h>

#include <filesystem>

#include "recording_driver.h"
#include "win/plat.h"

namespace recording {

struct Printer {
    HANDLE added = nullptr;
    HMODULE module = nullptr;
    Recorder* rec = nullptr;
    HDC dc = nullptr;
    bool paging = false;

    // `font` is copied into the Windows fonts folder first, for the engine to find. The
    // configuration module is one that is not there unless `configFile` names one.
    void setUpPrinter(const char16_t* printerName, const char16_t* driverName, const std::filesystem::path& font,
                      const char16_t* configFile = u"none.dll") {
        namespace fs = std::filesystem;
        const fs::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
        fs::create_directories(fonts);
        fs::copy_file(font, fonts / "DejaVuSans.ttf", fs::copy_options::overwrite_existing);
        // The driver module sits in the printer driver folder, where the spooler names it.
        const fs::path drivers = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
        fs::create_directories(drivers);
        const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "gdi_recording_driver.so";
        if (!fs::exists(drivers / "gdi_recording_driver.so")) fs::create_symlink(built, drivers / "gdi_recording_driver.so");
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(driverName);
        info.pEnvironment = const_cast<LPWSTR>(u"Windows x64");
        info.pDriverPath = const_cast<LPWSTR>(u"gdi_recording_driver.dll");
        info.pDataFile = const_cast<LPWSTR>(u"none.dat");
        info.pConfigFile = const_cast<LPWSTR>(configFile);
        info.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
        PRINTER_INFO_2W printer{};
        printer.pPrinterName = const_cast<LPWSTR>(printerName);
        printer.pPortName = const_cast<LPWSTR>(u"LPT1:");
        printer.pDriverName = const_cast<LPWSTR>(driverName);
        added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
        ASSERT_NE(added, nullptr) << GetLastError();
        module = LoadLibraryW(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\gdi_recording_driver.dll");
        ASSERT_NE(module, nullptr);
        auto get = reinterpret_cast<RecordingDriverRecorderFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "RecordingDriver_Recorder")));
        ASSERT_NE(get, nullptr);
        rec = get(TRUE);
    }

    // A DC on the printer with a document and a page open, for drawing that only needs somewhere to go.
    void startPage(const char16_t* printerName, const char16_t* docName) {
        dc = CreateDCW(nullptr, printerName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr) << GetLastError();
        paging = true;
        DOCINFOW doc{sizeof(doc), docName, nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &doc), 0);
        ASSERT_GT(StartPage(dc), 0);
    }

    void tearDownPrinter() {
        if (dc) {
            if (paging) {
                (void)EndPage(dc);  // the page only held the case's drawing
                (void)EndDoc(dc);
            }
            DeleteDC(dc);
        }
        if (module) FreeLibrary(module);
        if (added) {
            DeletePrinter(added);
            ClosePrinter(added);
        }
    }
};

}  // namespace recording
