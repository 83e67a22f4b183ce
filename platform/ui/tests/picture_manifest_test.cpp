// The test API's manifest of a live dialog, read by check_window_png.py with PIL: a sound dialog,
// framed or a page made alone, passes; a static too small for its words fails, naming it; and
// message boxes size themselves to their texts.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "control_picture.h"
#include "dialog_template.h"
#include "picture_check.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"

namespace fs = std::filesystem;

namespace {

INT_PTR CALLBACK quiet(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG ? TRUE : FALSE; }

constexpr WORD kButton = 0x0080, kStatic = 0x0082;

}  // namespace

TEST(PictureManifest, TheCheckPassesSoundDialogsAndNamesAStaticTooSmallForItsWords) {
    uitest::giveTheEngineItsFont();
    const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "manifests";
    fs::create_directories(out);
    const std::u16string words = u"These words break over the lines the label has";
    const struct {
        const char* name;
        DWORD style;
        short labelHeight;  // dialog units
        const char* says;   // null: passes
    } cases[] = {
        {"framed, room for the lines", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 32, nullptr},
        {"a page alone", WS_CHILD | DS_CONTROL, 32, nullptr},
        {"one line for three", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 8, "Static 10 'These words"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::DialogTemplate tpl(c.style, 120, 60, u"Manifest");
        tpl.item(kStatic, words, 10, WS_VISIBLE | SS_LEFT, 7, 7, 70, c.labelHeight);
        tpl.item(kButton, u"OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 80, 40, 34, 14);
        HWND holder = nullptr;
        if (c.style & WS_CHILD) {
            holder = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
            ASSERT_NE(holder, nullptr);
        }
        HWND dlg = CreateDialogIndirectParamW(nullptr, tpl.get(), holder, quiet, 0);
        ASSERT_NE(dlg, nullptr);
        const std::string image = (out / ("m" + std::to_string(n) + ".png")).string();
        const std::string manifest = (out / ("m" + std::to_string(n++) + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(dlg, image, manifest));
        const m714e::test::Captured said =
            m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1");
        if (!c.says) {
            EXPECT_EQ(said.out, "ok\n");
            EXPECT_EQ(said.status, 0);
        } else {
            EXPECT_NE(said.out.find(c.says), std::string::npos) << said.out;
            EXPECT_NE(said.status, 0);
        }
        ASSERT_TRUE(DestroyWindow(dlg));
        if (holder) { ASSERT_TRUE(DestroyWindow(holder)); }
    }
    EXPECT_FALSE(plat::ui::testing::writePictureManifest(nullptr, (out / "x.png").string(), (out / "x.json").string()));
}

// A message box is as large as its text: a path wider than the shortest box, a text of several
// lines and a word wider than any line (broken inside it), each passes the check beside a short one.
TEST(PictureManifest, AMessageBoxIsAsLargeAsItsText) {
    uitest::giveTheEngineItsFont();
    const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "boxes";
    fs::create_directories(out);
    const struct {
        const char* name;
        std::u16string text;
        bool wider;  // wider than the box of a short text
    } cases[] = {
        {"short", u"Done.", false},
        {"a long path", u"The file C:\\Users\\Public\\Documents\\Scans\\2026\\December\\page-0001.bmp is no bitmap.", true},
        {"lines of their own", u"The job was not printed.\nNo user ID is set.\n\nSet one and print again.", false},
        {"one word wider than a line", std::u16string(400, u'W'), true},
    };
    RECT shortest{};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECT seen{};
        plat::ui::ScriptedModalSteps steps({[&](HWND box) {
            const std::string image = (out / ("b" + std::to_string(n) + ".png")).string();
            const std::string manifest = (out / ("b" + std::to_string(n) + ".json")).string();
            EXPECT_TRUE(plat::ui::testing::writePictureManifest(box, image, manifest));
            EXPECT_EQ(m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1").out,
                      "ok\n");
            (void)GetWindowRect(box, &seen);
            EXPECT_TRUE(plat::ui::testing::click(GetDlgItem(box, IDOK)));
        }});
        EXPECT_EQ(MessageBoxW(nullptr, c.text.c_str(), u"Box", MB_OK), IDOK);
        ++n;
        if (n == 1) shortest = seen;
        if (c.wider) { EXPECT_GT(seen.right - seen.left, shortest.right - shortest.left); }
        EXPECT_LE(seen.right - seen.left, GetSystemMetrics(SM_CXSCREEN)) << "never wider than the screen";
    }
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().text, std::u16string(400, u'W')) << "the call keeps its text as given";
}

// The labelled rule: a field needs a label beside it, above it or a group box around it, and a
// button a text, but for a radio button of a grid of places, named by its row and its column;
// the check names each control that has none.
TEST(PictureManifest, TheLabelledRuleNamesAnUnlabelledFieldAndABlankButton) {
    uitest::giveTheEngineItsFont();
    const fs::path out = fs::path(std::getenv("M714E_HOST_ROOT")) / "labelled";
    fs::create_directories(out);
    constexpr WORD kEdit = 0x0081, kListBox = 0x0083;
    const struct {
        const char* name;
        void (*build)(uitest::DialogTemplate&);
        const char* says;  // null: passes
    } cases[] = {
        {"a label beside the field, one above a list, a group around another",
         [](uitest::DialogTemplate& t) {
             t.item(kStatic, u"Name", 10, WS_VISIBLE | SS_LEFT, 7, 9, 30, 8);
             t.item(kEdit, u"", 11, WS_VISIBLE | WS_BORDER, 40, 7, 60, 12);
             t.item(kStatic, u"Books", 12, WS_VISIBLE | SS_LEFT, 7, 24, 40, 8);
             t.item(kListBox, u"", 13, WS_VISIBLE | WS_BORDER, 7, 34, 60, 30);
             t.item(kButton, u"Kind", 14, WS_VISIBLE | BS_GROUPBOX, 110, 4, 70, 50);
             t.item(kEdit, u"", 15, WS_VISIBLE | WS_BORDER, 116, 20, 56, 12);
         },
         nullptr},
        {"a field alone", [](uitest::DialogTemplate& t) { t.item(kEdit, u"", 11, WS_VISIBLE | WS_BORDER, 40, 7, 60, 12); },
         "Edit 11 '': an edit with no label"},
        {"a label too far away",
         [](uitest::DialogTemplate& t) {
             t.item(kStatic, u"Name", 10, WS_VISIBLE | SS_LEFT, 7, 9, 20, 8);
             t.item(kEdit, u"", 11, WS_VISIBLE | WS_BORDER, 60, 7, 60, 12);
         },
         "Edit 11 '': an edit with no label"},
        {"a blank button", [](uitest::DialogTemplate& t) { t.item(kButton, u"", 12, WS_VISIBLE | BS_PUSHBUTTON, 7, 7, 50, 14); },
         "Button 12 '': a button with no text"},
        {"a grid of places named by its row and its column",
         [](uitest::DialogTemplate& t) {
             t.item(kButton, u"Place", 10, WS_VISIBLE | BS_GROUPBOX, 7, 2, 110, 46);
             t.item(kStatic, u"Left Right", 11, WS_VISIBLE | SS_LEFT, 44, 12, 60, 8);
             t.item(kStatic, u"Top", 12, WS_VISIBLE | SS_LEFT, 13, 22, 26, 8);
             t.item(kButton, u"", 13, WS_VISIBLE | BS_AUTORADIOBUTTON, 46, 22, 10, 10);
             t.item(kButton, u"", 14, WS_VISIBLE | BS_AUTORADIOBUTTON, 76, 22, 10, 10);
         },
         nullptr},
        {"a blank radio button in a box with no row label",
         [](uitest::DialogTemplate& t) {
             t.item(kButton, u"Place", 10, WS_VISIBLE | BS_GROUPBOX, 7, 2, 110, 46);
             t.item(kStatic, u"Left", 11, WS_VISIBLE | SS_LEFT, 44, 12, 30, 8);
             t.item(kButton, u"", 13, WS_VISIBLE | BS_AUTORADIOBUTTON, 46, 22, 10, 10);
         },
         "Button 13 '': a radio button with no text"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::DialogTemplate tpl(WS_POPUP | WS_CAPTION | DS_MODALFRAME, 190, 70, u"Labels");
        c.build(tpl);
        tpl.item(kButton, u"OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 140, 54, 40, 14);
        HWND dlg = CreateDialogIndirectParamW(nullptr, tpl.get(), nullptr, quiet, 0);
        ASSERT_NE(dlg, nullptr);
        const std::string image = (out / ("l" + std::to_string(n) + ".png")).string();
        const std::string manifest = (out / ("l" + std::to_string(n++) + ".json")).string();
        ASSERT_TRUE(plat::ui::testing::writePictureManifest(dlg, image, manifest));
        const auto check = [&](const char* flag) {
            return m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + flag + manifest + " 2>&1");
        };
        EXPECT_EQ(check(" ").out, "ok\n") << "the other rules hold";
        const m714e::test::Captured said = check(" --labelled ");
        if (!c.says) {
            EXPECT_EQ(said.out, "ok\n");
        } else {
            EXPECT_EQ(said.out, std::string(c.says) + "\n");
            EXPECT_NE(said.status, 0);
        }
        ASSERT_TRUE(DestroyWindow(dlg));
    }
}
