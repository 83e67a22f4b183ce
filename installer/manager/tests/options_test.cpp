// The options screen over the shipped medium's documents, driven as a person would: the PDL
// boxes the medium's drivers and marker files allow, the PostScript question, a language chosen
// and taken back, the support-product box, the languages offered and OK without a PDL.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "InstallerContext.h"
#include "InstallerEntry.h"
#include "Options.h"
#include "ResourceLoader.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
namespace ui = plat::ui::testing;

const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";
const WCHAR* w(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }
std::string utf8(const std::u16string& s) { return plat::toUtf8(s); }
fs::path medium(const char16_t* name) { return plat::hostPath(std::u16string(kProgramFolder) + name); }

// One document of the medium with a text replaced (the first occurrence).
void edit(const char16_t* document, const std::string& from, const std::string& to) {
    std::string text = m714e::test::slurp(medium(document));
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(medium(document), std::ios::binary | std::ios::trunc) << text;
}

// What a person sees of one box.
struct Box {
    bool visible, enabled, checked;
    bool operator==(const Box&) const = default;
};
Box boxOf(HWND dialog, int id) {
    HWND b = GetDlgItem(dialog, id);
    return {IsWindowVisible(b) != FALSE, IsWindowEnabled(b) != FALSE, ui::checkOf(b) == BST_CHECKED};
}
std::string describe(const Box& b) {
    return std::string(b.visible ? "shown" : "hidden") + (b.enabled ? " enabled" : " disabled") + (b.checked ? " checked" : "");
}

class Options : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("M714E_ADMIN", "1", 1);
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        const m714e::test::Outcome made = m714e::test::runCommand("scripts/make-install-media '" + std::string(std::getenv("M714E_HOST_ROOT")) +
                                                                  "' --build '" M714E_BUILD_DIR "'");
        ASSERT_EQ(made.status, 0) << made.err;
    }
    void TearDown() override {
        record.reset();
        for (const char16_t* marker : {u"pclonly.txt", u"psonly.txt", u"download.txt"}) fs::remove(medium(marker));
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        unsetenv("M714E_ADMIN");
    }
    // The documents as the program loads them, the marker files of its folder read as at its start.
    void load() {
        ASSERT_TRUE(SetCurrentDirectoryW(w(kProgramFolder)));
        Installer().ProgramFolder = w(kProgramFolder);
        record = std::make_unique<InstallerContext>();
        ASSERT_TRUE(LoadInstallerConfiguration(*record, nullptr));
        SettleInstallType(WTEXT(""));
    }
    // The screen shown, `look` run on it, and left as `leave` says (a step of its own).
    void show(const std::function<void(HWND)>& look, int leave = IDCANCEL) {
        bool looked = false;
        const plat::ui::ScriptedModalSteps steps({[&](HWND dialog) {
            look(dialog);
            looked = true;
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(leave, BN_CLICKED), 0);
        }});
        EXPECT_EQ(ShowOptionsScreen(nullptr, record->AdminRoot.get(), record->ModelRoot.get(), record->FilesRoot.get(),
                                    record->Options.get()),
                  0);
        EXPECT_TRUE(looked);
    }
    std::unique_ptr<InstallerContext> record;
};

}  // namespace

// The PDL boxes follow the drivers the medium carries for this Windows and the marker files:
// the only PDL left is checked and cannot be unchecked.
TEST_F(Options, ThePdlBoxesFollowTheMediumsDriversAndMarkers) {
    const Box shownOff{true, true, false}, shownOn{true, true, true}, only{true, false, true}, hidden{false, false, false};
    const struct {
        const char* what;
        const char16_t* marker;       // a marker file beside the program
        bool postScriptOnlyFor2000;   // the PostScript driver's element names only 32-bit Windows
        int chosen;                   // PrintDriverToUse before the screen
        Box postScript, pcl;
        int settled;                  // PrintDriverToUse once the screen has opened
    } cases[] = {
        {"both drivers", nullptr, false, 2, shownOff, shownOn, 2},
        {"both chosen", nullptr, false, 3, shownOn, shownOn, 3},
        {"none chosen takes the first with a driver", nullptr, false, 0, shownOn, shownOff, 1},
        {"PostScript only for 32-bit Windows", nullptr, true, 2, hidden, only, 2},
        {"pclonly.txt", u"pclonly.txt", false, 1, hidden, only, 2},
        {"psonly.txt", u"psonly.txt", false, 2, only, hidden, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.marker) std::ofstream(medium(c.marker)) << "";
        if (c.postScriptOnlyFor2000) {
            edit(u"ZantoInstallerFiles.xml", "<WINXP64_PostScript>", "<WIN2K_PostScript>");
            edit(u"ZantoInstallerFiles.xml", "</WINXP64_PostScript>", "</WIN2K_PostScript>");
        }
        load();
        Installer().PrintDriverToUse = c.chosen;
        show([&](HWND d) {
            EXPECT_EQ(describe(boxOf(d, kOptionsFirstPdl)), describe(c.postScript));
            EXPECT_EQ(describe(boxOf(d, kOptionsFirstPdl + 1)), describe(c.pcl));
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, kOptionsFirstPdl + 2))) << "two PDLs, two boxes";
            EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kOptionsFirstPdl + 1))), "PCL6");
        });
        EXPECT_EQ(Installer().PrintDriverToUse, c.settled);
        TearDown();
    }
}

