// A store of device settings kept as a queue's "ZtoDeviceSettings" printer data through
// Printer, written by one process and read by a second, as the installation manager and the
// product-data class meet.
#include <gtest/gtest.h>
#include <windows.h>

#include "PersistentAttributes.h"
#include "Printer.h"
#include "printer_test_helpers.h"
#include "setupcore_test_helpers.h"
#include "test_child.h"

using namespace setupcore_test;

namespace {

const WCHAR kPrinter[] = WTEXT("Settings Printer");
const WCHAR kValue[] = WTEXT("ZtoDeviceSettings");
const LONG kHostAddressFeature = 257;

TEST(StoreInPrinterDataChild, ReadsTheStoredSettings) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "the reading side of StoreInPrinterData.WrittenInOneProcess";
    Printer printer(kPrinter, false);
    ByteBuffer state;
    ASSERT_TRUE(printer.GetPrinterDataW(kValue, state));
    EXPECT_EQ(printer.GetPrinterDataType(), DWORD(REG_BINARY));
    const PersistentAttributes store(state, false, nullptr);
    AttributeBytesIndexedList settings;
    settings.ImportFromOtherList(store.GetAttributeBytesListForNameSpace(PersistentAttributes::skoDataModelDocPropNameSpace));
    EXPECT_EQ(text(settings.GetStringValue(AttributeBytesFeatureId(kHostAddressFeature))), WString(WTEXT("10.0.0.5")));
}

TEST(StoreInPrinterData, WrittenInOneProcess) {
    if (m714e::test::isChild()) GTEST_SKIP();
    InstalledQueue queue(kPrinter);
    ASSERT_TRUE(queue.added());

    AttributeBytesRawList docProps;
    docProps.AddAttributeBytes(
        AttributeBytes(AttributeBytesFeatureId(kHostAddressFeature), AttributeBytesStringValue(WTEXT("10.0.0.5"))));
    AttributeBytesNameSpaces spaces;
    spaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, docProps);
    const ByteBuffer state = PersistentAttributes(spaces).GetPersistentAttributesState();
    {
        Printer printer(kPrinter, true);
        ASSERT_TRUE(printer.SetPrinterDataW(kValue, REG_BINARY, state.data(), DWORD(state.size())));
    }

    const pid_t child = m714e::test::spawnChild("StoreInPrinterDataChild.ReadsTheStoredSettings");
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0);
}

}  // namespace
