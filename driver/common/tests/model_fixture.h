// The compiled M714e description installed in the test's simulated driver directory.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ddd_access.h"

namespace model_fixture {

inline const WCHAR kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";

inline std::filesystem::path hostDriverDir() {
    return std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/System32/spool/drivers/x64/3";
}

inline void install() {
    namespace fs = std::filesystem;
    fs::create_directories(hostDriverDir());
    for (const char* name : {"M714E.DDD", "M714ERES.DDD"})
        fs::copy_file(fs::path(M714E_BIN_DIR) / name, hostDriverDir() / name, fs::copy_options::overwrite_existing);
}

class ModelDescription : public ::testing::Test {
protected:
    void SetUp() override {
        install();
        handle = Ddd_OpenPath((std::u16string(kDriverDir) + u"M714E.DDD").c_str());
        ASSERT_NE(handle, nullptr);
    }
    void TearDown() override {
        if (handle) {
            EXPECT_EQ(Ddd_Close(handle), 1);
        }
    }
    DddHandle* handle = nullptr;
};

// Adds a printer named `printerName` whose driver (named after it) names `dataFile` as its
// data file; null on failure.
inline HANDLE addPrinterFor(const char16_t* printerName, const char16_t* dataFile) {
    std::u16string driver = std::u16string(u"Driver of ") + printerName;
    DRIVER_INFO_3W d{};
    d.cVersion = 3;
    d.pName = driver.data();
    d.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
    d.pDataFile = const_cast<LPWSTR>(dataFile);
    d.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
    EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d)));
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<LPWSTR>(printerName);
    p.pPortName = const_cast<LPWSTR>(u"FILE:");
    p.pDriverName = driver.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    EXPECT_NE(h, nullptr);
    return h;
}

inline std::u16string text(const WCHAR* s) { return s ? std::u16string(s) : std::u16string(u"<null>"); }

}  // namespace model_fixture
