// The progress window: its bar drawn to PNG, its steps and scaling, its single instance, the
// Finished text on the platform clock, hidden without indicators, and a Cancel during a
// transfer ending the page at the device with TWRC_CANCEL.
#include <twain.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image_filter_binding.h"
#include "native_transfer.h"
#include "plat_ui.h"
#include "progress_window.h"
#include "source_session.h"
#include "source_switches.h"
#include "test_command.h"
#include "transfer_settings.h"
#include "in_process_source.h"
#include "twain_fixture.h"
#include "twainsource_ids.h"
#include "win/plat_clock.h"

namespace m714e::test {
namespace {

using namespace twainsource;

class ProgressWindow : public InProcessSourceTest {
protected:
    void SetUp() override {
        InProcessSourceTest::SetUp();
        // The bar's text is measured in the fonts of the machine's font folder: the dialogs' face.
        const std::filesystem::path fonts = plat::hostPath(u"C:\\Windows\\Fonts");
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override {
        CloseProgress(true);
        plat::setClock(nullptr);
        plat::setDebugSink({});
        InProcessSourceTest::TearDown();
    }
};

// The bar's pixels read back by pil: how many are blue and white left and right of `split`
// (a fraction of the width), and how many are neither (the text's smoothed edges).
struct BarColours {
    int blueLeft, whiteLeft, blueRight, whiteRight;
};
BarColours barColours(HWND bar, double split) {
    const std::filesystem::path png = plat::hostRoot() / "bar.png";
    EXPECT_TRUE(plat::ui::renderWindowPng(bar, png.string()));
    const Outcome read = runCommand(
        "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]).convert('RGB'); "
        "w, h = im.size; s = int(w * float(sys.argv[2])); c = [0, 0, 0, 0]\n"
        "for y in range(h):\n"
        "    for x in range(w):\n"
        "        p = im.getpixel((x, y)); k = 0 if x < s else 2\n"
        "        if p == (0, 0, 255): c[k] += 1\n"
        "        elif p == (255, 255, 255): c[k + 1] += 1\n"
        "print(*c)\" " +
        png.string() + " " + std::to_string(split));
    EXPECT_EQ(read.status, 0) << read.err;
    BarColours c{};
    EXPECT_EQ(std::sscanf(read.out.c_str(), "%d %d %d %d", &c.blueLeft, &c.whiteLeft, &c.blueRight, &c.whiteRight), 4)
        << read.out;
    return c;
}

// Half way the bar is blue to its middle, the text "50%" centred across the split: white on
// the blue part, blue on the white part.
TEST_F(ProgressWindow, TheBarShowsThePercentWhiteOnBlueAndBlueOnWhite) {
    ASSERT_NE(OpenProgress(200), nullptr);
    ASSERT_EQ(StepProgress(100), 1);
    EXPECT_EQ(Progress().textId, 0u) << "a step shows the percentage";
    const BarColours c = barColours(Progress().bar, 0.5);
    EXPECT_GT(c.blueLeft, 10 * c.whiteLeft) << "the filled part is blue";
    EXPECT_GT(c.whiteLeft, 0) << "the text is white on it";
    EXPECT_GT(c.whiteRight, 10 * c.blueRight) << "the rest is white";
    EXPECT_GT(c.blueRight, 0) << "the text is blue on it";
}

// The steps: the total scales, an overshooting step stops at the total and shows 100%, and a
// second window is refused while the first is open.
TEST_F(ProgressWindow, StepsScaleStopAtTheTotalAndOnlyOneWindowOpens) {
    HWND window = OpenProgress(50);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Progress().textId, UINT(IDS_PROGRESS_WAITING)) << "before the first step";
    EXPECT_EQ(OpenProgress(10), nullptr) << "a window exists";
    EXPECT_EQ(Session().progressDialog, window);
    ASSERT_EQ(ScaleProgress(2), 1);
    EXPECT_EQ(Progress().total, 100);
    ASSERT_EQ(StepProgress(30), 1);
    EXPECT_EQ(Progress().current, 30);
    ASSERT_EQ(StepProgress(500), 1);
    EXPECT_EQ(Progress().current, 100) << "at most the total";
    const BarColours c = barColours(Progress().bar, 1.0);
    EXPECT_EQ(c.blueRight + c.whiteRight, 0);
    EXPECT_GT(c.blueLeft, 10 * c.whiteLeft) << "all blue, the text 100% white on it";
    EXPECT_GT(c.whiteLeft, 0);
    EXPECT_EQ(PumpProgress(), 1);
}

// Closing without a cancel shows "Finished..." with Cancel disabled for 100 ms of the platform
// clock; a Cancel destroys the window at once, and the steps after it answer 0.
TEST_F(ProgressWindow, FinishedStaysAHundredMillisecondsAndACancelEndsTheSteps) {
    auto clock = std::make_shared<plat::ManualClock>();
    plat::setClock(clock);
    HWND window = OpenProgress(10);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(StepProgress(10), 1);
    const DWORD before = GetTickCount();
    CloseProgress(false);
    EXPECT_EQ(GetTickCount() - before, 100u);
    EXPECT_EQ(Progress().textId, UINT(IDS_PROGRESS_FINISHED));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Session().progressDialog, nullptr);

