// The free-space measure: the amounts as the user's locale writes them, the needed text's
// digits, and the screen's retry once the drive has room.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FreeSpaceCheck.h"
#include "ResourceLoader.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "win/plat.h"

namespace {

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

std::string utf8(const WCHAR* s) { return plat::toUtf8(WString(s)); }

}  // namespace

TEST(FreeSpace, TheAmountsAreWrittenAsTheUsersLocaleWritesNumbers) {
    const struct {
        const char* locale;
        const char* free;
        const WCHAR* needed;
        bool enough;
        const char *freeBytes, *freeMegabytes, *neededBytes, *neededMegabytes;
    } cases[] = {
        {"0409", "C=104857", WTEXT("0"), true, "104,857", "0", "0", "0"},
        {"0409", "C=104858", WTEXT("104859"), false, "104,858", "0.10", "104,859", "0.10"},
        {"0409", "C=1500000000", WTEXT("2000000000"), false, "1,500,000,000", "1,430.51", "2,000,000,000", "1,907.35"},
        {"0407", "C=1500000000", WTEXT("12ab"), true, "1.500.000.000", "1.430,51", "12", "0"},
        {"0409", "C=5", WTEXT(""), true, "5", "0", "0", "0"},
    };
    for (const auto& c : cases) {
        const Setting locale("M714E_LOCALE", c.locale), free("M714E_FREE_SPACE", c.free);
        _CFreespacecheck check(WTEXT("C:\\"), c.needed);
        EXPECT_EQ(check.CheckFreeSpace(), c.enough) << c.free;
        EXPECT_EQ(utf8(check.FreeBytes()), c.freeBytes);
        EXPECT_EQ(utf8(check.FreeMegabytes()), c.freeMegabytes);
        EXPECT_EQ(utf8(check.NeededBytes()), c.neededBytes);
        EXPECT_EQ(utf8(check.NeededMegabytes()), c.neededMegabytes);
    }
    // A folder that cannot be measured has nothing free.
    _CFreespacecheck missing(WTEXT("Q:\\No such drive"), WTEXT("1"));
    EXPECT_FALSE(missing.CheckFreeSpace());
}

TEST(FreeSpace, RetryAfterTheDriveGrowsGoesOnAndCancelAsksFirst) {
    TextResourceLoader::m_apResourceLoader.reset();
    ASSERT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("uitext01.dll")), true));
    const Setting free("M714E_FREE_SPACE", "C=1000");
    {
        _CFreespacecheck check(WTEXT("C:\\"), WTEXT("5000"));
        ASSERT_FALSE(check.CheckFreeSpace());
        std::string shown;
        const plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            shown = plat::toUtf8(plat::ui::testing::textOf(GetDlgItem(dialog, kFreeSpaceMessage)));
            setenv("M714E_FREE_SPACE", "C=9000", 1);
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFreeSpaceRetry, BN_CLICKED), 0);
        }});
        EXPECT_EQ(ShowWizardDialog(nullptr, kFreeSpaceTemplate, nullptr, WizardDialogProc, &check), kFreeSpaceGoOn);
        EXPECT_NE(shown.find("Needed: 0 MB (5,000 bytes)"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Free: 0 MB (1,000 bytes)"), std::string::npos) << shown;
    }
    setenv("M714E_FREE_SPACE", "C=1000", 1);
    _CFreespacecheck check(WTEXT("C:\\"), WTEXT("5000"));
    ASSERT_FALSE(check.CheckFreeSpace());
    const plat::ui::ScriptedMessageBoxes answers({IDNO, IDYES});
    const plat::ui::ScriptedModalSteps steps({[](HWND dialog) {
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFreeSpaceCancel, BN_CLICKED), 0);  // No: stays
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(kFreeSpaceCancel, BN_CLICKED), 0);  // Yes: cancelled
    }});
    EXPECT_EQ(ShowWizardDialog(nullptr, kFreeSpaceTemplate, nullptr, WizardDialogProc, &check), kFreeSpaceCancelled);
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 2u);
    TextResourceLoader::m_apResourceLoader.reset();
}
