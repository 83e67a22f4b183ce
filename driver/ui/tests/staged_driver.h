// A printer of the driver as the install lays it out, for the tests of what drvui does for one
// printer outside a sheet: the description and modules staged, the driver added with a help
// file of the given name, drvui loaded from the driver's folder (its resource module beside it),
// and the printer's default device mode and settings block as a working pair.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <filesystem>
#include <memory>

#include "ddd_access.h"
#include "devmode_convert.h"
#include "devmode_upgrade.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "m714e_install.h"
#include "module_paths.h"
#include "win/plat.h"
#include "wtext.h"

inline constexpr WCHAR kStagedVersionFolder[] = WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\");

class StagedDriver : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m714e::hosts::stageDescription());
        ASSERT_TRUE(m714e::hosts::stageDriverModules());
        ASSERT_TRUE(m714e::hosts::addDriver());
        ASSERT_TRUE(setHelpFile(WTEXT("M714E.CHM")));
        printer = m714e::hosts::addPrinter(m714e::hosts::kPrinterName, WTEXT("test"), true);
        ASSERT_NE(printer, nullptr);
        module = LoadLibraryW((WString(kStagedVersionFolder) + WTEXT("drvui.dll")).c_str());
        ASSERT_NE(module, nullptr) << GetLastError();
        Module_InitPaths(module, nullptr);
        ASSERT_EQ(DmaLib_Load(module), 1);
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
        ASSERT_NO_FATAL_FAILURE(workingPair(printer));
    }
    void TearDown() override {
        if (description) (void)Ddd_Close(description);
        DmaLib_Release();
        if (module) FreeLibrary(module);
        if (printer) ClosePrinter(printer);
    }
    // The driver added again with this help file, as its install would name it.
    static bool setHelpFile(const WCHAR* helpFile) {
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(m714e::hosts::kDriverName);
        driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        driver.pDriverPath = const_cast<LPWSTR>(WTEXT("drvrender.dll"));
        driver.pDataFile = const_cast<LPWSTR>(WTEXT("M714E.DDD"));
        driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        driver.pHelpFile = const_cast<LPWSTR>(helpFile);
        driver.pDependentFiles = const_cast<LPWSTR>(WTEXT("M714ERES.DDD\0modeaccess.dll\0pelmorir.dll\0M714E.TBL\0"));
        driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
        return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver), APD_COPY_NEW_FILES) != 0;
    }
    // The description of another model (a compiled file) in the driver's place, opened anew.
    void useModel(const char* file) {
        (void)Ddd_Close(description);
        std::filesystem::copy_file(file, plat::hostPath(WString(kStagedVersionFolder) + WTEXT("M714E.DDD")),
                                   std::filesystem::copy_options::overwrite_existing);
        description = Ddd_Open(printer);
        ASSERT_NE(description, nullptr);
    }
    void workingPair(HANDLE of) {
        int ok = 0;
        WORD sizeWord = 0;
        PRINTER_INFO_2W* info = Devmode_ForPrinter(of, description, devmode.get(), &sizeWord, &ok);
        ASSERT_TRUE(info && ok);
        Mem_Free(info);
        ASSERT_EQ(PrinterData_GetUpgraded(of, settings.get(), description), 1);
    }
    bool setText(WORD id, const WCHAR* value) {
        return DrvDmaSetValue(id, devmode.get(), settings.get(), kDmaKindText,
                              INT32(std::char_traits<WCHAR>::length(value) * 2 + 2), &value) == kDmaOk;
    }
    WString textOf(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        if (DrvDmaGetValue(id, devmode.get(), settings.get(), &kind, &size, &v) != kDmaOk || kind != kDmaKindText) return {};
        const auto* text = reinterpret_cast<const WCHAR*>(static_cast<UINT_PTR>(v));
        return text ? text : WTEXT("");
    }
    bool setNumber(WORD id, UINT64 value) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 old = 0;
        return DrvDmaGetValue(id, devmode.get(), settings.get(), &kind, &size, &old) == kDmaOk &&
               DrvDmaSetValue(id, devmode.get(), settings.get(), kind, size, &value) == kDmaOk;
    }
    UINT64 numberOf(WORD id) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        EXPECT_EQ(DrvDmaGetValue(id, devmode.get(), settings.get(), &kind, &size, &v), kDmaOk) << id;
        return v;
    }

    HANDLE printer = nullptr;
    HMODULE module = nullptr;
    DddHandle* description = nullptr;
    std::unique_ptr<DrvDevmode> devmode = std::make_unique<DrvDevmode>();
    std::unique_ptr<PrinterDataBlock> settings = std::make_unique<PrinterDataBlock>();
};
