// The ANSI forms: texts and characters read in the process's ANSI code page (1252 and 932) reach
// the wide calls as those calls' own texts would, and MessageBeep records what it was asked.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "dialog_template.h"
#include "plat_dialog.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"

namespace {

namespace fs = std::filesystem;

// The host's ANSI code page for one case; the case's environment goes with it.
void useCodePage(const char* page) { ASSERT_EQ(setenv("M714E_ACP", page, 1), 0); }

TEST(AnsiForms, MessageBoxAShowsItsTextsReadInTheCodePage) {
    const struct {
        const char* page;
        const char* text;
        const char* caption;  // null: the box's default
        std::u16string wideText, wideCaption;
    } cases[] = {
        {"1252", "Caf\xE9 ready", "Printer \xAE", u"Café ready", u"Printer ®"},
        {"932", "\x97\x70\x8E\x86\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1", "\x88\xF3\x8D\xFC", u"用紙がありません",
         u"印刷"},
        {"1252", "No caption", nullptr, u"No caption", u"Error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        useCodePage(c.page);
        plat::ui::ScriptedMessageBoxes answers({IDNO});
        EXPECT_EQ(MessageBoxA(nullptr, c.text, c.caption, MB_YESNO | MB_ICONQUESTION), IDNO);
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].text, c.wideText);
        EXPECT_EQ(calls[0].caption, c.wideCaption);
        EXPECT_EQ(calls[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    }
}

class AnsiDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // The machine's fonts, where the graphics engine finds what the DC's font stands for.
        const fs::path fonts = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c/Windows/Fonts";
        fs::create_directories(fonts);
        fs::copy_file(plat::ui::installedFontFile(u"DejaVu Sans", 400, false), fonts / "DejaVuSans.ttf",
                      fs::copy_options::overwrite_existing);
        dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(dc, nullptr);
    }
    void TearDown() override { EXPECT_TRUE(DeleteDC(dc)); }
    HDC dc = nullptr;
};

TEST_F(AnsiDrawing, DrawTextAMeasuresAndDrawsAsDrawTextWOfTheSameText) {
    const struct {
        const char* page;
        const char* text;
        int bytes;
        std::u16string same;
        UINT format;
    } cases[] = {
        {"1252", "Caf\xE9 au lait", -1, u"Café au lait", DT_SINGLELINE},
        {"1252", "Caf\xE9 au lait", 4, u"Café", DT_SINGLELINE},
        {"1252", "Two words broken\nand a line", -1, u"Two words broken\nand a line", DT_WORDBREAK},
        {"932", "\x97\x70\x8E\x86\x82\xAA", 4, u"用紙", DT_SINGLELINE},  // four bytes are two characters
        {"1252", "&Copies", -1, u"&Copies", DT_SINGLELINE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.text);
        useCodePage(c.page);
        RECT a{0, 0, 60, 0}, w{0, 0, 60, 0};
        const int heightA = DrawTextA(dc, c.text, c.bytes, &a, c.format | DT_CALCRECT);
        const int heightW = DrawTextW(dc, c.same.c_str(), int(c.same.size()), &w, c.format | DT_CALCRECT);
        EXPECT_GT(heightA, 0);
        EXPECT_EQ(heightA, heightW);
        EXPECT_TRUE(a.left == w.left && a.top == w.top && a.right == w.right && a.bottom == w.bottom) << a.right << " x " << a.bottom << " against " << w.right << " x " << w.bottom;
        RECT place{0, 0, 60, 40};
        EXPECT_EQ(DrawTextA(dc, c.text, c.bytes, &place, c.format), heightW);
    }
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(DrawTextA(dc, nullptr, -1, &r, 0), 0);
}

constexpr int kEdit = 100, kOther = 101;

INT_PTR CALLBACK plainProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

class AnsiDialog : public uitest::DialogCase {
protected:
    void SetUp() override {
        uitest::DialogTemplate t(WS_POPUP, 120, 60, u"Typing");
        t.item(plat::ui::kEditOrdinal, u"", kEdit, ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE | WS_BORDER, 7, 7, 80, 12)
            .item(plat::ui::kEditOrdinal, u"", kOther, ES_AUTOHSCROLL | WS_TABSTOP | WS_VISIBLE | WS_BORDER, 7, 24, 80, 12);
        openDialog(std::move(t), plainProc);
    }
};

TEST_F(AnsiDialog, IsDialogMessageATakesCharactersOfTheCodePageAndKeysAsTheWideCall) {
    const struct {
        const char* page;
        WPARAM code;
        std::u16string typed;
    } cases[] = {
        {"1252", 0xE9, u"é"},
        {"1252", 'A', u"A"},
        {"1252", 0x80, u"€"},
        {"932", 0x9770, u"用"},  // lead byte 0x97 in the high byte, trail 0x70
        {"932", 0xB1, u"ｱ"},     // a half-width katakana is one byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + std::string(" ") + std::to_string(c.code));
        useCodePage(c.page);
        ASSERT_TRUE(SetWindowTextW(item(kEdit), u""));
        (void)SetFocus(item(kEdit));
        MSG m{item(kEdit), WM_CHAR, c.code, 1, 0, {}};
        EXPECT_TRUE(IsDialogMessageA(dlg, &m));
        EXPECT_EQ(plat::ui::testing::textOf(item(kEdit)), c.typed);
    }
    // A key is the wide call's: Tab moves on to the next stop.
    (void)SetFocus(item(kEdit));
    MSG tab{item(kEdit), WM_KEYDOWN, VK_TAB, 1, 0, {}};
    EXPECT_TRUE(IsDialogMessageA(dlg, &tab));
    EXPECT_EQ(GetFocus(), item(kOther));
    // A message of another window is not the dialog's.
    MSG other{nullptr, WM_CHAR, 'x', 1, 0, {}};
    EXPECT_FALSE(IsDialogMessageA(dlg, &other));
}

TEST_F(AnsiDialog, DialogItemTextsInTheCodePageAreCutToWholeCharacters) {
    const struct {
        const char* page;
        const char* text;
        std::u16string wideText;
        int room;            // bytes of the caller's buffer
        const char* got;     // what fits, terminated
    } cases[] = {
        {"1252", "caf\xe9", u"café", 16, "caf\xe9"},
        {"1252", "caf\xe9", u"café", 4, "caf"},
        {"932", "\x97\x70\x97\x70", u"用用", 4, "\x97\x70"},  // never half of a double-byte character
        {"932", "", u"", 4, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page + std::string(" ") + c.got);
        useCodePage(c.page);
        ASSERT_TRUE(SetDlgItemTextA(dlg, kEdit, c.text));
        EXPECT_EQ(plat::ui::testing::textOf(item(kEdit)), c.wideText);
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(GetDlgItemTextA(dlg, kEdit, buffer, c.room), std::strlen(c.got));
        EXPECT_STREQ(buffer, c.got);
    }
    char buffer[4] = "abc";
    EXPECT_EQ(GetDlgItemTextA(dlg, 999, buffer, 4), 0u) << "no such item";
    EXPECT_STREQ(buffer, "");
}

TEST(AnsiForms, MessageBeepRecordsEachSoundInTurn) {
    plat::ui::clearMessageBeeps();
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_TRUE(MessageBeep(MB_OK));
    EXPECT_EQ(plat::ui::messageBeeps(), (std::vector<UINT>{MB_ICONEXCLAMATION, 0xFFFFFFFF, MB_OK}));
    plat::ui::clearMessageBeeps();
    EXPECT_TRUE(plat::ui::messageBeeps().empty());
}

}  // namespace
