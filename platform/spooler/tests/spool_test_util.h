// Helpers shared by the spooler tests: installing the M714e-like driver and printer.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <string>

#include "win/plat.h"

namespace spooltest {

inline constexpr const char16_t* kDriver = u"Test Driver PCL XL";
inline constexpr const char16_t* kPrinter = u"Office Printer";
inline constexpr const char16_t* kStagingDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";
inline constexpr const char16_t* kDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";

inline BOOL addDriver(const char16_t* name = kDriver, const char16_t* environment = u"Windows x64") {
    // Source paths are given as an installer would; only the file names are kept.
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(name);
    info.pEnvironment = const_cast<LPWSTR>(environment);
    info.pDriverPath = const_cast<LPWSTR>(u"C:\\setup\\drvrender.dll");
    info.pDataFile = const_cast<LPWSTR>(u"C:\\setup\\M714E.DDD");
    info.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
    info.pHelpFile = const_cast<LPWSTR>(u"");
    info.pDependentFiles = const_cast<LPWSTR>(u"M714ERES.DDD\0modeaccess.dll\0");
    info.pMonitorName = nullptr;
    info.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
}

inline HANDLE addPrinter(const char16_t* name = kPrinter, const char16_t* driver = kDriver) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name);
    info.pPortName = const_cast<LPWSTR>(u"LPT1:");
    info.pDriverName = const_cast<LPWSTR>(driver);
    info.pComment = const_cast<LPWSTR>(u"second floor");
    info.pLocation = const_cast<LPWSTR>(u"Room 2.14");
    info.Priority = 1;
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
}

// The tests' configuration module in the driver's folder under the name the driver gives
// (drvui.dll), where the spooler loads it.
inline void stageConfigModule() {
    namespace fs = std::filesystem;
    const fs::path folder = plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path built = fs::read_symlink("/proc/self/exe").parent_path() / "spool_test_config.so";
    if (!fs::exists(folder / "drvui.so")) fs::create_symlink(built, folder / "drvui.so", ec);
}

class InstalledPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        stageConfigModule();
        ASSERT_TRUE(addDriver());
        added = addPrinter();
        ASSERT_NE(added, nullptr) << GetLastError();
    }
    // The printer goes with the test, so the cases also run one after another in one process.
    void TearDown() override {
        if (!added) return;
        DeletePrinter(added);
        ClosePrinter(added);
    }
    HANDLE added = nullptr;
};

inline std::u16string inDir(const char16_t* file) { return std::u16string(kDir) + u"\\" + file; }

}  // namespace spooltest
