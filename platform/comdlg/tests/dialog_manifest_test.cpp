// The common dialogs as they stand on the screen, each read back by the window check with PIL:
// every text inside its control and unclipped, no control over another's text, no stray ink.
#include <gtest/gtest.h>
#include <windows.h>
#include <winuser.h>

#include <filesystem>
#include <functional>
#include <string>

#include "commdlg.h"
#include "control_picture.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_python.h"
#include "win/plat.h"

namespace ui = plat::ui::testing;

namespace {

constexpr WCHAR kFilter[] = u"Text files (*.txt)\0*.txt\0All files\0*.*\0";

class DialogManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::ui::clearModalSteps();
        ASSERT_TRUE(CreateDirectoryW(u"C:\\Pictured", nullptr));
        HANDLE h = CreateFileW(u"C:\\Pictured\\letter.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
    }
    void TearDown() override {
        plat::ui::clearModalSteps();
        (void)DeleteFileW(u"C:\\Pictured\\letter.txt");
        (void)RemoveDirectoryW(u"C:\\Pictured");
    }
};

}  // namespace

TEST_F(DialogManifestTest, EachCommonDialogPassesTheWindowCheck) {
    uitest::giveTheEngineItsFont();
    const std::filesystem::path out = plat::hostRoot() / "comdlg-manifests";
    std::filesystem::create_directories(out);
    const struct {
        const char* name;
        std::function<BOOL()> show;  // runs the dialog; the step below checks it and cancels
    } cases[] = {
        {"open", [] {
             WCHAR file[MAX_PATH]{};
             OPENFILENAMEW ofn{};
             ofn.lStructSize = sizeof(ofn);
             ofn.lpstrFilter = kFilter;
             ofn.nFilterIndex = 1;
             ofn.lpstrFile = file;
             ofn.nMaxFile = MAX_PATH;
             ofn.lpstrInitialDir = u"C:\\Pictured";
             ofn.Flags = OFN_EXPLORER;
             return GetOpenFileNameW(&ofn);
         }},
        {"save", [] {
             WCHAR file[MAX_PATH] = u"report.txt";
             OPENFILENAMEW ofn{};
             ofn.lStructSize = sizeof(ofn);
             ofn.lpstrFilter = kFilter;
             ofn.nFilterIndex = 1;
             ofn.lpstrFile = file;
             ofn.nMaxFile = MAX_PATH;
             ofn.lpstrInitialDir = u"C:\\Pictured";
             ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT;
             return GetSaveFileNameW(&ofn);
         }},
        {"colour", [] {
             COLORREF custom[16]{};
             CHOOSECOLORW cc{};
             cc.lStructSize = sizeof(cc);
             cc.lpCustColors = custom;
             cc.Flags = CC_RGBINIT;
             cc.rgbResult = RGB(40, 90, 160);
             return ChooseColorW(&cc);
         }},
        {"colour, full open", [] {
             COLORREF custom[16]{};
             CHOOSECOLORW cc{};
             cc.lStructSize = sizeof(cc);
             cc.lpCustColors = custom;
             cc.Flags = CC_RGBINIT | CC_FULLOPEN;
             cc.rgbResult = RGB(40, 90, 160);
             return ChooseColorW(&cc);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string image = (out / ("d" + std::to_string(n) + ".png")).string();
        const std::string manifest = (out / ("d" + std::to_string(n++) + ".json")).string();
        bool checked = false;
        plat::ui::ScriptedModalSteps steps({[&](HWND d) {
            ASSERT_TRUE(ui::writePictureManifest(d, image, manifest));
            const m714e::test::Captured said =
                m714e::test::capture(std::string("/usr/bin/python3 ") + M714E_PNG_CHECK + " " + manifest + " 2>&1");
            EXPECT_EQ(said.out, "ok\n");
            EXPECT_EQ(said.status, 0);
            checked = true;
            ASSERT_TRUE(ui::click(GetDlgItem(d, IDCANCEL)));
        }});
        EXPECT_FALSE(c.show());
        EXPECT_TRUE(checked);
    }
}
