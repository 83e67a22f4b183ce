// setupmain on a medium laid out by scripts/make-install-media, run by m714e-ui as a person runs
// it: the administrator question a standard user gets, in English and German, its picture
// checked by check_window_png.py, the debugging stop, and exit code 0 on every road.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;

const char* const kProgram = "C:\\Media\\M714e\\installer64\\setupmain.exe";

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

Outcome makeMedium(const std::string& more = "") {
    return m714e::test::runCommand("scripts/make-install-media '" + root() + "' --build '" + M714E_BUILD_DIR + "' " + more);
}

// m714e-ui running setupmain with the steps.
Outcome drive(const std::string& name, const std::string& steps) {
    const std::string script = root() + "/" + name;
    std::ofstream(script) << steps;
    return m714e::test::runCommand(std::string(M714E_UI_EXE) + " run '" + kProgram + "' --script '" + script +
                                   "' --timeout 30");
}

// Past the start the wizard searches and shows its selection screen: cancelled there (Yes to the
// question), it ends on the finish screen, whose Finish ends the program.
std::string cancelSelection(const std::string& caption = "Printer Installation") {
    return "window \"" + caption + "\"\nclick 2\nanswer 6\nwindow \"" + caption + "\"\nclick 1164\n";
}

}  // namespace

TEST(SetupmainRoad, TheMediumIsLaidOutWholeAndItsDocumentsRead) {
    const Outcome made = makeMedium();
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, std::string(kProgram) + "\n");
    for (const char16_t* file :
         {u"C:\\Media\\M714e\\installer64\\setupmain.exe", u"C:\\Media\\M714e\\installer64\\ZantoInstallerCore.xml",
          u"C:\\Media\\M714e\\installer64\\Banners\\banner_large.bmp",
          u"C:\\Media\\M714e\\Windows Utilities\\LanguageFiles\\English\\uitext01.so",
          u"C:\\Media\\M714e\\Windows Utilities\\LanguageFiles\\Deutsch\\uitext01.so"})
        EXPECT_TRUE(fs::is_regular_file(plat::hostPath(file))) << plat::toUtf8(file);
    EXPECT_EQ(m714e::test::runCommand("scripts/make-install-media").status, 2);
    EXPECT_EQ(m714e::test::runCommand("scripts/make-install-media --help").status, 0);

    // The administrator's message, escaped, in a document xmllint still reads.
    const Outcome message = makeMedium("--admin-message 'Call <Desk> & wait\\nLine two'");
    ASSERT_EQ(message.status, 0) << message.err;
    const std::string admin = m714e::test::slurp(plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerAdmin.xml"));
    EXPECT_NE(admin.find("<Admin_Message>Call &lt;Desk&gt; &amp; wait\r\nLine two</Admin_Message>"), std::string::npos);
    EXPECT_EQ(m714e::test::runCommand("xmllint --noout '" + plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerAdmin.xml").string() + "'").status, 0);
}

TEST(SetupmainRoad, AStandardUserIsAskedAndNoEndsTheProgramWithZero) {
    ASSERT_EQ(makeMedium().status, 0);
    const Setting user("M714E_ADMIN", "0");
    const struct {
        const char* locale;
        const char* caption;
        const char* text;
    } languages[] = {{"0409", "Administrator Rights Required", "You are not logged on as an administrator"},
                     {"0407", "Administratorrechte erforderlich", "Sie sind nicht als Administrator"}};
    for (const auto& l : languages) {
        const Setting locale("M714E_LOCALE", l.locale);
        const std::string picture = root() + "/question-" + l.locale + ".png";
        const Outcome run = drive("no.txt", "dialog\npicture " + picture + "\nclick 7\nwait-exit 20\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, picture + "\nexit code 0\n") << "No ends the program with exit code 0";
        const std::string manifest = m714e::test::slurp(picture.substr(0, picture.size() - 4) + ".json");
        EXPECT_NE(manifest.find(l.caption), std::string::npos) << manifest;
        EXPECT_NE(manifest.find(l.text), std::string::npos) << manifest;
        const Outcome checked =
            m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + picture.substr(0, picture.size() - 4) + ".json");
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    }
}

TEST(SetupmainRoad, TheDebuggingStopHoldsTheStartUntilOk) {
    ASSERT_EQ(makeMedium().status, 0);
    std::ofstream(plat::hostPath(u"C:\\Media\\M714e\\installer64\\debug.txt")) << "";
    const Setting admin("M714E_ADMIN", "1");
    const std::string picture = root() + "/debug.png";
    const Outcome run = drive("debug.txt", "dialog\npicture " + picture + "\nclick 1\n" + cancelSelection() + "wait-exit 20\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, picture + "\nexit code 0\n");
    EXPECT_NE(m714e::test::slurp(root() + "/debug.json").find("Attach now for debugging."), std::string::npos);
}

TEST(SetupmainRoad, TheAdministratorsMessageIsShownAndLeavingEndsWithZero) {
    ASSERT_EQ(makeMedium("--admin-message 'The printer is on floor 2.\\nAsk the desk for its address.\\nThank you.'").status, 0);
    const Setting admin("M714E_ADMIN", "1");
    const struct {
        const char* locale;
        const char* next;
        const char* exit;
    } languages[] = {{"0409", "&Next >", "E&xit"}, {"0407", "&Weiter >", "&Beenden"}};
    for (const auto& l : languages) {
        const Setting locale("M714E_LOCALE", l.locale);
        const std::string picture = root() + "/message-" + l.locale + ".png";
        const Outcome run = drive("leave.txt", "window\npicture " + picture + "\ntext 1156\ntext 1089\ntext 1091\nclick 1091\nwait-exit 20\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, picture + "\nThe printer is on floor 2.\r\nAsk the desk for its address.\r\nThank you.\n" + l.next + "\n" +
                               l.exit + "\nexit code 0\n");
        const std::string manifest = picture.substr(0, picture.size() - 4) + ".json";
        EXPECT_NE(m714e::test::slurp(manifest).find("Message from your administrator"), std::string::npos);
        const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        // The medium's banner, its blue band, across the top of the dialog.
        const Outcome banner = m714e::test::runCommand(
            "/usr/bin/python3 -c \"from PIL import Image; i = Image.open('" + picture +
            "').convert('RGB'); print(sum(1 for y in range(100) for x in range(i.size[0]) if i.getpixel((x, y)) == (31, 78, 140)) > 5000)\"");
        EXPECT_EQ(banner.out, "True\n") << banner.err;
    }
    // Going on: the selection screen; cancelling it ends on the finish screen saying so.
    const Outcome next = drive("next.txt", "window\nclick 1089\nwindow \"Printer Installation\"\nclick 2\nanswer 6\n"
                                           "window \"Printer Installation\"\ntext 1225\ntext 1169\nclick 1164\nwait-exit 20\n");
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out, "Installation Cancelled\nThe installation of Corvane M714e was cancelled.\r\n\r\n"
                        "The printer selection was cancelled, so no printer was installed.\nexit code 0\n");
}

TEST(SetupmainRoad, TooLittleFreeSpaceShowsTheAmountsAndRetryGoesOnOnceThereIsRoom) {
    ASSERT_EQ(makeMedium().status, 0);
    const fs::path admin = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerAdmin.xml");
    std::string text = m714e::test::slurp(admin);
    text.replace(text.find("</InstallerAdmin>"), 17, "  <FreeSpaceNeeded>1500000000</FreeSpaceNeeded>\n</InstallerAdmin>");
    std::ofstream(admin, std::ios::trunc) << text;
    const Setting user("M714E_ADMIN", "1");
    const struct {
        const char* locale;
        const char* needed;
        const char* free;
    } languages[] = {{"0409", "Needed: 1,430.51 MB (1,500,000,000 bytes)", "Free: 0 MB (104,857 bytes)"},
                     {"0407", "Benötigt: 1.430,51 MB (1.500.000.000 Byte)", "Frei: 0 MB (104.857 Byte)"}};
    for (const auto& l : languages) {
        const Setting locale("M714E_LOCALE", l.locale);
        // The machine's drive as its host root's file tells it, read at each measure.
        std::ofstream(root() + "/free-space", std::ios::trunc) << "C=104857";
        // The steps typed one after another; the drive grows between the picture and Retry.
        const std::string picture = root() + "/free-" + l.locale + ".png", out = root() + "/free-" + l.locale + ".txt";
        FILE* ui = popen((std::string(M714E_UI_EXE) + " run '" + kProgram + "' --timeout 30 > '" + out + "' 2>&1").c_str(), "w");
        ASSERT_NE(ui, nullptr);
        std::fprintf(ui, "window\npicture %s\ntext 1235\n", picture.c_str());
        std::fflush(ui);
        for (int i = 0; i < 300 && !fs::exists(picture.substr(0, picture.size() - 4) + ".json"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ofstream(root() + "/free-space", std::ios::trunc) << "C=2000000000";
        const std::string caption = std::string(l.locale) == "0407" ? "Druckerinstallation" : "Printer Installation";
        std::fprintf(ui, "click 1232\n%swait-exit 20\n", cancelSelection(caption).c_str());
        const int status = pclose(ui);
        EXPECT_EQ(WEXITSTATUS(status), 0) << m714e::test::slurp(out);
        const std::string said = m714e::test::slurp(out);
        EXPECT_NE(said.find(l.needed), std::string::npos) << said;
        EXPECT_NE(said.find(l.free), std::string::npos) << said;
        EXPECT_NE(said.find("exit code 0"), std::string::npos) << said;
        const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " +
                                                        picture.substr(0, picture.size() - 4) + ".json");
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    }
}

TEST(SetupmainRoad, AMediumOfEnglishOnlyFallsBackToEnglish) {
    ASSERT_EQ(makeMedium().status, 0);
    fs::remove_all(plat::hostPath(u"C:\\Media\\M714e\\Windows Utilities\\LanguageFiles\\Deutsch"));
    {
        const Setting user("M714E_ADMIN", "0"), german("M714E_LOCALE", "0407");
        const std::string picture = root() + "/english.png";
        const Outcome run = drive("english.txt", "dialog\npicture " + picture + "\nclick 7\nwait-exit 20\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(m714e::test::slurp(root() + "/english.json").find("Administrator Rights Required"), std::string::npos)
            << "the English library of the medium, whatever the user's language";
    }
}

// The messages of a medium that cannot be read: a broken document is named in the language
// library's words when one lies beside the program, else in the program's own; a medium without
// its language library says so in the program's words. Each ends with 0.
TEST(SetupmainRoad, ABrokenMediumIsNamedWithOrWithoutItsLanguageLibrary) {
    const fs::path program = plat::hostPath(u"C:\\Media\\M714e\\installer64");
    const fs::path languages = plat::hostPath(u"C:\\Media\\M714e\\Windows Utilities\\LanguageFiles");
    const struct {
        const char* what;
        bool brokenAdmin;
        bool libraryBesideProgram;
        bool libraryOnMedium;
        const char* title;
        const char* lines[2];  // as the box's text holds them
    } cases[] = {
        {"broken-library", true, true, true, "Installer Error",
         {"The installer could not read its configuration file ZantoInstallerAdmin.xml.", ""}},
        {"broken-builtin", true, false, true, "Error",
         {"The installer could not parse the ZantoInstallerAdmin.xml file.",
          "Please verify that this file exists under the installer32 and/or installer64 folder."}},
        {"no-library", false, false, false, "Error",
         {"The installer was unable to locate and load the text resource dll in order to display the installer strings.",
          "The installer will now exit."}},
    };
    const Setting user("M714E_ADMIN", "0");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(makeMedium().status, 0);
        if (c.brokenAdmin) std::ofstream(program / "ZantoInstallerAdmin.xml", std::ios::trunc) << "<InstallerAdmin><InstallType>";
        if (c.libraryBesideProgram) {
            fs::create_directories(program / "LanguageFiles" / "English");
            fs::copy_file(languages / "English" / "uitext01.so", program / "LanguageFiles" / "English" / "uitext01.so",
                          fs::copy_options::overwrite_existing);
        }
        if (!c.libraryOnMedium) fs::remove_all(languages);
        const std::string picture = root() + "/" + c.what + ".png", manifest = root() + "/" + c.what + ".json";
        const Outcome run = drive(std::string(c.what) + ".txt", "dialog\npicture " + picture + "\nclick 1\nwait-exit 20\n");
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, picture + "\nexit code 0\n") << "one box, then the end";
        const std::string shown = m714e::test::slurp(manifest);
        EXPECT_NE(shown.find(std::string("\"text\": \"") + c.lines[0]), std::string::npos) << shown;
        EXPECT_NE(shown.find(c.lines[1]), std::string::npos) << shown;
        EXPECT_NE(shown.find(std::string("\"title\": \"") + c.title + "\""), std::string::npos) << shown;
        const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        fs::remove_all(program / "LanguageFiles");
    }
}

TEST(SetupmainRoad, ASecondCopyEndsAtOnceWhileTheFirstWaitsInAScreen) {
    ASSERT_EQ(makeMedium("--admin-message 'Wait here.'").status, 0);
    const Setting admin("M714E_ADMIN", "1");
    const std::string out = root() + "/first.txt";
    FILE* first = popen((std::string(M714E_UI_EXE) + " run '" + kProgram + "' --timeout 30 > '" + out + "' 2>&1").c_str(), "w");
    ASSERT_NE(first, nullptr);
    std::fprintf(first, "window\ntext 1156\n");
    std::fflush(first);
    for (int i = 0; i < 300 && m714e::test::slurp(out).find("Wait here.") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(m714e::test::slurp(out).find("Wait here."), std::string::npos) << m714e::test::slurp(out);
    // The second copy: no window, exit code 0.
    const Outcome second = drive("second.txt", "wait-exit 20\n");
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, "exit code 0\n");
    const Outcome listed = m714e::test::runCommand(std::string(M714E_UI_EXE) + " list");
    size_t windows = 0;
    for (size_t at = 0; (at = listed.out.find("Message from your administrator", at)) != std::string::npos; ++at) ++windows;
    EXPECT_EQ(windows, 1u) << listed.out;
    std::fprintf(first, "click 1091\nwait-exit 20\n");
    EXPECT_EQ(WEXITSTATUS(pclose(first)), 0);
    EXPECT_NE(m714e::test::slurp(out).find("exit code 0"), std::string::npos);
}

TEST(SetupmainRoad, TheRequirementMessagesAreLegibleInBothLanguages) {
    const Setting admin("M714E_ADMIN", "1");
    const struct {
        const char* element;
        const char* answer;  // the button that ends the box
        const char* english;
        const char* german;
    } refusals[] = {{"<OSVerPrint_VISTA64>0</OSVerPrint_VISTA64>", "1", "The printer cannot be installed", "Der Drucker kann"},
                    {"<OSVerPrintNOCD_VISTA64>1</OSVerPrintNOCD_VISTA64>", "2", "no printer driver for Windows Vista 64bit",
                     "keinen Druckertreiber für Windows Vista 64bit"}};
    for (const auto& r : refusals) {
        ASSERT_EQ(makeMedium().status, 0);
        const fs::path core = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerCore.xml");
        std::string text = m714e::test::slurp(core);
        text.replace(text.find("</InstallerCore>"), 16, std::string("  ") + r.element + "\n</InstallerCore>");
        std::ofstream(core, std::ios::trunc) << text;
        for (const auto& [locale, expected] : {std::pair{"0409", r.english}, std::pair{"0407", r.german}}) {
            const Setting language("M714E_LOCALE", locale);
            const std::string picture = root() + "/refusal-" + locale + ".png";
            const Outcome run = drive("refusal.txt", "dialog\npicture " + picture + "\nclick " + r.answer + "\nwait-exit 20\n");
            ASSERT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.out, picture + "\nexit code 0\n");
            const std::string manifest = picture.substr(0, picture.size() - 4) + ".json";
            EXPECT_NE(m714e::test::slurp(manifest).find(expected), std::string::npos) << m714e::test::slurp(manifest);
            const Outcome checked = m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
            EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        }
    }
}
