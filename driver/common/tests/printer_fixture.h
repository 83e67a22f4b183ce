// An M714e printer installed in the test's simulated spooler, with the module of the test
// program playing a driver module (modeaccess and the resource module named by its strings)
// and the printer's driver description open.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <string>

#include "ddd_access.h"
#include "drvdma.h"
#include "module_attach.h"
#include "module_paths.h"
#include "model_fixture.h"
#include "test_child.h"

namespace printer_fixture {

inline constexpr const char16_t* kDriver = u"Corvane M714e PCL XL";
inline constexpr const char16_t* kPrinter = u"M714e Office";

inline HANDLE addPrinter(const char16_t* name) {
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<LPWSTR>(name);
    p.pPortName = const_cast<LPWSTR>(u"FILE:");
    p.pDriverName = const_cast<LPWSTR>(kDriver);
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
}

inline HANDLE openPrinter(const char16_t* name, DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    return OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults) ? h : nullptr;
}

class ModelPrinter : public ::testing::Test {
protected:
    void SetUp() override {
        model_fixture::install();
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<LPWSTR>(kDriver);
        d.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
        d.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
        d.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
        d.pDependentFiles = const_cast<LPWSTR>(u"M714ERES.DDD\0");
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d)));
        printer = addPrinter(kPrinter);
        if (!printer) printer = openPrinter(kPrinter, PRINTER_ALL_ACCESS);  // a child of the test
        ASSERT_NE(printer, nullptr);
        Module_Attach(GetModuleHandleW(nullptr));
        ASSERT_TRUE(DmaLib_IsLoaded());
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
    }
    // The printer goes with the test (its data and identity with it), so the cases also run
    // one after another in one process; a child of a test leaves its parent's printer alone.
    void TearDown() override {
        if (description) Ddd_Close(description);
        Module_Detach();
        if (printer && !m714e::test::isChild()) DeletePrinter(printer);
        if (printer) ClosePrinter(printer);
    }
    HANDLE printer = nullptr;
    DddHandle* description = nullptr;
};

}  // namespace printer_fixture
