// The file dialogs driven as a user would: a name typed, a type chosen, OK or Cancel pressed, the
// boxes the dialog asks answered by a click; what the caller's record holds afterwards.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <functional>
#include <string>
#include <vector>

#include "commdlg.h"
#include "control_picture.h"
#include "comdlg_ids.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;

namespace {

void makeFile(const std::u16string& path, DWORD attributes = 0) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    if (attributes) {
        ASSERT_TRUE(SetFileAttributesW(path.c_str(), attributes));
    }
}

// A user selects what the name box holds and types over it.
void typeName(HWND dlg, std::u16string_view name) {
    HWND edit = GetDlgItem(dlg, IDC_FILE_NAME);
    ASSERT_NE(edit, nullptr);
    SendMessageW(edit, EM_SETSEL, 0, -1);
    ASSERT_TRUE(ui::type(edit, name));
}
void pressOk(HWND dlg) { ASSERT_TRUE(ui::click(GetDlgItem(dlg, IDOK))); }

std::vector<std::u16string> listed(HWND dlg) {
    HWND list = GetDlgItem(dlg, IDC_FILE_LIST);
    std::vector<std::u16string> out;
    LRESULT n = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        WCHAR text[MAX_PATH]{};
        SendMessageW(list, LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        out.emplace_back(text);
    }
    return out;
}

constexpr WCHAR kFilter[] = u"Text files (*.txt)\0*.txt\0Bitmaps (*.bmp)\0*.bmp\0All files\0*.*\0";

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::clearModalSteps();
        plat::ui::clearMessageBoxCalls();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Docs", nullptr));
        makeFile(u"C:\\Docs\\a.txt");
        makeFile(u"C:\\Docs\\b.bmp");
        makeFile(u"C:\\Docs\\locked.txt", FILE_ATTRIBUTE_READONLY);
        GetCurrentDirectoryW(MAX_PATH, startDir);
        ofn.lStructSize = sizeof(ofn);
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrInitialDir = u"C:\\Docs";
    }
    void TearDown() override {
        plat::ui::clearModalSteps();
        plat::ui::clearMessageBoxCalls();
        (void)SetFileAttributesW(u"C:\\Docs\\locked.txt", FILE_ATTRIBUTE_NORMAL);
        (void)SetCurrentDirectoryW(startDir);
    }
    WCHAR startDir[MAX_PATH]{};
    WCHAR file[MAX_PATH]{};
    OPENFILENAMEW ofn{};
};

struct Case {
    const char* name;
    bool save;
    DWORD flags;
    const WCHAR* defExt;
    std::vector<plat::ui::ModalStep> steps;
    BOOL result;
    DWORD error;
    std::u16string path;         // when the result is TRUE
    std::vector<std::u16string> boxes;  // the start of each box's text, in order
};

}  // namespace

