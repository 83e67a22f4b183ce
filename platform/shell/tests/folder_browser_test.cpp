// The folder browser: the machine's drives and folders in a tree, the caller's callback told when
// it starts and when the selection moves, its requests obeyed, OK giving the folder's item list.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <winuser.h>

#include <filesystem>
#include <string>
#include <vector>

#include "control_picture.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "shell_ids.h"
#include "test_python.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;
namespace fs = std::filesystem;

namespace {

struct Seen {
    std::vector<UINT> messages;
    std::vector<std::u16string> selections;
    bool disableOk = false;
};

int CALLBACK callback(HWND dlg, UINT msg, LPARAM value, LPARAM data) {
    auto* seen = reinterpret_cast<Seen*>(data);
    seen->messages.push_back(msg);
    if (msg == BFFM_INITIALIZED) {
        SendMessageW(dlg, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(u"d:\\scans"));
        SendMessageW(dlg, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(u"Choose the scan folder"));
    }
    if (msg == BFFM_SELCHANGED) {
        WCHAR path[MAX_PATH];
        seen->selections.push_back(SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(value), path) ? path : u"?");
        if (seen->disableOk) SendMessageW(dlg, BFFM_ENABLEOK, 0, 0);
    }
    return 0;
}

class FolderBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::clearModalSteps();
        fs::create_directories(plat::hostRoot() / "drive_c" / "Users");
        fs::create_directories(plat::hostRoot() / "drive_d" / "Scans" / "Office");
        fs::create_directories(plat::hostRoot() / "drive_d" / "Scans" / "Home");
    }
    void TearDown() override { plat::ui::clearModalSteps(); }
};

std::u16string treeSelection(HWND d) {
    HWND tree = GetDlgItem(d, IDC_BROWSE_TREE);
    auto item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    WCHAR text[MAX_PATH] = {};
    TVITEMW tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = MAX_PATH;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&tv));
    return text;
}

TEST_F(FolderBrowserTest, TheChosenFolderComesBackAsItsItemList) {
    uitest::giveTheEngineItsFont();
    Seen seen;
    WCHAR name[MAX_PATH] = {};
    BROWSEINFOW bi{};
    bi.pszDisplayName = name;
    bi.lpszTitle = u"Select the folder the scanner saves into.";
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    bi.lpfn = callback;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    const fs::path out = plat::hostRoot() / "browse";
    fs::create_directories(out);
    std::string said;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        WCHAR caption[64] = {};
        GetWindowTextW(d, caption, 64);
        EXPECT_EQ(std::u16string(caption), u"Browse For Folder");
        EXPECT_EQ(treeSelection(d), u"Scans");
        WCHAR status[64] = {};
        GetDlgItemTextW(d, IDC_BROWSE_STATUS, status, 64);
        EXPECT_EQ(std::u16string(status), u"Choose the scan folder");
        SendMessageW(d, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(u"D:\\Scans\\Office"));
        EXPECT_EQ(treeSelection(d), u"Office");
        ASSERT_TRUE(ui::writePictureManifest(d, (out / "browse.png").string(), (out / "browse.json").string()));
        said = m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " +
                                    (out / "browse.json").string() + " 2>&1")
                   .out;
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDOK)));
    }});
    LPITEMIDLIST list = SHBrowseForFolderW(&bi);
    ASSERT_NE(list, nullptr);
    WCHAR path[MAX_PATH];
    ASSERT_TRUE(SHGetPathFromIDListW(list, path));
    ILFree(list);
    EXPECT_EQ(std::u16string(path), u"D:\\Scans\\Office");
    EXPECT_EQ(std::u16string(name), u"Office");
    EXPECT_EQ(said, "ok\n");
    ASSERT_FALSE(seen.messages.empty());
    EXPECT_EQ(seen.messages.front(), UINT(BFFM_INITIALIZED));
    ASSERT_GE(seen.selections.size(), 2u);
    EXPECT_EQ(seen.selections.front(), u"D:\\Scans");
    EXPECT_EQ(seen.selections.back(), u"D:\\Scans\\Office");
}

TEST_F(FolderBrowserTest, CancelGivesNothingAndTheCallbackMayForbidOk) {
    Seen seen;
    seen.disableOk = true;
    BROWSEINFOW bi{};
    bi.lpfn = callback;
    bi.lParam = reinterpret_cast<LPARAM>(&seen);
    bool okEnabled = true;
    plat::ui::ScriptedModalSteps steps({[&](HWND d) {
        okEnabled = IsWindowEnabled(GetDlgItem(d, IDOK));
        ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
    }});
    EXPECT_EQ(SHBrowseForFolderW(&bi), nullptr);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(SHBrowseForFolderW(nullptr), nullptr);
}

}  // namespace
