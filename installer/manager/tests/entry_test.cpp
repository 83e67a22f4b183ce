// The install program's entry over the shipped documents: the install type from the marker
// files and the command line, the page description language the medium carries, one running
// copy, and the wizards the install type runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "InstallerEntry.h"
#include "ResourceLoader.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

const fs::path kShipped = M714E_MANAGER_CONFIG;
const WCHAR* const kProgram = WTEXT("C:\\Media\\M714e\\installer64\\setupmain.exe");

std::vector<std::string> g_ran;
void printerWizard(InstallerContext&) { g_ran.push_back("printer"); }
void scannerWizard(InstallerContext&) { g_ran.push_back("scanner"); }
const InstallerWizards kRecording{printerWizard, scannerWizard};

fs::path folder() { return plat::hostPath(u"C:\\Media\\M714e\\installer64"); }

class Entry : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        g_ran.clear();
        fs::create_directories(folder());
        for (const auto& e : fs::directory_iterator(kShipped))
            fs::copy_file(e.path(), folder() / e.path().filename(), fs::copy_options::overwrite_existing);
        ASSERT_TRUE(SetCurrentDirectoryW(WTEXT("C:\\Media\\M714e\\installer64")));
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    void marker(const char* name) { std::ofstream(folder() / name) << ""; }
    void admin(const char* element, const char* value) {
        const fs::path file = folder() / "ZantoInstallerAdmin.xml";
        const std::regex e(std::string("<") + element + ">[^<]*</" + element + ">");
        std::string text = m714e::test::slurp(file);
        text = std::regex_replace(text, e, value ? std::string("<") + element + ">" + value + "</" + element + ">" : "");
        std::ofstream(file, std::ios::trunc) << text;
    }
};

}  // namespace

TEST_F(Entry, TheInstallTypeComesFromTheSwitchThenTheMarkersThenTheAdminDocument) {
    const struct {
        std::vector<const char*> markers;
        const WCHAR* line;
        const char* adminType;  // null: absent
        int type;
    } cases[] = {
        {{"printandscaninstall.txt"}, WTEXT("/INSTALLTYPE:SCANNER_ONLY"), "1", 2},
        {{}, WTEXT("/installtype:scanner_only"), nullptr, 1},
        {{}, WTEXT("/INSTALLTYPE:scanner_only"), nullptr, 2},
        {{}, WTEXT("/X /INSTALLTYPE:Printer_And_Scanner/Y"), nullptr, 3},
        {{"scanonlyinstall.txt"}, WTEXT("/INSTALLTYPE:BOTH"), "3", 2},
        {{"printandscaninstall.txt", "scanonlyinstall.txt"}, WTEXT(""), nullptr, 3},
        {{}, WTEXT(""), "2", 2},
        {{}, WTEXT(""), nullptr, 1},
        {{}, WTEXT(""), "9", 1},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const char* m : c.markers) marker(m);
        admin("InstallType", c.adminType);
        EXPECT_EQ(RunInstaller(kProgram, nullptr, c.line, kRecording), 0);
        EXPECT_EQ(Installer().InstallType, c.type) << plat::toUtf8(c.line) << " " << (c.adminType ? c.adminType : "-");
        for (const char* m : c.markers) fs::remove(folder() / m);
        TearDown();
    }
}

TEST_F(Entry, TheMarkersDecideWhichLanguageOfThePrinterIsThere) {
    const struct {
        std::vector<const char*> markers;
        const char* configured;
        int ps, pcl, use;
    } cases[] = {
        {{"psonly.txt", "pclonly.txt"}, "1", 1, 0, 1},
        {{"psonly.txt"}, "2", 1, 0, 1},
        {{"pclonly.txt"}, "1", 0, 1, 2},
        {{}, "2", 1, 1, 2},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const char* m : c.markers) marker(m);
        admin("PrintDriverToUse", c.configured);
        EXPECT_EQ(RunInstaller(kProgram, nullptr, WTEXT(""), kRecording), 0);
        EXPECT_EQ(Installer().PostScriptAvailable, c.ps);
        EXPECT_EQ(Installer().PclAvailable, c.pcl);
        EXPECT_EQ(Installer().PrintDriverToUse, c.use) << c.configured;
        for (const char* m : c.markers) fs::remove(folder() / m);
        TearDown();
    }
}

TEST_F(Entry, OneCopyRunsUnlessTheAdministratorLetsSeveral) {
    // Another copy holds the mutex: this one ends at once and runs no wizard.
    HANDLE other = CreateMutexW(nullptr, TRUE, kInstallerMutexName);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(RunInstaller(kProgram, nullptr, WTEXT(""), kRecording), 0);
    EXPECT_TRUE(g_ran.empty());
    admin("InstallerSingleInstance", "0");
    EXPECT_EQ(RunInstaller(kProgram, nullptr, WTEXT("/INSTALLTYPE:PRINTER_AND_SCANNER"), kRecording), 0);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"printer"})) << "no scanner after a printer install that did not succeed";
    ReleaseMutex(other);
    CloseHandle(other);

    // The mutex goes with the run: the next copy runs.
    g_ran.clear();
    admin("InstallerSingleInstance", "1");
    EXPECT_EQ(RunInstaller(kProgram, nullptr, WTEXT("/INSTALLTYPE:SCANNER_ONLY"), kRecording), 0);
    EXPECT_EQ(RunInstaller(kProgram, nullptr, WTEXT("/INSTALLTYPE:SCANNER_ONLY"), kRecording), 0);
    EXPECT_EQ(g_ran, (std::vector<std::string>{"scanner", "scanner"}));
    EXPECT_EQ(Installer().InstanceMutex, nullptr);
}