TEST_F(FileDialogTest, WhatTheUserDoesIsWhatTheCallerGets) {
    auto closeBox = [](const char16_t* button) {
        return [button](HWND box) { EXPECT_TRUE(ui::click(ui::findByText(box, button))); };
    };
    Case cases[] = {
        {"an existing name gives its full path", false, OFN_FILEMUSTEXIST, nullptr,
         {[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }}, TRUE, 0, u"C:\\Docs\\a.txt", {}},
        {"a missing name with file-must-exist shows its message and stays", false,
         OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, nullptr,
         {[](HWND d) { typeName(d, u"missing.txt"); pressOk(d); }, closeBox(u"OK"),
          [](HWND d) {
              EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_FILE_NAME)), u"missing.txt");  // still up, as left
              typeName(d, u"a.txt");
              pressOk(d);
          }},
         TRUE, 0, u"C:\\Docs\\a.txt", {u"missing.txt\nFile not found."}},
        {"a missing folder with path-must-exist shows its message and stays", false, OFN_PATHMUSTEXIST, nullptr,
         {[](HWND d) { typeName(d, u"Nowhere\\x.txt"); pressOk(d); }, closeBox(u"OK"),
          [](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); }},
         FALSE, 0, u"", {u"C:\\Docs\\Nowhere\nPath does not exist."}},
        {"a missing name without the flag is taken", false, 0, nullptr,
         {[](HWND d) { typeName(d, u"new.txt"); pressOk(d); }}, TRUE, 0, u"C:\\Docs\\new.txt", {}},
        {"save over an existing file asks, and No keeps the dialog", true, OFN_OVERWRITEPROMPT, nullptr,
         {[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }, closeBox(u"No"),
          [](HWND d) {
              EXPECT_EQ(ui::textOf(d), u"Save As");
              typeName(d, u"fresh.txt");
              pressOk(d);
          }},
         TRUE, 0, u"C:\\Docs\\fresh.txt", {u"a.txt already exists."}},
        {"save over an existing file, Yes replaces", true, OFN_OVERWRITEPROMPT, nullptr,
         {[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }, closeBox(u"Yes")}, TRUE, 0, u"C:\\Docs\\a.txt",
         {u"a.txt already exists."}},
        {"save over an existing file without the prompt asks nothing", true, 0, nullptr,
         {[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }}, TRUE, 0, u"C:\\Docs\\a.txt", {}},
        {"the default extension completes a bare name", true, 0, u"bmp",
         {[](HWND d) { typeName(d, u"picture"); pressOk(d); }}, TRUE, 0, u"C:\\Docs\\picture.bmp", {}},
        {"the default extension leaves a typed one", true, 0, u"bmp",
         {[](HWND d) { typeName(d, u"notes.txt"); pressOk(d); }}, TRUE, 0, u"C:\\Docs\\notes.txt", {}},
        {"a read-only file with no-read-only-return is refused", false, OFN_NOREADONLYRETURN, nullptr,
         {[](HWND d) { typeName(d, u"locked.txt"); pressOk(d); }, closeBox(u"OK"),
          [](HWND d) { typeName(d, u"a.txt"); pressOk(d); }},
         TRUE, 0, u"C:\\Docs\\a.txt", {u"locked.txt\nThis file is set to read-only."}},
        {"a name typed with a folder is taken from the drive", false, OFN_FILEMUSTEXIST, nullptr,
         {[](HWND d) { typeName(d, u"C:\\Docs\\b.bmp"); pressOk(d); }}, TRUE, 0, u"C:\\Docs\\b.bmp", {}},
        {"a folder typed is entered, not chosen", false, 0, nullptr,
         {[](HWND d) {
              ASSERT_TRUE(CreateDirectoryW(u"C:\\Docs\\Inner", nullptr));
              typeName(d, u"Inner");
              pressOk(d);
          },
          [](HWND d) {
              EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_FILE_FOLDER)), u"C:\\Docs\\Inner");
              typeName(d, u"deep.txt");
              pressOk(d);
          }},
         TRUE, 0, u"C:\\Docs\\Inner\\deep.txt", {}},
        {"Cancel gives 0 and error 0", false, 0, nullptr,
         {[](HWND d) { typeName(d, u"a.txt"); ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); }}, FALSE, 0, u"", {}},
        {"Escape is Cancel", false, 0, nullptr, {[](HWND d) { ASSERT_TRUE(ui::pressKey(d, VK_ESCAPE)); }}, FALSE, 0,
         u"", {}},
        {"Enter in the name box is OK", false, 0, nullptr,
         {[](HWND d) { typeName(d, u"a.txt"); ASSERT_TRUE(ui::pressKey(d, VK_RETURN)); }}, TRUE, 0,
         u"C:\\Docs\\a.txt", {}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ui::clearMessageBoxCalls();
        std::fill(std::begin(file), std::end(file), WCHAR(0));
        ofn.Flags = c.flags;
        ofn.lpstrDefExt = c.defExt;
        plat::ui::ScriptedModalSteps steps(std::move(c.steps));
        SetLastError(0);
        BOOL r = c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
        if (r) {
            EXPECT_EQ(std::u16string(file), c.path);
            const size_t slash = c.path.find_last_of(u'\\') + 1;
            EXPECT_EQ(ofn.nFileOffset, slash);
            const size_t dot = c.path.find_last_of(u'.');
            EXPECT_EQ(ofn.nFileExtension, dot == std::u16string::npos || dot < slash ? c.path.size() : dot + 1);
        }
        const auto calls = plat::ui::messageBoxCalls();
        ASSERT_EQ(calls.size(), c.boxes.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].text.substr(0, c.boxes[i].size()), c.boxes[i]);
            EXPECT_EQ(calls[i].caption, c.save ? u"Save As" : u"Open");
        }
        (void)SetCurrentDirectoryW(startDir);
    }
}

