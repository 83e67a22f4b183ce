// A store of device settings kept as a queue's "ZtoDeviceSettings" printer data, written by one
// process and read by a second, as the installation manager and the printer-access class meet.
#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include "PersistentAttributes.h"
#include "setupcore_test_helpers.h"
#include "test_child.h"

using namespace setupcore_test;

namespace {

const WCHAR kPrinter[] = WTEXT("Settings Printer");
const WCHAR kDriver[] = WTEXT("Settings Test Driver");
const WCHAR kValue[] = WTEXT("ZtoDeviceSettings");
const LONG kHostAddressFeature = 257;

HANDLE openPrinter(DWORD access) {
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &defaults)) << GetLastError();
    return h;
}

TEST(StoreInPrinterDataChild, ReadsTheStoredSettings) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "the reading side of StoreInPrinterData.WrittenInOneProcess";
    HANDLE h = openPrinter(PRINTER_ACCESS_USE);
    ASSERT_NE(h, nullptr);
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(kValue), &type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
    ByteBuffer state(needed, 0);
    ASSERT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(kValue), &type, state.data(), needed, &needed), DWORD(ERROR_SUCCESS));
    ClosePrinter(h);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    const PersistentAttributes store(state, false, nullptr);
    AttributeBytesIndexedList settings;
    settings.ImportFromOtherList(store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace));
    EXPECT_EQ(text(settings.GetStringValue(AttributeBytesFeatureId(kHostAddressFeature))), WString(WTEXT("10.0.0.5")));
}

TEST(StoreInPrinterData, WrittenInOneProcess) {
    if (m714e::test::isChild()) GTEST_SKIP();
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(kDriver);
    driver.pEnvironment = const_cast<LPWSTR>(WTEXT("Windows x64"));
    driver.pDriverPath = const_cast<LPWSTR>(WTEXT("C:\\setup\\drvrender.dll"));
    driver.pDataFile = const_cast<LPWSTR>(WTEXT("C:\\setup\\M714E.DDD"));
    driver.pConfigFile = const_cast<LPWSTR>(WTEXT("drvui.dll"));
    driver.pDefaultDataType = const_cast<LPWSTR>(WTEXT("RAW"));
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver))) << GetLastError();
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(kPrinter);
    info.pPortName = const_cast<LPWSTR>(WTEXT("LPT1:"));
    info.pDriverName = const_cast<LPWSTR>(kDriver);
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(added, nullptr) << GetLastError();

    AttributeBytesRawList docProps;
    docProps.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(kHostAddressFeature), AttributeBytesStringValue(WTEXT("10.0.0.5"))));
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, docProps);
    const ByteBuffer state = PersistentAttributes(spaces).GetPersistentAttributesState();
    EXPECT_EQ(SetPrinterDataW(added, const_cast<LPWSTR>(kValue), REG_BINARY, const_cast<LPBYTE>(state.data()),
                              DWORD(state.size())),
              DWORD(ERROR_SUCCESS));

    const pid_t child = m714e::test::spawnChild("StoreInPrinterDataChild.ReadsTheStoredSettings");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
    DeletePrinter(added);
    ClosePrinter(added);
}

}  // namespace