    window = OpenProgress(10);
    ASSERT_NE(window, nullptr);
    const DWORD cancelAt = GetTickCount();
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_PROGRESS_CANCEL, BN_CLICKED),
                 LPARAM(GetDlgItem(window, IDC_PROGRESS_CANCEL)));
    EXPECT_EQ(GetTickCount(), cancelAt) << "no pause after a cancel";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(StepProgress(1), 0);
    EXPECT_EQ(ScaleProgress(2), 0);
    EXPECT_EQ(PumpProgress(), 0);
}

// Shown with its title and button text when indicators are on; without them the window exists
// (the transfer's sign that nobody cancelled) but is never shown.
TEST_F(ProgressWindow, WithoutIndicatorsTheWindowExistsButIsNeverShown) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        Session().showProgress = shown;
        HWND window = OpenProgress(10);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(bool(IsWindowVisible(window)), shown);
        EXPECT_EQ(bool(IsWindowVisible(Progress().bar)), shown);
        ASSERT_EQ(StepProgress(5), 1);
        EXPECT_EQ(bool(IsWindowVisible(window)), shown);
        WCHAR title[64] = {};
        GetWindowTextW(window, title, 64);
        if (shown) { EXPECT_EQ(std::u16string(title), u"Corvane M714e Scan Driver"); }
        CloseProgress(true);
    }
}

// A Cancel pressed during a native transfer (its click waiting in the queue from the first
// device read on) ends the page at the device ('L' 80) and the transfer with TWRC_CANCEL, no
// bitmap and no transfers left.
TEST_F(ProgressWindow, ACancelDuringATransferEndsItAtTheDevice) {
    installModuleCopy("twain_devtunnel_recorder.so", scannerFolder() / "devtunnel.so");
    std::vector<std::string> calls;
    bool clicked = false, shownDuringRead = true;
    plat::setDebugSink([&](std::u16string_view text) {
        std::string line(text.begin(), text.end());
        if (line.rfind("StiCommand ", 0) != 0) return;
        calls.push_back(line.substr(11));
        HWND window = Session().progressDialog;
        if (line.rfind("StiCommand 6 I", 0) == 0 && window) {
            shownDuringRead = shownDuringRead && IsWindowVisible(window);
            if (!clicked) clicked = PostMessageW(GetDlgItem(window, IDC_PROGRESS_CANCEL), BM_CLICK, 0, 0);
        }
    });
    device.start();
    ASSERT_TRUE(BindImageFilter(source));
    ResetTransferSettings(Session().settings, source);
    TransferSettings& t = Session().settings;
    t.pixelType = TWPT_RGB;
    t.xResolution = t.yResolution = 150;
    RecomputeGeometry(t);
    Session().showProgress = false;
    Session().state = kStateReady;
    t.pendingXfers = 1;
    TW_HANDLE dib = nullptr;
    EXPECT_EQ(NativeTransfer(Session(), &dib), TWRC_CANCEL);
    plat::setDebugSink({});
    EXPECT_TRUE(clicked) << "the window existed during the reads";
    EXPECT_FALSE(shownDuringRead) << "indicators off: never shown";
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(Session().progressDialog, nullptr);
    EXPECT_EQ(t.pendingXfers, 0);
    bool aborted = false;
    for (const std::string& c : calls) aborted = aborted || c == "6 L 80000000";
    EXPECT_TRUE(aborted) << "the page abandoned at the device";
}

// Through the protocol with indicators on (the default), each transfer runs with its window.
TEST_F(ProgressWindow, TransfersRunWithIndicatorsOn) {
    Session().instance = nullptr;
    device.start();
    auto app = openApplication();
    ASSERT_EQ(app->openSource(kSourceName), TWRC_SUCCESS);
    ASSERT_EQ(setOneValue(*app, ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    TW_USERINTERFACE ui{FALSE, FALSE, app->window};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(app->ds(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_XFERDONE);
    if (bitmap) GlobalFree(bitmap);
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(app->ds(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
}

}  // namespace
}  // namespace m714e::test