TEST_F(FileDialogTest, TheTypeChosenFiltersTheListAndGivesItsIndex) {
    std::vector<std::u16string> first, second, all;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        HWND types = GetDlgItem(d, IDC_FILE_TYPE);
        EXPECT_EQ(ui::selectionOf(types), 0);
        first = listed(d);
        ASSERT_TRUE(ui::choose(types, 1));
        second = listed(d);
        ASSERT_TRUE(ui::choose(types, 2));
        all = listed(d);
        ASSERT_TRUE(ui::choose(types, 1));
        // A click on a listed file puts its name in the name box.
        ASSERT_TRUE(ui::choose(GetDlgItem(d, IDC_FILE_LIST), 0));
        EXPECT_EQ(ui::textOf(GetDlgItem(d, IDC_FILE_NAME)), u"b.bmp");
        pressOk(d);
    }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(first, (std::vector<std::u16string>{u"a.txt", u"locked.txt"}));
    EXPECT_EQ(second, (std::vector<std::u16string>{u"b.bmp"}));
    EXPECT_EQ(all, (std::vector<std::u16string>{u"a.txt", u"b.bmp", u"locked.txt"}));
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    EXPECT_EQ(std::u16string(file), u"C:\\Docs\\b.bmp");
}

TEST_F(FileDialogTest, TheDialogStartsWhereTheCallerSays) {
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Other", nullptr));
    const struct {
        const char* name;
        const WCHAR* proposed;
        const WCHAR* initialDir;
        DWORD filterIndex;
        const WCHAR* folder;
        const WCHAR* nameShown;
        int type;
    } rows[] = {
        {"the initial folder", u"", u"C:\\Docs", 1, u"C:\\Docs", u"", 0},
        {"the proposed name's folder wins", u"C:\\Other\\x.bmp", u"C:\\Docs", 2, u"C:\\Other", u"x.bmp", 1},
        {"a bare proposed name in the initial folder", u"x.txt", u"C:\\Other", 3, u"C:\\Other", u"x.txt", 2},
        {"index 0 is the first pair", u"", u"C:\\Docs", 0, u"C:\\Docs", u"", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        std::fill(std::begin(file), std::end(file), WCHAR(0));
        std::u16string(r.proposed).copy(reinterpret_cast<char16_t*>(file), MAX_PATH - 1);
        ofn.lpstrInitialDir = r.initialDir;
        ofn.nFilterIndex = r.filterIndex;
        std::u16string folder, name;
        int type = -1;
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            folder = ui::textOf(GetDlgItem(d, IDC_FILE_FOLDER));
            name = ui::textOf(GetDlgItem(d, IDC_FILE_NAME));
            type = ui::selectionOf(GetDlgItem(d, IDC_FILE_TYPE));
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
        }});
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(folder, r.folder);
        EXPECT_EQ(name, r.nameShown);
        EXPECT_EQ(type, r.type);
    }
}

