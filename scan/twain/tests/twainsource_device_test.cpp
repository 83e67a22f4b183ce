// The source and the device, against the simulated M714e the test starts: the device test of
// MSG_OPENDS, the feeder poll of CAP_FEEDERLOADED, the message of an unreachable device and the
// image filter library the device needs.
#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat_ui.h"
#include "twain_fixture.h"

namespace m714e::test {
namespace {

using Calls = std::vector<std::string>;

TW_UINT16 feederLoaded(TwainApp& app, TW_UINT16& value) {
    TW_CAPABILITY cap{CAP_FEEDERLOADED, TWON_DONTCARE16, nullptr};
    const TW_UINT16 rc = app.ds(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap);
    if (rc == TWRC_SUCCESS) {
        auto* one = static_cast<pTW_ONEVALUE>(GlobalLock(cap.hContainer));
        value = TW_UINT16(one->Item);
        EXPECT_EQ(one->ItemType, TWTY_BOOL);
        GlobalUnlock(cap.hContainer);
        GlobalFree(cap.hContainer);
    }
    return rc;
}

TEST_F(TwainSourceTest, OpeningTriesTheDeviceAndLeavesItClosed) {
    device.start();
    DeviceCallRecord record;
    plat::ui::ScriptedMessageBoxes boxes({});
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    EXPECT_EQ(record.calls, (Calls{"1", "2"})) << "opened, then closed at once";
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    TW_CAPABILITY online{CAP_DEVICEONLINE, TWON_DONTCARE16, nullptr};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &online), TWRC_SUCCESS);
    EXPECT_EQ(TW_UINT16(static_cast<pTW_ONEVALUE>(GlobalLock(online.hContainer))->Item), TRUE);
    GlobalUnlock(online.hContainer);
    GlobalFree(online.hContainer);
}

TEST_F(TwainSourceTest, TheFeederPollAsksTheDeviceUnderItsShortLock) {
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    DeviceCallRecord record;
    TW_UINT16 loaded = 0xFFFF;
    ASSERT_EQ(feederLoaded(*app, loaded), TWRC_SUCCESS);
    // The simulated device answers 'B' with flags 0x40: sheets present.
    EXPECT_EQ(loaded, TRUE);
    EXPECT_EQ(record.calls, (Calls{"1", "8", "6 B", "7", "9", "2"}));
    record.calls.clear();
    ASSERT_EQ(feederLoaded(*app, loaded), TWRC_SUCCESS);
    EXPECT_EQ(record.calls.size(), 6u) << "asked again on every call";
}

TEST_F(TwainSourceTest, WithTheDeviceStoppedOpeningFailsAfterTheUserIsTold) {
    DeviceCallRecord record;
    plat::ui::ScriptedMessageBoxes boxes({IDOK});
    auto app = openApplication();
    EXPECT_EQ(app->openSource(kSourceName), TWRC_FAILURE);
    EXPECT_EQ(app->condition(), TWCC_NODS);
    const auto shown = plat::ui::messageBoxCalls();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, u"The power is off, or the printer is not connected.");
    EXPECT_EQ(shown[0].caption, u"Corvane M714e TWAIN Driver");
    EXPECT_EQ(shown[0].type & 0xF0u, UINT(MB_ICONWARNING)) << "the icon bits";
    EXPECT_EQ(record.calls, (Calls{"1"})) << "nothing to close";
    // The failed open is forgotten: started now, the device is found at the next open.
    device.start();
    EXPECT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
}

TEST_F(TwainSourceTest, WithoutTheScalerTheFilterLibraryIsNotBoundAndTheDeviceNotOpened) {
    installModuleCopy("twain_filter_without_zoom.so", scannerFolder() / "imgfilter.so");
    device.start();
    DeviceCallRecord record;
    plat::ui::ScriptedMessageBoxes boxes({});
    auto app = openApplication();
    EXPECT_EQ(app->openSource(kSourceName), TWRC_FAILURE);
    EXPECT_EQ(app->condition(), TWCC_NODS);
    EXPECT_TRUE(record.calls.empty()) << "the device library is not even loaded";
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
}

TEST_F(TwainSourceTest, WithoutTheDeviceLibraryOpeningFails) {
    std::filesystem::remove(scannerFolder() / "devtunnel.so");
    device.start();
    auto app = openApplication();
    EXPECT_EQ(app->openSource(kSourceName), TWRC_FAILURE);
    EXPECT_EQ(app->condition(), TWCC_NODS);
}

}  // namespace
}  // namespace m714e::test