// For a PostScript product the PostScript box says it is recommended, and unchecking it asks:
// Yes keeps it checked, No leaves it unchecked.
TEST_F(Options, UncheckingPostScriptAsksWhetherToKeepIt) {
    edit(u"ZantoInstallerModel.xml", "<ProductType>1</ProductType>", "<ProductType>3</ProductType>");
    load();
    Installer().PrintDriverToUse = 3;
    const plat::ui::ScriptedMessageBoxes answers({IDYES, IDNO});
    show([&](HWND d) {
        HWND postScript = GetDlgItem(d, kOptionsFirstPdl);
        EXPECT_EQ(utf8(ui::textOf(postScript)), "PostScript (recommended)");
        ASSERT_TRUE(ui::click(postScript));
        EXPECT_EQ(ui::checkOf(postScript), UINT(BST_CHECKED)) << "Yes keeps it";
        ASSERT_TRUE(ui::click(postScript));
        EXPECT_EQ(ui::checkOf(postScript), UINT(BST_UNCHECKED)) << "No lets it go";
        // Unchecking another PDL asks nothing.
        ASSERT_TRUE(ui::click(GetDlgItem(d, kOptionsFirstPdl + 1)));
        ASSERT_TRUE(ui::click(GetDlgItem(d, kOptionsFirstPdl + 1)));
    }, IDOK);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(utf8(calls[0].caption), "Keep PostScript?");
    EXPECT_EQ(calls[0].type, UINT(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(Installer().PrintDriverToUse, 2);
}

// A language chosen on the screen takes effect at once, its texts reloaded; Cancel goes back to
// the language of the start and changes no other setting. A language whose library the medium
// lacks is not offered.
TEST_F(Options, AnotherLanguageThenCancelRestoresTheTexts) {
    edit(u"ZantoInstallerModel.xml", "</Languages>",
         "<Language><Language_ID>FRA</Language_ID><Language_Name>Fran\xc3\xa7" "ais</Language_Name>"
         "<Language_128Name>Francais</Language_128Name></Language></Languages>");
    load();
    ASSERT_EQ(plat::toUtf8(Installer().LanguageCode), "ENU");
    const int share = Installer().SharePrinter;
    show([&](HWND d) {
        HWND list = GetDlgItem(d, kOptionsLanguage);
        ASSERT_EQ(SendMessageW(list, CB_GETCOUNT, 0, 0), 2) << "English and Deutsch; no library for Francais";
        EXPECT_EQ(ui::selectionOf(list), 0);
        EXPECT_EQ(utf8(ui::textOf(d)), "Installation Options");
        ASSERT_TRUE(ui::choose(list, 1));
        EXPECT_EQ(utf8(ui::textOf(d)), "Installationsoptionen");
        EXPECT_EQ(utf8(ui::textOf(GetDlgItem(d, kOptionsLanguageLabel))), "Treibersprache");
        EXPECT_EQ(plat::toUtf8(Installer().LanguageCode), "DEU");
        EXPECT_EQ(plat::toUtf8(Installer().LanguageFolder), "Deutsch");
        ASSERT_TRUE(ui::click(GetDlgItem(d, kOptionsShare)));
    });
    EXPECT_EQ(plat::toUtf8(Installer().LanguageCode), "ENU");
    EXPECT_EQ(plat::toUtf8(Installer().LanguageFolder), "English");
    EXPECT_EQ(utf8(static_cast<const WCHAR*>(TextResourceLoader::LoadStringW(40493))), "Installation Options");
    EXPECT_EQ(Installer().SharePrinter, share) << "Cancel writes no setting";
}

// The support-product box is offered when the Admin document allows it, unless "download.txt"
// lies beside the program.
TEST_F(Options, DownloadTxtHidesTheSupportProductBox) {
    for (const bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        SetUp();
        edit(u"ZantoInstallerAdmin.xml", "</InstallerAdmin>", "<AidhavenCheckBoxAvail>1</AidhavenCheckBoxAvail></InstallerAdmin>");
        if (marker) std::ofstream(medium(u"download.txt")) << "";
        load();
        Installer().InstallAidhaven = 1;
        show([&](HWND d) {
            EXPECT_EQ(describe(boxOf(d, kOptionsAidhaven)), describe(marker ? Box{false, false, false} : Box{true, true, true}));
        });
        TearDown();
    }
}

// OK with no PDL checked says so and stays; with one, the settings of the enabled boxes are
// written (an unchecked default-printer box is 4).
TEST_F(Options, OkWithoutAPdlSaysSoAndStays) {
    load();
    Installer().PrintDriverToUse = 2;
    bool shareWasOn = false;
    const plat::ui::ScriptedMessageBoxes answers({IDOK});
    show([&](HWND d) {
        ASSERT_TRUE(ui::click(GetDlgItem(d, kOptionsFirstPdl + 1)));
        SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        EXPECT_TRUE(IsWindow(d)) << "the screen stays";
        ASSERT_TRUE(ui::click(GetDlgItem(d, kOptionsFirstPdl)));
        shareWasOn = ui::checkOf(GetDlgItem(d, kOptionsShare)) == BST_CHECKED;
        ASSERT_TRUE(ui::click(GetDlgItem(d, kOptionsShare)));
    }, IDOK);
    const auto calls = plat::ui::messageBoxCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(utf8(calls[0].caption), "No Printer Driver Chosen");
    EXPECT_EQ(utf8(calls[0].text), "Please choose at least one printer driver.");
    EXPECT_EQ(calls[0].type, UINT(MB_OK | MB_ICONERROR));
    EXPECT_EQ(Installer().PrintDriverToUse, 1);
    EXPECT_EQ(Installer().SharePrinter, shareWasOn ? 0 : 1);
}
