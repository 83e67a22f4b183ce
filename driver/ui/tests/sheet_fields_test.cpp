// The sheet state's own fields: the port name kept from the printer once, the help file path of
// the driver taken whole or not at all, the user text within its ANSI limit, and the fax
// dialogs' font sizes by the screen's resolution.
#include <gtest/gtest.h>
#include <winspool.h>

#include <cstdlib>
#include <string>

#include "module_paths.h"
#include "sheet_state.h"
#include "spool_testing.h"

namespace {

// A printer of its own driver, whose help file is the given path.
class SheetPrinter : public ::testing::Test {
protected:
    void install(const std::u16string& helpFile) {
        DRIVER_INFO_3W d{};
        d.cVersion = 3;
        d.pName = const_cast<LPWSTR>(u"Sheet Test Driver");
        d.pDriverPath = const_cast<LPWSTR>(u"drvrender.dll");
        d.pDataFile = const_cast<LPWSTR>(u"M714E.DDD");
        d.pConfigFile = const_cast<LPWSTR>(u"drvui.dll");
        d.pHelpFile = const_cast<LPWSTR>(helpFile.c_str());
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&d)));
        PRINTER_INFO_2W p{};
        p.pPrinterName = const_cast<LPWSTR>(u"Sheet Test");
        p.pPortName = const_cast<LPWSTR>(u"FILE:");
        p.pDriverName = d.pName;
        state.printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
        ASSERT_NE(state.printer, nullptr);
    }
    void TearDown() override {
        (void)SheetState_FreePortName(&state);
        if (state.printer) {
            EXPECT_TRUE(DeletePrinter(state.printer));
            EXPECT_TRUE(ClosePrinter(state.printer));
        }
    }
    SheetState state{};
};

TEST_F(SheetPrinter, PortNameIsReadOnce) {
    install(u"C:\\help\\m714e.chm");
    const unsigned long before = plat::spooler::getPrinterCalls();
    EXPECT_EQ(SheetState_CachePortName(&state), 0);  // the copy is made now
    ASSERT_NE(state.portName, nullptr);
    EXPECT_EQ(std::u16string(state.portName), u"FILE:");
    const unsigned long afterFirst = plat::spooler::getPrinterCalls();
    EXPECT_GT(afterFirst, before);
    EXPECT_EQ(SheetState_CachePortName(&state), 1);  // kept: the printer is not asked again
    EXPECT_EQ(plat::spooler::getPrinterCalls(), afterFirst);
    EXPECT_EQ(SheetState_FreePortName(&state), 1);
    EXPECT_EQ(SheetState_FreePortName(&state), 0);
    EXPECT_EQ(SheetState_CachePortName(nullptr), 0);
}

TEST_F(SheetPrinter, HelpPathWholeOrNotAtAll) {
    struct Case {
        size_t length;
        int result;
    };
    const Case cases[] = {{80, 1}, {261, 1}, {262, 0}, {300, 0}};
    // The spooler names the help file inside the folder of version 3 drivers.
    WCHAR folder[MAX_PATH] = {};
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
    const std::u16string prefix = std::u16string(folder) + u"\\3\\";
    for (const Case& c : cases) {
        const std::u16string name = std::u16string(c.length - prefix.size() - 4, u'h') + u".chm";
        const std::u16string path = prefix + name;
        ASSERT_EQ(path.size(), c.length);
        install(name);
        // A guard of marks after the field shows nothing is written past it.
        std::u16string(kUserTextChars - 1, u'#').copy(state.userText, kUserTextChars - 1);
        state.helpFile[0] = u'x';
        EXPECT_EQ(SheetState_SetHelpPath(nullptr, &state), c.result) << c.length;
        if (c.result) EXPECT_EQ(std::u16string(state.helpFile), path);
        else EXPECT_EQ(state.helpFile[0], 0) << c.length;
        EXPECT_EQ(std::u16string(state.userText, kUserTextChars - 1), std::u16string(kUserTextChars - 1, u'#'));
        TearDown();
        state = SheetState{};
    }
    EXPECT_EQ(SheetState_SetHelpPath(nullptr, nullptr), 0);
}