TEST_F(FileDialogTest, ErrorsComeWithoutADialogOrEndIt) {
    // Too small a buffer: 0, the error, and the size needed in the buffer's first word.
    ofn.nMaxFile = 10;
    {
        plat::ui::ScriptedModalSteps steps({[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }});
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
        EXPECT_EQ(file[0], WCHAR(sizeof("C:\\Docs\\a.txt")));
        EXPECT_EQ(plat::ui::pendingModalSteps(), 0u);
    }
    // Cancel afterwards clears it.
    ofn.nMaxFile = MAX_PATH;
    {
        plat::ui::ScriptedModalSteps steps({[](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); }});
        EXPECT_FALSE(GetOpenFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
    // A bad record size or no buffer: no dialog at all (the step is left).
    const struct {
        const char* name;
        DWORD size;
        DWORD maxFile;
        DWORD error;
    } rows[] = {
        {"size 0", 0, MAX_PATH, CDERR_STRUCTSIZE},
        {"size one short", sizeof(OPENFILENAMEW) - 1, MAX_PATH, CDERR_STRUCTSIZE},
        {"no buffer", sizeof(OPENFILENAMEW), 0, CDERR_INITIALIZATION},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        plat::ui::ScriptedModalSteps steps({[](HWND d) { ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL))); }});
        ofn.lStructSize = r.size;
        ofn.nMaxFile = r.maxFile;
        EXPECT_FALSE(GetSaveFileNameW(&ofn));
        EXPECT_EQ(CommDlgExtendedError(), r.error);
        EXPECT_EQ(plat::ui::pendingModalSteps(), 1u);
    }
    // The older record size is taken.
    ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400W;
    ofn.nMaxFile = MAX_PATH;
    plat::ui::ScriptedModalSteps steps({[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }});
    EXPECT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, FlagsShapeTheDialogAndComeBack) {
    const struct {
        const char* name;
        bool save;
        DWORD flags;
        bool readOnlyShown;
        bool check;           // the user checks the read-only box
        bool networkShown;
        DWORD flagsBack;      // of OFN_READONLY | OFN_EXTENSIONDIFFERENT
    } rows[] = {
        {"read-only box shown, left", false, OFN_EXPLORER, true, false, false, 0},
        {"read-only box checked by the user", false, OFN_EXPLORER, true, true, false, OFN_READONLY},
        {"read-only given is checked at the start", false, OFN_EXPLORER | OFN_READONLY, true, false, false, OFN_READONLY},
        {"hide read-only", false, OFN_EXPLORER | OFN_HIDEREADONLY, false, false, false, 0},
        {"the older dialog offers the network", false, 0, true, false, true, 0},
        {"no network button", false, OFN_NONETWORKBUTTON, true, false, false, 0},
        {"save has no read-only box", true, OFN_EXPLORER, false, false, false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ofn.Flags = r.flags;
        bool readOnlyShown = false, networkShown = false;
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            readOnlyShown = IsWindowVisible(GetDlgItem(d, IDC_FILE_READONLY));
            networkShown = IsWindowVisible(GetDlgItem(d, IDC_FILE_NETWORK));
            if (r.check) {
                ASSERT_TRUE(ui::click(GetDlgItem(d, IDC_FILE_READONLY)));
            }
            typeName(d, u"a.txt");
            pressOk(d);
        }});
        ASSERT_TRUE(r.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn));
        EXPECT_EQ(readOnlyShown, r.readOnlyShown);
        EXPECT_EQ(networkShown, r.networkShown);
        EXPECT_EQ(ofn.Flags & (OFN_READONLY | OFN_EXTENSIONDIFFERENT), r.flagsBack);
    }
    // A default extension other than the one typed is told.
    ofn.Flags = OFN_EXPLORER;
    ofn.lpstrDefExt = u"bmp";
    plat::ui::ScriptedModalSteps steps({[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(ofn.Flags & OFN_EXTENSIONDIFFERENT, DWORD(OFN_EXTENSIONDIFFERENT));
}

TEST_F(FileDialogTest, TheCurrentFolderFollowsTheChoiceUnlessKept) {
    for (DWORD flags : {DWORD(0), DWORD(OFN_NOCHANGEDIR)}) {
        SCOPED_TRACE(flags);
        (void)SetCurrentDirectoryW(startDir);
        ofn.Flags = flags;
        plat::ui::ScriptedModalSteps steps({[](HWND d) { typeName(d, u"a.txt"); pressOk(d); }});
        ASSERT_TRUE(GetSaveFileNameW(&ofn));
        WCHAR now[MAX_PATH]{};
        GetCurrentDirectoryW(MAX_PATH, now);
        EXPECT_EQ(std::u16string(now), flags ? std::u16string(startDir) : std::u16string(u"C:\\Docs"));
    }
}

TEST_F(FileDialogTest, TheFileNameTitleHoldsTheName) {
    WCHAR title[5]{};
    ofn.lpstrFileTitle = title;
    ofn.nMaxFileTitle = 5;
    plat::ui::ScriptedModalSteps steps({[](HWND d) { typeName(d, u"b.bmp"); pressOk(d); }});
    ASSERT_TRUE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(std::u16string(title), u"b.bm");  // cut to its buffer, terminated
}

TEST_F(FileDialogTest, ThePictureShowsTheDialogsControls) {
    uitest::giveTheEngineItsFont();
    const std::string out = (plat::hostRoot() / "open.png").string();
    ofn.Flags = OFN_EXPLORER;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        ASSERT_TRUE(plat::ui::renderWindowPng(d, out));
        RECT dlg{}, edit{}, list{}, ok{};
        GetWindowRect(d, &dlg);
        GetWindowRect(GetDlgItem(d, IDC_FILE_NAME), &edit);
        GetWindowRect(GetDlgItem(d, IDC_FILE_LIST), &list);
        GetWindowRect(GetDlgItem(d, IDOK), &ok);
        auto rel = [&](RECT r) {
            return std::to_string(r.left - dlg.left) + " " + std::to_string(r.top - dlg.top) + " " +
                   std::to_string(r.right - dlg.left) + " " + std::to_string(r.bottom - dlg.top);
        };
        const std::string cmd = std::string("/usr/bin/python3 ") + M714E_COMDLG_CHECK + " file " + out + " " +
                                std::to_string(dlg.right - dlg.left) + " " + std::to_string(dlg.bottom - dlg.top) +
                                " " + rel(list) + " " + rel(ok) + " 2>&1";
        const auto said = m714e::test::capture(cmd);
        EXPECT_EQ(said.out, "ok\n");
        EXPECT_EQ(said.status, 0);
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
}
