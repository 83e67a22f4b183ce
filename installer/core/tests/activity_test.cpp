// CActivityIndicator: the busy window on its own thread, one window at a time, and its two
// dialogs drawn to pictures.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <winuser.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "ActivityIndicator.h"
#include "ActivityIndicatorIds.h"
#include "MouseCursor.h"
#include "test_command.h"

namespace {

// The window once its thread has made it.
HWND shown(const CActivityIndicator& indicator) {
    for (int i = 0; i < 5000 && indicator.GetWindow() == nullptr; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return indicator.GetWindow();
}

TEST(ActivityIndicator, OneWindowAtATimeAndStoppingWhatNeverStarted) {
    CActivityIndicator idle(nullptr);
    idle.StopActivity();
    EXPECT_EQ(idle.GetWindow(), nullptr);

    CActivityIndicator indicator(nullptr, WTEXT("First"), WTEXT(""), 0, 10);
    HWND first = shown(indicator);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetDlgItem(first, IDC_ACTIVITY_MESSAGE), nullptr);  // the dialog without text
    indicator.StartActivity(WTEXT("Second"), WTEXT("More"), 0, 10);
    EXPECT_FALSE(IsWindow(first));
    HWND second = shown(indicator);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(GetDlgItem(second, IDC_ACTIVITY_MESSAGE), nullptr);
}

TEST(ActivityIndicator, TheCallersStepsWrapOnTheStepAfterTheRange) {
    CActivityIndicator indicator(nullptr, WTEXT("Busy"), WTEXT(""), 0, 3);
    HWND window = shown(indicator);
    ASSERT_NE(window, nullptr);
    HWND bar = GetDlgItem(window, IDC_ACTIVITY_BAR);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    // Interval 0: each step is one, the range is reached on the third and left on the fourth.
    for (LRESULT expected : {1, 2, 3, 0, 1}) {
        indicator.NextActivity();
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), expected);
    }
    indicator.StopActivity();
    EXPECT_FALSE(IsWindow(window));
}

TEST(MouseCursor, ChangesTheCursorForAScopeOnly) {
    const LPCWSTR wait = reinterpret_cast<LPCWSTR>(IDC_WAIT);
    const HCURSOR arrow = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    const HCURSOR busy = LoadCursorW(nullptr, wait);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(busy, nullptr);
    (void)SetCursor(nullptr);
    {
        MouseCursor scoped(wait, nullptr);
        EXPECT_EQ(GetCursor(), nullptr) << "no cursor shown, none set";
        (void)SetCursor(arrow);
    }
    EXPECT_EQ(GetCursor(), arrow) << "and none put back";
    {
        MouseCursor scoped(wait, nullptr);
        EXPECT_EQ(GetCursor(), busy);
    }
    EXPECT_EQ(GetCursor(), arrow);
    {
        MouseCursor missing(WTEXT("NoSuchCursor"), nullptr);
        EXPECT_EQ(GetCursor(), arrow);
    }
    EXPECT_EQ(GetCursor(), arrow);
    (void)SetCursor(nullptr);
}

TEST(ActivityIndicator, BothDialogsDrawToPictures) {
    const std::filesystem::path folder = std::filesystem::path(std::getenv("M714E_HOST_ROOT"));
    const std::string program = std::string(M714E_BIN_DIR) + "/m714e-dialog-png";
    // The picture's size from its header: width and height, big-endian, at bytes 16 and 20.
    auto size = [](const std::string& png) {
        auto word = [&](size_t at) {
            return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
                   (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
        };
        return png.size() > 24 && png.compare(1, 3, "PNG") == 0 ? std::make_pair(word(16), word(20))
                                                                 : std::make_pair(0u, 0u);
    };
    std::pair<unsigned, unsigned> sizes[2];
    int i = 0;
    for (int id : {IDD_ACTIVITY_WITH_MESSAGE, IDD_ACTIVITY_BAR_ONLY}) {
        const std::filesystem::path out = folder / ("activity" + std::to_string(id) + ".png");
        const m714e::test::Outcome drawn =
            m714e::test::runCommand(program + " setupcore.dll " + std::to_string(id) + " " + out.string());
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        sizes[i++] = size(m714e::test::slurp(out));
    }
    // Both 202 dialog units wide; the one with the message 52 units high, the other 31.
    EXPECT_GT(sizes[0].first, 300u);
    EXPECT_EQ(sizes[0].first, sizes[1].first);
    EXPECT_GT(sizes[0].second, sizes[1].second);
}

}  // namespace