// The user text in an ANSI code page of one or two bytes a character.
class UserText : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { setenv("M714E_ACP", GetParam(), 1); }
    void TearDown() override { unsetenv("M714E_ACP"); }
};

TEST_P(UserText, KeptBelow128AnsiBytes) {
    const bool doubleByte = std::string(GetParam()) == "932";
    // 127 and 128 bytes: single-byte letters, or in code page 932 double-byte characters ("日")
    // with one letter where the count is odd.
    auto text = [&](size_t bytes) {
        if (!doubleByte) return std::u16string(bytes, u'a');
        std::u16string t(bytes / 2, u'\u65E5');
        if (bytes % 2) t += u'a';
        return t;
    };
    SheetState state{};
    ASSERT_EQ(SheetState_SetUserText(&state, u"old"), 1);
    EXPECT_EQ(SheetState_SetUserText(&state, text(128).c_str()), 0);
    EXPECT_EQ(std::u16string(state.userText), u"old");  // refused: the old text stays
    ASSERT_EQ(SheetState_SetUserText(&state, text(127).c_str()), 1);
    EXPECT_EQ(std::u16string(state.userText), text(127));
    WCHAR* kept = nullptr;
    ASSERT_EQ(SheetState_GetUserText(&state, &kept), 1);
    EXPECT_EQ(kept, state.userText);
    EXPECT_EQ(SheetState_SetUserText(nullptr, u"x"), 0);
}

INSTANTIATE_TEST_SUITE_P(CodePages, UserText, ::testing::Values("1252", "932"));

// The driver's resource module and a screen of the given resolution.
class FontSizes : public ::testing::TestWithParam<std::pair<const char*, std::vector<WORD>>> {
protected:
    void SetUp() override {
        Module_InitPaths(GetModuleHandleW(nullptr), nullptr);
        if (GetParam().first) setenv("M714E_SCREEN_DPI", GetParam().first, 1);
    }
    void TearDown() override {
        unsetenv("M714E_SCREEN_DPI");
        Module_ReleaseAll();
    }
};

TEST_P(FontSizes, ByTheScreensResolution) {
    SheetState state{};
    ASSERT_EQ(SheetState_LoadFontSizes(&state), 1);
    WORD* numbers = nullptr;
    ASSERT_EQ(SheetState_GetFontSizes(&state, &numbers), 1);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(std::vector<WORD>(numbers, numbers + 3), GetParam().second);
    EXPECT_EQ(SheetState_FreeBuffer(&state), 1);
    EXPECT_EQ(state.fontSizes, nullptr);
}

// Strings 4640-4642 at 96 dpi, 4643-4645 otherwise.
INSTANTIATE_TEST_SUITE_P(Screens, FontSizes,
                         ::testing::Values(std::make_pair(nullptr, std::vector<WORD>{9, 12, 8}),
                                           std::make_pair("96", std::vector<WORD>{9, 12, 8}),
                                           std::make_pair("120", std::vector<WORD>{11, 15, 10})));

TEST(SheetFields, SmallAccessors) {
    SheetState state{};
    ASSERT_EQ(SheetState_SetTooltip(&state, 1, reinterpret_cast<HWND>(0x10)), 1);
    ASSERT_EQ(SheetState_SetTooltip(&state, 4, reinterpret_cast<HWND>(0x20)), 1);
    EXPECT_EQ(SheetState_GetTooltip(&state, 1), reinterpret_cast<HWND>(0x10));
    EXPECT_EQ(SheetState_GetTooltip(&state, 3), reinterpret_cast<HWND>(0x20));  // every other host kind
    EXPECT_EQ(SheetState_GetActivePage(nullptr), -1);
    DWORD flag = 9;
    ASSERT_EQ(SheetState_SetDirty(&state, 1), 1);
    ASSERT_EQ(SheetState_ClearDirty(&state), 1);
    ASSERT_EQ(SheetState_GetDirty(&state, &flag), 1);
    EXPECT_EQ(flag, 0u);
    EXPECT_EQ(Font_IsLargeScale(1013), 0);
    EXPECT_EQ(Font_IsLargeScale(0), 0);
}

}  // namespace
