// Test helper: the common core started for the test program's own module, with the driver
// key's settings a case gives, and the log the core writes read back.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <winspool.h>

#include <filesystem>
#include <string>

#include "ps_core.h"
#include "win/plat.h"

namespace pstest {

inline const WCHAR kDriverKey[] = WTEXT("Software\\Corvane\\Corvane PostScript Printer Driver\\");

inline void setDriverDword(const WCHAR* name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDriverKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value), ERROR_SUCCESS);
    RegCloseKey(key);
}

inline std::wstring logPath() {
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring path;
    for (const WCHAR* p = folder; *p; ++p) path += wchar_t(*p);
    for (const WCHAR* p = GetModuleFileNameOfCore(); *p; ++p) path += wchar_t(*p);
    return path + L".log";
}

inline std::basic_string<WCHAR> wide(const std::wstring& s) {
    std::basic_string<WCHAR> out;
    for (wchar_t c : s) out += WCHAR(c);
    return out;
}

// The whole log, or "" when there is none (exists says which).
inline std::string readLog(bool* exists = nullptr) {
    HANDLE file = CreateFileW(wide(logPath()).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (exists) *exists = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE) return "";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

inline void removeLog() { DeleteFileW(wide(logPath()).c_str()); }

// Each case starts the core itself, after setting what it reads at start.
class PsCore : public ::testing::Test {
protected:
    void start() {
        ASSERT_TRUE(CoreInitialize(GetModuleHandleW(nullptr)));
        started = true;
        removeLog();
    }
    void TearDown() override {
        if (started) {
            removeLog();
            CoreTerminate();
        }
    }
    bool started = false;
};

// A spooler printer whose driver's description is the M714e's own PPD.
class DriverFiles : public PsCore {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path folder = plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3"));
        fs::create_directories(folder);
        fs::copy_file(M714E_PS_PPD, folder / "CVM714E.PPD", fs::copy_options::overwrite_existing);
        DRIVER_INFO_3W info{};
        info.cVersion = 3;
        info.pName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        info.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        info.pDriverPath = const_cast<LPWSTR>(WTEXT("pscript5.dll"));
        info.pDataFile = const_cast<LPWSTR>(WTEXT("CVM714E.PPD"));
        info.pConfigFile = const_cast<LPWSTR>(WTEXT("pscoreui.dll"));
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)));
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        p.pPortName = const_cast<LPWSTR>(WTEXT("USB001"));
        p.pDriverName = const_cast<LPWSTR>(WTEXT("Corvane M714e PS"));
        printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(printer, nullptr);
        start();
    }
    void TearDown() override {
        if (printer) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
        PsCore::TearDown();
    }
    HANDLE printer = nullptr;
};

}  // namespace pstest
