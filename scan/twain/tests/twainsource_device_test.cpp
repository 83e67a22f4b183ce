// The source and the device, against the simulated M714e the test starts: the device test of
// MSG_OPENDS, the feeder poll of CAP_FEEDERLOADED, the message of an unreachable device and the
// image filter library the device needs.
#include <twain.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_link.h"
#include "plat_ui.h"
#include "source_session.h"
#include "twain_fixture.h"

namespace m714e::test {
namespace {

using Calls = std::vector<std::string>;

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
    releaseFilter();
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

TEST_F(TwainSourceTest, EachDeviceReportShowsItsMessageWithItsButtonsAndAnswers) {
    const std::u16string path = plat::windowsPath(scannerFolder() / "twainsource.ds");
    HMODULE source = LoadLibraryW(path.c_str());
    ASSERT_NE(source, nullptr);
    twainsource::Session().instance = source;  // the messages are the module's strings
    const BYTE good[2] = {0, 0}, busy[2] = {8, 0};
    struct Case {
        const char* what;
        const BYTE* status;
        LONG code;
        int answer;
        const char16_t* text;  // the start of the message, null: none shown
        UINT buttons;
        int result;
    };
    const Case cases[] = {
        {"power off", nullptr, -1, IDOK, u"The power is off", MB_OK, -1},
        {"in use, retried", nullptr, -2, IDRETRY, u"The scanner is currently in use.", MB_RETRYCANCEL, 1},
        {"in use, cancelled", nullptr, -2, IDCANCEL, u"The scanner is currently in use.", MB_RETRYCANCEL, -1},
        {"cancelled at the panel", nullptr, 0x060000, IDOK, nullptr, 0, -1},
        {"good status", good, 0x023A00, IDOK, nullptr, 0, 0},
        {"busy status", busy, 0, IDOK, u"The scanner is currently in use.", MB_OK, -1},
        {"feeder cover open, resumed", nullptr, 0x018001, IDOK, u"The Document Feeder Cover is open.", MB_OKCANCEL, 1},
        {"feeder cover open, cancelled", nullptr, 0x018002, IDCANCEL, u"The Document Feeder Cover is open.",
         MB_OKCANCEL, -1},
        {"no original, resumed", nullptr, 0x023A00, IDOK, u"No original in the Document Feeder.", MB_OKCANCEL, 1},
        {"document jam", nullptr, 0x025300, IDOK, u"A document jam has occurred.", MB_OK, -1},
        {"any other error", nullptr, 0x044400, IDOK, u"The power is off", MB_OK, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::ui::ScriptedMessageBoxes boxes({c.answer});
        twainsource::Device().cancelledAtDevice = false;
        EXPECT_EQ(twainsource::ReportDeviceError(c.status, c.code), c.result);
        const auto shown = plat::ui::messageBoxCalls();
        if (!c.text) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.rfind(c.text, 0), 0u);
        EXPECT_EQ(shown[0].caption, u"Corvane M714e TWAIN Driver");
        EXPECT_EQ(shown[0].type & 0x0Fu, c.buttons);
        EXPECT_EQ(shown[0].type & (MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST),
                  UINT(MB_ICONWARNING | MB_TASKMODAL | MB_TOPMOST));
    }
    EXPECT_TRUE(twainsource::Device().cancelledAtDevice == false);
    EXPECT_EQ(twainsource::ReportDeviceError(nullptr, 0x060000), -1);
    EXPECT_TRUE(twainsource::Device().cancelledAtDevice) << "the panel's cancel is remembered";
    twainsource::Device().cancelledAtDevice = false;
    twainsource::Session().instance = nullptr;
    FreeLibrary(source);
}

TEST_F(TwainSourceTest, ExportsItsEntryAndTheTimerCallbackByOrdinal) {
    const std::u16string path = plat::windowsPath(scannerFolder() / "twainsource.ds");
    HMODULE source = LoadLibraryW(path.c_str());
    ASSERT_NE(source, nullptr);
    EXPECT_NE(GetProcAddress(source, "DS_Entry"), nullptr);
    EXPECT_EQ(GetProcAddress(source, MAKEINTRESOURCEA(1)), GetProcAddress(source, "DS_Entry"));
    EXPECT_NE(GetProcAddress(source, "MovieDashedLineTimer"), nullptr);
    EXPECT_EQ(GetProcAddress(source, MAKEINTRESOURCEA(2)), GetProcAddress(source, "MovieDashedLineTimer"));
    EXPECT_EQ(GetProcAddress(source, "OpenDevice"), nullptr) << "nothing else is exported";
    FreeLibrary(source);
}

}  // namespace
}  // namespace m714e::test
