// libFuzzer entry of the product-data mapping files: the input is a mapping file in a queue's
// product data, read into the queue's per-model mappings; whatever the bytes say, every mapping
// written is a run of "key=value;" items, no model is named ALL_MODELS, and no mapping grows beyond
// what the file's lines can make (scripts/fuzz-mapfile.sh).
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Printer.h"
#include "ProductData.h"
#include "fuzz_host_root.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

const WCHAR* const kQueue = WTEXT("Mapping Fuzz Queue");

// The queue of product 714 the inputs are read for, added once a host root.
HANDLE queue() {
    return m714e::test::perHostRoot([] {
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(WTEXT("Mapping Fuzz Driver"));
        driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
        driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\drvrender.dll"));
        driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\M714E.DDD"));
        driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
        driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) __builtin_trap();
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(kQueue);
        info.pPortName = const_cast<LPWSTR>(WTEXT("LPT1:"));
        info.pDriverName = driver.pName;
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (!h || !Printer(h).SetPrinterDataString(h, WTEXT("xProdUID"), CXString(WTEXT("714")))) __builtin_trap();
        return h;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HANDLE printer = queue();
    const std::filesystem::path folder =
        plat::hostPath(WTEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3\\Zanto\\Product Data\\zto714drv\\V5.0"));
    m714e::test::put(folder / "fuzz.map", std::string(reinterpret_cast<const char*>(data), size));
    ProductData product;
    if (!product.Initialize(printer, CXString(WTEXT("fam")), ProductData::kFamilyPathGiven)) __builtin_trap();
    (void)product.UnpackProductCabFile(3, false);
    std::vector<CXString> models;
    product.EnumerateInstalledDriverModels(models);
    Printer access(printer);
    for (const CXString& model : models) {
        if (model.Compare(WTEXT("ALL_MODELS")) == 0) __builtin_trap();
        const CXString name = CXString(WTEXT("PDMap-")) + model;
        const CXString value = access.GetPrinterDataString(Printer::kDriverDataKey, name);
        const int length = value.GetLength();
        if (length > 0 && (value[length - 1] != ';' || value.Find(WCHAR('=')) < 1)) __builtin_trap();
        // Each item comes from a line of the file, and ALL_MODELS groups are given once each.
        if (size_t(length) > size * size + 2) __builtin_trap();
        (void)access.DeletePrinterDataW(printer, name);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
