// A print queue installed for a test case as an installer would add it, deleted with the case.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

namespace setupcore_test {

class InstalledQueue {
public:
    // A queue on LPT1: with a driver of its own name; attributes go in as AddPrinterW takes them.
    explicit InstalledQueue(const WCHAR* name, DWORD attributes = 0) : m_name(name) {
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(kDriver);
        driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\drvrender.dll"));
        driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\M714E.DDD"));
        driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
        EXPECT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name);
        info.pPortName = const_cast<LPWSTR>(WTEXT("LPT1:"));
        info.pDriverName = const_cast<LPWSTR>(kDriver);
        info.Attributes = attributes;
        m_added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        EXPECT_NE(m_added, nullptr) << GetLastError();
    }
    ~InstalledQueue() {
        if (!m_added) return;
        DeletePrinter(m_added);
        ClosePrinter(m_added);
    }
    InstalledQueue(const InstalledQueue&) = delete;
    InstalledQueue& operator=(const InstalledQueue&) = delete;

    bool added() const { return m_added != nullptr; }
    // The all-access handle of the adding.
    HANDLE handle() const { return m_added; }
    const WCHAR* name() const { return m_name; }

private:
    static constexpr const WCHAR* kDriver = WTEXT("Setup Test Driver");
    const WCHAR* m_name;
    HANDLE m_added = nullptr;
};

// True while the handle is one the spooler answers.
inline bool handleIsOpen(HANDLE printer) {
    DWORD needed = 0;
    GetPrinterW(printer, 1, nullptr, 0, &needed);
    return needed != 0;
}

}  // namespace setupcore_test
