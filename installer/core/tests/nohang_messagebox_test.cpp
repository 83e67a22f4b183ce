// Message boxes that name their process: shown as asked where the user sees the process, and as
// an ownerless service notification where the process may be one no user sees.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <cstdlib>
#include <string>

#include "NoHangMessageBox.h"
#include "plat_ui.h"

namespace {

TEST(NoHangMessageBox, ACaptionNamesTheProcessAndAServiceBoxGoesToTheUser) {
    struct Case {
        const char* winver;
        const char* service;  // M714E_SERVICE, null: unset
        bool nonInteractive;
    };
    const Case cases[] = {
        {"6.0", nullptr, false},  // the user's own session
        {"6.0", "1", true},       // session 0: the services'
        {"5.1", nullptr, false},  // session 0 on a station the user sees
        {"5.1", "1", true},       // a station no one sees
        {"6.0", "0", false},
    };
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.winver) + " service " + (c.service ? c.service : "unset"));
        setenv("M714E_WINVER", c.winver, 1);
        if (c.service)
            setenv("M714E_SERVICE", c.service, 1);
        else
            unsetenv("M714E_SERVICE");
        EXPECT_EQ(ZantoUtilities::MayBeANonInteractiveProcess(), c.nonInteractive);
        const plat::ui::ScriptedMessageBoxes boxes({IDYES});
        EXPECT_EQ(ZantoUtilities::NoHangDebugMessageBox(owner, WTEXT("Text"), WTEXT("Setup"), MB_YESNO), IDYES);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, WString(WTEXT("Text")));
        const WString program = WTEXT("setupcore_messagebox_test)");
        if (c.nonInteractive) {
            EXPECT_EQ(calls[0].caption, WTEXT("Setup (Non-Interactive Process: ") + program);
            EXPECT_EQ(calls[0].owner, nullptr);
            EXPECT_EQ(calls[0].type, UINT(MB_YESNO | 0x00210000));
        } else {
            EXPECT_EQ(calls[0].caption, WTEXT("Setup (Process: ") + program);
            EXPECT_EQ(calls[0].owner, owner);
            EXPECT_EQ(calls[0].type, UINT(MB_YESNO));
        }
    }
}

}  // namespace
