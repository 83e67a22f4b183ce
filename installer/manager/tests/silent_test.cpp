// The unattended install on the shipped medium against the simulated M714e: setupmain started
// with the silent switches by m714e-ui, and the routine itself for the sources a window-less run
// cannot show (driver update, single instance, the switches' values).
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>
#include <commdlg.h>
#include <shlobj.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "AdminMessage.h"
#include "DeviceProgramHost.h"
#include "DeviceSearch.h"
#include "FinishRecord.h"
#include "InstallerContext.h"
#include "ResourceLoader.h"
#include "SilentInstall.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();
const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";
const char* const kProgram = "C:\\Media\\M714e\\installer64\\setupmain.exe";

std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }
std::string utf8(const WString& w) { return utf8(w.c_str()); }
const WCHAR* w(const char16_t* s) { return reinterpret_cast<const WCHAR*>(s); }

Outcome printers(const std::string& arguments) { return runCommand(quoted((kBin / "m714e-printers").string()) + " " + arguments); }

class Silent : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        const Outcome made = runCommand("scripts/make-install-media " + quoted(std::getenv("M714E_HOST_ROOT")) + " --build " +
                                        quoted(M714E_BUILD_DIR));
        ASSERT_EQ(made.status, 0) << made.err;
        const Outcome staged = runCommand(quoted((kBin / "m714e-install").string()) + " rundll32");
        ASSERT_EQ(staged.status, 0) << staged.err;
        ASSERT_TRUE(device.start("192.0.2.10"));
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    // The medium's Admin document with one element's value changed.
    static void setAdmin(const std::string& element, const std::string& value) {
        const fs::path admin = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerAdmin.xml");
        std::string text = m714e::test::slurp(admin);
        const size_t open = text.find("<" + element + ">"), close = text.find("</" + element + ">");
        ASSERT_NE(open, std::string::npos) << element;
        const size_t start = open + element.size() + 2;
        text.replace(start, close - start, value);
        std::ofstream(admin, std::ios::binary | std::ios::trunc) << text;
    }
    // The routine in this process, on the medium's documents.
    void load() {
        ASSERT_TRUE(SetCurrentDirectoryW(w(kProgramFolder)));
        Installer().ProgramFolder = w(kProgramFolder);
        ASSERT_TRUE(LoadInstallerConfiguration(record, nullptr));
        record.FinishScreen = &finish;
    }
    // setupmain run by m714e-ui with the switches; the steps end with its exit.
    static Outcome run(const std::string& switches, const std::string& steps) {
        const std::string script = std::string(std::getenv("M714E_HOST_ROOT")) + "/silent-steps.txt";
        std::ofstream(script) << steps;
        return runCommand(std::string(M714E_UI_EXE) + " run '" + kProgram + "' " + switches + " --script '" + script +
                          "' --timeout 120");
    }

    InstallerContext record;
    CFinish finish;
    netcomm::test::DeviceHost device;
};

std::string queues() {
    std::string names;
    DWORD needed = 0, count = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::string out;
    if (!needed) return out;
    std::vector<BYTE> data(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, data.data(), needed, &needed, &count)) return out;
    for (DWORD i = 0; i < count; ++i) out += utf8(reinterpret_cast<const PRINTER_INFO_2W*>(data.data())[i].pPrinterName) + "\n";
    return out;
}

}  // namespace

// The switch named "/PRINTER:" in the shipped Core document installs the M714e's queue from the
// medium, the program showing no screen while it runs (the engine's busy window only) and ending
// with 0; with SilentTestPage 1 its test page is read whole by the strict decoder.
TEST_F(Silent, TheCommandLineTargetInstallsTheQueueWithoutAScreenAndPrintsItsTestPage) {
    setAdmin("SilentTestPage", "1");
    std::atomic<bool> running{true};
    std::string seen;
    std::thread watcher([&] {
        while (running) {
            const Outcome listed = runCommand(std::string(M714E_UI_EXE) + " list");
            for (size_t at = 0; at < listed.out.size();) {
                const size_t end = listed.out.find('\n', at);
                const std::string line = listed.out.substr(at, end - at);
                // The busy window of the engine is the one window the road may show.
                if (!line.empty() && line.find("visible") != std::string::npos && line.find("Installing the printer") == std::string::npos &&
                    line.find("Finishing the installation") == std::string::npos)
                    seen += line + "\n";
                if (end == std::string::npos) break;
                at = end + 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    const Outcome done = run("/INSTALLTYPE:PRINTER_ONLY /PRINTER:192.0.2.10", "wait-exit 120\n");
    running = false;
    watcher.join();
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_NE(done.out.find("0"), std::string::npos) << done.out;
    EXPECT_EQ(seen, "");
    const Outcome listed = printers("list");
    // The queue is named after the name the device gives itself, as on the selection screen.
    EXPECT_NE(listed.out.find("M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10\t"), std::string::npos)
        << listed.out << done.out << done.err;
    // The test page is started without waiting for it.
    Outcome jobs;
    for (int i = 0; i < 200; ++i) {
        jobs = printers("jobs 'M714e PCL6'");
        if (jobs.out.find("EndSession") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
    EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
    EXPECT_NE(jobs.out.find("EndSession"), std::string::npos) << jobs.out;
}

// A target no name service knows: the message under its caption, then the wizard goes on.
TEST_F(Silent, AnUnresolvableTargetIsReportedAndTheWizardGoesOn) {
    const Outcome done = run("/INSTALLTYPE:PRINTER_ONLY /PRINTER:no-such-host",
                             "window \"Printer Not Found\"\ntext 65535\nanswer 1\nwindow \"Printer Installation\"\nclick 2\nanswer 6\n"
                             "window \"Printer Installation\"\nclick 1164\nwait-exit 60\n");
    EXPECT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_NE(done.out.find("could not be found on the network"), std::string::npos) << done.out;
    EXPECT_NE(done.out.find("exit code 0"), std::string::npos) << done.out;
    EXPECT_EQ(printers("list").out.find("M714e PCL6"), std::string::npos);
}

TEST_F(Silent, WithoutATargetNothingIsHandledAndNothingChanges) {
    load();
    const std::string before = queues();
    Installer().CommandLine = w(u"/INSTALLTYPE:PRINTER_ONLY");
    EXPECT_EQ(RunSilentInstall(record, Installer().CommandLine), 0);
    EXPECT_EQ(utf8(Installer().CommandLine), "/INSTALLTYPE:PRINTER_ONLY");
    EXPECT_EQ(finish.Entries.size(), 0u);
    EXPECT_EQ(record.FoundPrinters.GetSize(), 0u);
    EXPECT_EQ(queues(), before);
}

// A switch is its exact name; a path runs to the next slash and loses one trailing space.
TEST_F(Silent, TheSwitchValuesAreCutAsTheirKindsAsk) {
    const struct {
        const char16_t* line;
        const char16_t* name;
        bool path, found;
        const char* value;
    } cases[] = {
        {u"/FILEPATH:C:\\Drivers\\M714e x /DEFAULT:TRUE", u"/FILEPATH:", true, true, "C:\\Drivers\\M714e x"},
        {u"/FILEPATH:C:\\a  /DEFAULT:TRUE", u"/FILEPATH:", true, true, "C:\\a "},
        {u"/PRINTER:192.0.2.10 /DEFAULT:TRUE", u"/PRINTER:", false, true, "192.0.2.10"},
        {u"/PRINTER:192.0.2.10/DEFAULT:TRUE", u"/PRINTER:", false, true, "192.0.2.10"},
        {u"/printer:192.0.2.10", u"/PRINTER:", false, false, ""},
        {u"/PRINTER:", u"/PRINTER:", false, true, ""},
    };
    for (const auto& c : cases) {
        bool found = false;
        const WString value = SilentSwitchValue(w(c.line), w(c.name), c.path, found);
        EXPECT_EQ(found, c.found) << utf8(w(c.line));
        EXPECT_EQ(utf8(value), c.value) << utf8(w(c.line));
    }
}

// Single_Instance TRUE: a device whose address a queue's port already holds is not installed again.
TEST_F(Silent, SingleInstanceSkipsADeviceAlreadyInstalled) {
    load();
    const WString line = w(u"/PRINTER:192.0.2.10 /SINGLEINSTANCE:TRUE /DEFAULT:maybe");
    Installer().SetPrinterAsDefault = 2;
    ASSERT_EQ(RunSilentInstall(record, line), 1);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message);
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name), "M714e PCL6");
    EXPECT_EQ(Installer().SetPrinterAsDefault, 2) << "a value neither TRUE nor FALSE leaves the setting";
    const std::string installed = queues();

    CFinish second;
    record.FinishScreen = &second;
    record.FoundPrinters.RemoveAll();
    EXPECT_EQ(RunSilentInstall(record, line), 1);
    EXPECT_EQ(second.Entries.size(), 0u);
    EXPECT_EQ(queues(), installed);
}

// A driver update the registry announces: one the Model document lists is installed alone and
// the value goes; one it does not list stays, and the empty port value then leaves the wizard on.
TEST_F(Silent, ADriverUpdateActsOnlyOnADriverTheModelLists) {
    load();
    auto announce = [](const char16_t* driver) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, w(u"SOFTWARE\\Zanto"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value(driver);
        ASSERT_EQ(RegSetValueExW(key, w(u"PrintDriverUpdate"), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 DWORD((value.size() + 1) * 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    auto pending = []() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, w(u"SOFTWARE\\Zanto"), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        const bool there = RegQueryValueExW(key, w(u"PrintDriverUpdate"), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
        RegCloseKey(key);
        return there;
    };
    announce(u"Another Printer PCL");
    EXPECT_EQ(RunSilentInstall(record, WString()), 0);
    EXPECT_TRUE(pending());

    ASSERT_FALSE(fs::exists(plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714E.DDD")));
    announce(u"Corvane M714e PCL XL");
    const std::string before = queues();
    EXPECT_EQ(RunSilentInstall(record, WString()), 1);
    EXPECT_FALSE(pending());
    EXPECT_EQ(finish.Succeeded, 1) << utf8(finish.Message);
    EXPECT_EQ(queues(), before) << "a driver update adds no queue";
    // The driver's files from the medium's package, in the spooler's driver folder.
    EXPECT_TRUE(fs::is_regular_file(plat::hostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\M714E.DDD")));
}

// The Admin document's port value, when nothing else names a device: one that does not answer is
// a failure on the finish record naming it, and the run is handled.
TEST_F(Silent, APortValueWithoutADeviceIsAFailureNamingIt) {
    setAdmin("PortValue", "192.0.2.99");
    load();
    EXPECT_EQ(RunSilentInstall(record, WString()), 1);
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_EQ(utf8(finish.Message), "No supported printer was found at 192.0.2.99.");
    EXPECT_EQ(finish.Entries.size(), 0u);
}

namespace {

// The finish screen on the shipped medium: the unattended road ends on it after a failure or
// with /FAKESILENT:TRUE, so a person's steps reach it without the selection screens.
class Finish : public Silent {
protected:
    void TearDown() override {
        for (const char16_t* name : {u"M714e PCL6"}) {
            HANDLE printer = nullptr;
            PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
            if (OpenPrinterW(const_cast<WCHAR*>(w(name)), &printer, &rights)) {
                DeletePrinter(printer);
                ClosePrinter(printer);
            }
        }
        Silent::TearDown();
    }
    // The medium's Model document with elements added at its end.
    static void addToModel(const std::string& elements) {
        const fs::path model = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerModel.xml");
        std::string text = m714e::test::slurp(model);
        text.replace(text.find("</InstallerModel>"), 17, elements + "\n</InstallerModel>");
        std::ofstream(model, std::ios::binary | std::ios::trunc) << text;
    }
    static void setModel(const std::string& element, const std::string& value) {
        const fs::path model = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerModel.xml");
        std::string text = m714e::test::slurp(model);
        const size_t open = text.find("<" + element + ">"), close = text.find("</" + element + ">");
        ASSERT_NE(open, std::string::npos) << element;
        text.replace(open + element.size() + 2, close - open - element.size() - 2, value);
        std::ofstream(model, std::ios::binary | std::ios::trunc) << text;
    }
    // A program of the machine that writes each of its arguments, one a line in brackets, to
    // the host root's file `log`.
    static void recorder(const char16_t* path, const std::string& log) {
        const fs::path file = plat::hostPath(path);
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done >> \"$M714E_HOST_ROOT/" << log << "\"\n";
        fs::permissions(file, fs::perms::owner_all);
    }
    static std::string recorded(const std::string& log) {
        return m714e::test::slurp(fs::path(std::getenv("M714E_HOST_ROOT")) / log);
    }
    static Outcome labelled(const std::string& picture) {
        return runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled '" + picture.substr(0, picture.size() - 4) + ".json'");
    }
};

std::string root() { return std::getenv("M714E_HOST_ROOT"); }

struct Locale {
    explicit Locale(const char* code) { setenv("M714E_LOCALE", code, 1); }
    ~Locale() { unsetenv("M714E_LOCALE"); }
};

}  // namespace

// After a successful install the screen names the model, lists the queue with its share, default
// (the machine had no default printer, so the new queue became it) and language lines in the user's language, Escape leaves it standing, and Finish prints the
// test page that the strict decoder reads whole.
TEST_F(Finish, AfterSuccessItListsTheQueueAndFinishPrintsTheTestPage) {
    const struct {
        const char* locale;
        const char* caption;
        const char* title;
        const char* summary;
        const char* box;
    } languages[] = {
        {"0409", "Printer Installation", "Installation Complete",
         "Corvane M714e has been installed.\r\n\r\nPrinter: M714e PCL6\r\nShared: No\r\nShare name: (none)\r\nDefault printer: Yes\r\n"
         "Printer language: PCL6\r\n\r\n",
         "Print a &test page"},
        {"0407", "Druckerinstallation", "Installation abgeschlossen",
         "Corvane M714e wurde installiert.\r\n\r\nDrucker: M714e PCL6\r\nFreigegeben: Nein\r\nFreigabename: (keine)\r\n"
         "Standarddrucker: Ja\r\nDruckersprache: PCL6\r\n\r\n",
         "&Testseite drucken"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.locale);
        const Locale locale(l.locale);
        const std::string picture = root() + "/finish-" + l.locale + ".png";
        const Outcome done = run("/INSTALLTYPE:PRINTER_ONLY /PRINTER:192.0.2.10 /FAKESILENT:TRUE",
                                 std::string("window \"") + l.caption + "\"\npicture " + picture +
                                     "\ntext 1169\nkey escape\nwait-idle\ntext 1225\ntext 1170\ncheck 1170 on\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_EQ(done.out, picture + "\n" + l.summary + "\n" + l.title + "\n" + l.box + "\nexit code 0\n");
        const std::string manifest = m714e::test::slurp(picture.substr(0, picture.size() - 4) + ".json");
        EXPECT_EQ(manifest.find("\"text\": \"_"), std::string::npos) << "no template placeholder shows: " << manifest;
        const Outcome checked = labelled(picture);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        Outcome jobs;
        for (int i = 0; i < 200; ++i) {
            jobs = printers("jobs 'M714e PCL6'");
            if (jobs.out.find("EndSession") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
        EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
        TearDown();
    }
}

// The Admin document's port value names an address nothing answers at: the model choice it asks
// is cancelled, and the screen shows the failure text under its title with no follow-up choice;
// leaving it skips a program listed to run only after success, runs the next one with its quoted
// parameters as one argument, and never runs a program whose path climbs out of the medium.
TEST_F(Finish, AfterAFailureItShowsTheTextAndRunsOnlyTheProgramsThatMayRun) {
    setAdmin("PortValue", "192.0.2.99");
    recorder(u"C:\\Media\\M714e\\Tools\\record.exe", "programs.txt");
    recorder(u"C:\\Media\\Elsewhere\\record.exe", "outside.txt");
    addToModel(
        "<LaunchExeAtEnd><LaunchExe>1</LaunchExe><LaunchExeStatus>1</LaunchExeStatus><LaunchExeLocation>\\Tools\\</LaunchExeLocation>"
        "<LaunchExeName>record.exe</LaunchExeName><LaunchExeParameters>after-success</LaunchExeParameters></LaunchExeAtEnd>"
        "<LaunchExeAtEnd><LaunchExeLocation>\\Tools\\</LaunchExeLocation><LaunchExeName>record.exe</LaunchExeName>"
        "<LaunchExeParameters>never</LaunchExeParameters></LaunchExeAtEnd>"
        "<LaunchExeAtEnd><LaunchExe>1</LaunchExe><LaunchExeWaitType>2</LaunchExeWaitType><LaunchExeLocation>\\Tools\\</LaunchExeLocation>"
        "<LaunchExeName>record.exe</LaunchExeName><LaunchExeParameters>say &quot;hi there&quot; \\now</LaunchExeParameters></LaunchExeAtEnd>"
        "<LaunchExeAtEnd><LaunchExe>1</LaunchExe><LaunchExeWaitType>2</LaunchExeWaitType><LaunchExeLocation>\\..\\Elsewhere\\</LaunchExeLocation>"
        "<LaunchExeName>record.exe</LaunchExeName><LaunchExeParameters>climbed</LaunchExeParameters></LaunchExeAtEnd>");
    const struct {
        const char* locale;
        const char* models;  // the model choice the unknown address asks, cancelled
        const char* caption;
        const char* title;
        const char* summary;
    } languages[] = {{"0409", "Choose the Printer Model", "Printer Installation", "Installation Not Completed",
                      "Corvane M714e could not be installed.\r\n\r\nNo supported printer was found at 192.0.2.99.\r\n\r\nCheck that"},
                     {"0407", "Druckermodell auswählen", "Druckerinstallation", "Installation nicht abgeschlossen",
                      "Corvane M714e konnte nicht installiert werden.\r\n\r\nUnter 192.0.2.99 wurde kein unterstützter Drucker gefunden."}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.locale);
        fs::remove(fs::path(root()) / "programs.txt");
        const Locale locale(l.locale);
        const std::string picture = root() + "/failed-" + l.locale + ".png";
        const Outcome done = run("", std::string("window \"") + l.models + "\"\nclick 2\nwindow \"" + l.caption + "\"\npicture " +
                                         picture + "\ntext 1225\ntext 1169\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_NE(done.out.find(picture + "\n" + l.title + "\n" + l.summary), std::string::npos) << done.out;
        const std::string manifest = m714e::test::slurp(picture.substr(0, picture.size() - 4) + ".json");
        EXPECT_EQ(manifest.find("\"check box\""), std::string::npos) << "no follow-up choice after a failure: " << manifest;
        const Outcome checked = labelled(picture);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_EQ(recorded("programs.txt"), "[say \"hi there\" \\now]\n");
        EXPECT_EQ(recorded("outside.txt"), "");
    }
}

// The registration choice of a product that offers it (ProductType 3): 1 shows the box
// unchecked, 2 registers without showing it, 3 never registers, absent shows it checked. A
// registration copies the launcher to "Zanto\enrol" of the temporary folder, starts it there with
// the first queue's name as one argument and waits until it ends.
TEST_F(Finish, TheRegistrationFollowsItsSettingAndGetsTheFirstQueuesName) {
    setModel("ProductType", "3");
    recorder(u"C:\\Media\\M714e\\installer64\\register.exe", "registered.txt");
    addToModel("<Electronic_Registration_Files><Support_File>register.exe</Support_File><Support_File>..\\ZantoInstallerAdmin.xml</Support_File>"
               "</Electronic_Registration_Files><File_To_Launch>register.exe</File_To_Launch>");
    const fs::path admin = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerAdmin.xml");
    const std::string original = m714e::test::slurp(admin);
    const struct {
        const char* value;  // nullptr: the element is absent
        bool shown, registers;
    } cases[] = {{"1", true, false}, {"2", false, true}, {"3", false, false}, {nullptr, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        std::string text = original;
        if (c.value)
            text.replace(text.find("</InstallerAdmin>"), 17, std::string("<ElectronicRegLaunch>") + c.value + "</ElectronicRegLaunch></InstallerAdmin>");
        std::ofstream(admin, std::ios::binary | std::ios::trunc) << text;
        fs::remove(fs::path(root()) / "registered.txt");
        const std::string picture = root() + "/registration.png";
        const Outcome done = run("/INSTALLTYPE:PRINTER_ONLY /PRINTER:192.0.2.10 /FAKESILENT:TRUE",
                                 "window \"Printer Installation\"\npicture " + picture + "\ncheck 1170 off\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        const std::string manifest = m714e::test::slurp(root() + "/registration.json");
        EXPECT_EQ(manifest.find("Register this product") != std::string::npos, c.shown) << manifest;
        // The program's exit came after the launcher's: its record is there at once.
        EXPECT_EQ(recorded("registered.txt"), c.registers ? "[M714e PCL6]\n" : "");
        EXPECT_EQ(labelled(picture).status, 0) << labelled(picture).out;
        TearDown();
    }
    // Only plain names were copied: nothing from the folder above.
    WCHAR temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const fs::path enrol = plat::hostPath(reinterpret_cast<const char16_t*>((WString(temp) + w(u"Zanto\\enrol")).c_str()));
    EXPECT_TRUE(fs::is_regular_file(enrol / "register.exe")) << enrol;
    EXPECT_FALSE(fs::exists(enrol / "ZantoInstallerAdmin.xml"));
}

// The record itself: its capacity from the Model document's lists, and a failure worded as the
// system's success text shown in the installer's own words.
TEST_F(Finish, TheRecordTakesItsCapacityFromTheModelAndRewordsASuccessText) {
    load();
    const struct {
        int installType, scannerPhase;
        size_t capacity;
    } cases[] = {{1, 0, 2}, {3, 0, 5}, {3, 1, 3}, {2, 1, 3}};
    for (const auto& c : cases) {
        Installer().InstallType = c.installType;
        Installer().ScannerPhase = c.scannerPhase;
        const CFinish sized(record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(), record.Options.get(), &record.SelectedPrinter);
        EXPECT_EQ(sized.Capacity, c.capacity) << c.installType << "/" << c.scannerPhase;
    }
    Installer().ScannerPhase = 0;
    finish.SetResult(0, w(u"The printer could not be added.\nThe operation completed successfully."));
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_EQ(utf8(finish.Message), "The printer could not be added.\nThe installation did not complete.");
    EXPECT_EQ(Installer().PrinterInstallResult, 0);
    finish.SetResult(0, w(u"Access is denied."));
    EXPECT_EQ(utf8(finish.Message), "Access is denied.");
    const CFinish bare;
    EXPECT_EQ(bare.Capacity, 0u);
}

// A person's road: the searches find the simulated M714e, the selection screen lists it by name
// and address, Next installs it, the finish screen lists the queue and Finish prints its test
// page, read whole by the strict decoder.
TEST_F(Finish, APersonChoosesTheFoundPrinterAndTheRoadEndsOnItsTestPage) {
    for (const auto& [locale, caption] : {std::pair{"0409", "Printer Installation"}, std::pair{"0407", "Druckerinstallation"}}) {
        SCOPED_TRACE(locale);
        const Locale language(locale);
        const std::string picture = root() + "/select-" + std::string(locale) + ".png";
        const std::string window = std::string("window \"") + caption + "\"\n";
        const Outcome done = run("", window + "picture " + picture + "\ntext 1074\ntext 1074 1\nrow 1074 0\nclick 1062\n" + window +
                                         "text 1225\ntext 1169\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_NE(done.out.find(picture + "\nM714e\n192.0.2.10\n"), std::string::npos) << done.out;
        EXPECT_NE(done.out.find("M714e PCL6"), std::string::npos) << done.out;
        const Outcome checked = labelled(picture);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_NE(printers("list").out.find("M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10\t"), std::string::npos);
        Outcome jobs;
        for (int i = 0; i < 200; ++i) {
            jobs = printers("jobs 'M714e PCL6'");
            if (jobs.out.find("EndSession") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
        EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
        TearDown();
    }
}

// The options screen opened from the selection screen, in the user's English; German chosen
// there turns the screen, the selection screen and the finish screen German at once, and the
// road installs the found printer.
TEST_F(Finish, GermanChosenOnTheOptionsScreenSpeaksGermanOnTheRoad) {
    const std::string english = root() + "/options-0409.png", german = root() + "/options-0407.png";
    const Outcome done = run("", "window \"Printer Installation\"\nclick 1103\nwindow \"Installation Options\"\npicture " + english +
                                     "\ntext 1161\nchoose 1014 1\nwindow \"Installationsoptionen\"\npicture " + german +
                                     "\ntext 1161\nclick 1\nwindow \"Druckerinstallation\"\ntext 1103\nrow 1074 0\nclick 1062\n"
                                     "window \"Druckerinstallation\"\ntext 1225\ncheck 1170 off\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_EQ(done.out, english + "\nDriver language\n" + german + "\nTreibersprache\n&Optionen...\nInstallation abgeschlossen\nexit code 0\n");
    for (const std::string& picture : {english, german}) {
        const Outcome checked = labelled(picture);
        EXPECT_EQ(checked.status, 0) << picture << checked.out << checked.err;
    }
    EXPECT_NE(printers("list").out.find("M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10\t"), std::string::npos);
}

// The extended search over a subnet a person names (the first search left the network out):
// a space typed is dropped (the field's text then selected), a mask with a gap and a gateway without host bits are refused, the
// device is found and its subnet saved once; the next run offers the saved subnet and saves
// nothing more.
TEST_F(Finish, TheExtendedSearchFindsTheDeviceOnANamedSubnetAndSavesItOnce) {
    auto forget = [] { (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, w(u"SOFTWARE\\Zanto\\Deployer3\\Subnets")); };
    forget();
    {
        const fs::path admin = plat::hostPath(u"C:\\Media\\M714e\\installer64\\ZantoInstallerAdmin.xml");
        std::string text = m714e::test::slurp(admin);
        text.replace(text.find("</InstallerAdmin>"), 17, "  <PrintNETSearch>0</PrintNETSearch>\n</InstallerAdmin>");
        std::ofstream(admin, std::ios::binary | std::ios::trunc) << text;
    }
    const std::string english = root() + "/extend-0409.png";
    // A field's text replaced: a character typed puts the caret at its end, Shift+Home selects it all.
    auto retype = [](const std::string& id, const std::string& text) {
        return "type " + id + " 0\nkey 0x24 shift\ntype " + id + " " + text + "\n";
    };
    const std::string open = "window \"Printer Installation\"\nclick 1106\nclick 1111\nwindow \"Extended Search\"\n";
    const std::string leave = "window \"Printer Installation\"\ntext 1074\nclick 2\nanswer 6\nwindow \"Printer Installation\"\nclick 1164\nwait-exit 60\n";
    const Outcome first = run("", open + "picture " + english + "\nclick 1152\ntype 1013 192.0.2.1 \ntext 1013\ntype 1153 255.255.0.255\n"
                                  "click 1185\nwindow \"Invalid Subnet Mask\"\ntext 65535\nanswer 1\nwindow \"Extended Search\"\n" +
                                  retype("1153", "255.255.255.0") + retype("1013", "192.0.2.0") +
                                  "click 1185\nwindow \"Invalid Gateway Address\"\nanswer 1\nwindow \"Extended Search\"\n" +
                                  retype("1013", "192.0.2.1") + "click 1185\n" + leave);
    ASSERT_EQ(first.status, 0) << first.out << first.err;
    EXPECT_EQ(first.out, english + "\n192.0.2.1\nThe subnet mask is not valid.\nPlease enter a mask such as 255.255.255.0.\nM714e\nexit code 0\n");
    EXPECT_EQ(labelled(english).status, 0) << labelled(english).out;
    auto value = [](const char16_t* key, const char16_t* name) {
        WCHAR data[260] = {};
        DWORD bytes = sizeof data;
        if (RegGetValueW(HKEY_LOCAL_MACHINE, w(key), w(name), RRF_RT_REG_SZ, nullptr, data, &bytes) != ERROR_SUCCESS) return std::string("(none)");
        return utf8(data);
    };
    const char16_t* saved = u"SOFTWARE\\Zanto\\Deployer3\\Subnets\\ZANTO_0";
    EXPECT_EQ(value(saved, u"DefaultRoute"), "192.0.2.1");
    EXPECT_EQ(value(saved, u"Netmask"), "255.255.255.0");
    EXPECT_EQ(value(saved, u"Broadcast"), "192.0.2.255");
    // The next run: the saved subnet fills the manual fields; the same search saves nothing more.
    const std::string german = root() + "/extend-0407.png";
    {
        const Locale language("0407");
        const Outcome second = run("", "window \"Druckerinstallation\"\nclick 1106\nclick 1111\nwindow \"Erweiterte Suche\"\nclick 1152\n"
                                       "picture " + german + "\ntext 1013\ntext 1153\nclick 1185\nwindow \"Druckerinstallation\"\ntext 1074\n"
                                       "click 2\nanswer 6\nwindow \"Druckerinstallation\"\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(second.status, 0) << second.out << second.err;
        EXPECT_EQ(second.out, german + "\n192.0.2.1\n255.255.255.0\nM714e\nexit code 0\n");
    }
    EXPECT_EQ(labelled(german).status, 0) << labelled(german).out;
    EXPECT_NE(m714e::test::slurp(german.substr(0, german.size() - 4) + ".json").find("ZANTO_0 - 192.0.2.1 / 255.255.255.0"), std::string::npos);
    EXPECT_EQ(value(u"SOFTWARE\\Zanto\\Deployer3\\Subnets\\ZANTO_1", u"DefaultRoute"), "(none)");
    forget();
}

// A Mozilla profile's "cookies.txt" with both cookies of the device's web page: their lines are
// blanked in place and the web-launched screen shows the device. A file with the device cookie
// only, and one reached through a link out of the profiles, are left as they are.
TEST_F(Finish, AMozillaCookieFileHandsTheDeviceOverAndLosesItsCookies) {
    WCHAR local[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, local, 28, TRUE));
    const fs::path mozilla = plat::hostPath(reinterpret_cast<const char16_t*>(local)) / "mozilla";
    const fs::path profile = mozilla / "Firefox" / "Profiles" / "x1.default", outside = mozilla.parent_path() / "elsewhere";
    const std::string device = "192.0.2.10\tFALSE\t/\tFALSE\t0\tprinter2install\tthisistheprinter\n",
                      settings = "192.0.2.10\tFALSE\t/\tFALSE\t0\tprinterinstallinfo\tthisprinterhasthedata\n",
                      other = "other.example\tFALSE\t/\tFALSE\t0\tsid\t42\n";
    auto leave = [](const fs::path& folder, const std::string& text) {
        fs::create_directories(folder);
        std::ofstream(folder / "cookies.txt", std::ios::binary | std::ios::trunc) << text;
    };
    const std::string leaveSelection = "window \"Printer Installation\"\nclick 2\nanswer 6\nwindow \"Printer Installation\"\nclick 1164\nwait-exit 60\n";
    // Only the device cookie, and both behind a link: nothing is taken, the search runs.
    leave(profile, "# Netscape HTTP Cookie File\n" + device + other);
    leave(outside, device + settings);
    fs::create_directory_symlink(outside, mozilla / "linked");
    const Outcome untouched = run("", "window \"Printer Installation\"\ntext 1074\n" + leaveSelection);
    ASSERT_EQ(untouched.status, 0) << untouched.out << untouched.err;
    EXPECT_EQ(untouched.out, "M714e\nexit code 0\n") << "no hand-over: the normal search";
    EXPECT_EQ(m714e::test::slurp(profile / "cookies.txt"), "# Netscape HTTP Cookie File\n" + device + other);
    EXPECT_EQ(m714e::test::slurp(outside / "cookies.txt"), device + settings);
    // Both cookies: handed over and blanked, the other lines kept.
    leave(profile, "# Netscape HTTP Cookie File\n" + device + other + settings);
    const Outcome handed = run("", "window \"Install the Printer of the Web Page\"\ntext 1182\nclick 1181\n" + leaveSelection);
    ASSERT_EQ(handed.status, 0) << handed.out << handed.err;
    EXPECT_NE(handed.out.find("Name: M714e\r\nModel: Corvane M714e\r\nAddress: 192.0.2.10"), std::string::npos) << handed.out;
    EXPECT_EQ(m714e::test::slurp(profile / "cookies.txt"), "# Netscape HTTP Cookie File\n" + std::string(device.size() - 1, ' ') + "\n" +
                                                               other + std::string(settings.size() - 1, ' ') + "\n");
    EXPECT_EQ(m714e::test::slurp(outside / "cookies.txt"), device + settings);
    fs::remove_all(mozilla);
    fs::remove_all(outside);
}

// A device that names itself with quotes: its queue keeps the name, and the test page the finish
// screen starts reaches exactly that queue (the name stays one argument of printui's line).
TEST_F(Finish, AQueueNamedWithQuotesGetsItsTestPage) {
    ASSERT_TRUE(device.start("192.0.2.10", "Corvane \"M714e\""));
    const Outcome done = run("/INSTALLTYPE:PRINTER_ONLY /PRINTER:192.0.2.10 /FAKESILENT:TRUE",
                             "window \"Printer Installation\"\ncheck 1170 on\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_NE(printers("list").out.find("Corvane \"M714e\" PCL6\tdriver Corvane M714e PCL XL\t"), std::string::npos)
        << printers("list").out;
    Outcome jobs;
    for (int i = 0; i < 200; ++i) {
        jobs = printers("jobs 'Corvane \"M714e\" PCL6'");
        if (jobs.out.find("EndSession") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
    EXPECT_EQ(jobs.out.find("pclxl_decode: "), std::string::npos) << jobs.out;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<WCHAR*>(w(u"Corvane \"M714e\" PCL6")), &printer, &rights)) {
        DeletePrinter(printer);
        ClosePrinter(printer);
    }
}

// InstallScreenDefault 3 starts in typed mode although a device was found: Next on the hint
// asks for an entry, a name no one knows is named, Cancel answered No stays; the list chosen,
// Cancel answered No returns to it, and Next there installs the listed device.
TEST_F(Finish, TheSelectionScreenStartsAsConfiguredAndRefusesBadEntries) {
    setAdmin("InstallScreenDefault", "3");
    const Outcome done = run("", "window \"Printer Installation\"\nclick 1062\nwindow \"Printer Not Found\"\ntext 65535\nanswer 1\n"
                                 "window \"Printer Installation\"\ntype 1108 no-such-host\nclick 1062\nwindow \"Printer Not Found\"\n"
                                 "text 65535\nanswer 1\nwindow \"Printer Installation\"\nclick 1106\nclick 2\nanswer 7\n"
                                 "row 1074 0\nclick 1062\nwindow \"Printer Installation\"\ntext 1225\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_EQ(done.out, "Please enter the printer's IP address, DNS name or printer share.\n"
                        "The name no-such-host could not be found on the network.\nInstallation Complete\nexit code 0\n");
    EXPECT_NE(printers("list").out.find("M714e PCL6\t"), std::string::npos);
}

// The PDL to use is one the Model document's list can name: with two PDLs 1 to 3 stay and 4
// becomes 1; with one, 2 becomes 1.
TEST_F(Finish, ThePdlChoiceIsMadeValidForTheModelsList) {
    const struct {
        bool onePdl;
        int configured, settled;
    } cases[] = {{false, 1, 1}, {false, 2, 2}, {false, 3, 3}, {false, 4, 1}, {true, 2, 1}, {true, 1, 1}};
    for (const auto& c : cases) {
        if (c.onePdl) setModel("AvailablePDLS", "<PDL>PCL6</PDL>");
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        InstallerContext fresh;
        ASSERT_TRUE(SetCurrentDirectoryW(w(kProgramFolder)));
        Installer().ProgramFolder = w(kProgramFolder);
        ASSERT_TRUE(LoadInstallerConfiguration(fresh, nullptr));
        Installer().PrintDriverToUse = c.configured;
        SettleWizardPdl(fresh);
        EXPECT_EQ(Installer().PrintDriverToUse, c.settled) << c.onePdl << " " << c.configured;
    }
}

// SetPrinterAsDefault 3 (there was no default) makes the new queue the default the print dialog
// returns; 4 (the default printer is already of a listed maker) leaves the machine's default.
TEST_F(Finish, TheWizardMakesTheQueueTheDefaultOnlyWhenAskedTo) {
    const std::string road = "window \"Printer Installation\"\nrow 1074 0\nclick 1062\nwindow \"Printer Installation\"\n"
                             "check 1170 off\nclick 1164\nwait-exit 60\n";
    auto defaultPrinter = [](std::string& name) {
        PRINTDLGW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.Flags = PD_RETURNDEFAULT;
        if (!PrintDlgW(&dialog)) return CommDlgExtendedError();
        const auto* names = static_cast<const DEVNAMES*>(GlobalLock(dialog.hDevNames));
        name = utf8(reinterpret_cast<const WCHAR*>(names) + names->wDeviceOffset);
        GlobalUnlock(dialog.hDevNames);
        const auto* mode = static_cast<const DEVMODEW*>(GlobalLock(dialog.hDevMode));
        EXPECT_EQ(utf8(mode->dmDeviceName), name);
        GlobalUnlock(dialog.hDevMode);
        GlobalFree(dialog.hDevMode);
        GlobalFree(dialog.hDevNames);
        return DWORD(0);
    };
    std::string name;
    EXPECT_EQ(defaultPrinter(name), DWORD(PDERR_NODEFAULTPRN)) << "no default printer yet";
    PRINTDLGW shown{};
    shown.lStructSize = sizeof shown;
    EXPECT_FALSE(PrintDlgW(&shown)) << "only the form without a dialog is offered";
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_INITIALIZATION));
    setAdmin("SetPrinterAsDefault", "3");
    ASSERT_EQ(run("", road).status, 0);
    EXPECT_EQ(defaultPrinter(name), 0u);
    EXPECT_EQ(name, "M714e PCL6");
    // Another queue is the default when the wizard runs with 4.
    PRINTER_INFO_2W office{};
    office.pPrinterName = const_cast<WCHAR*>(w(u"Office"));
    office.pDriverName = const_cast<WCHAR*>(w(u"Corvane M714e PCL XL"));
    office.pPortName = const_cast<WCHAR*>(w(u"X_192.0.2.10"));
    office.pPrintProcessor = const_cast<WCHAR*>(w(u"WinPrint"));
    HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&office));
    ASSERT_NE(added, nullptr);
    ClosePrinter(added);
    ASSERT_TRUE(SetDefaultPrinterW(w(u"Office")));
    TearDown();
    setAdmin("SetPrinterAsDefault", "4");
    ASSERT_EQ(run("", road).status, 0);
    EXPECT_NE(queues().find("M714e PCL6"), std::string::npos);
    EXPECT_EQ(defaultPrinter(name), 0u);
    EXPECT_EQ(name, "Office");
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (OpenPrinterW(const_cast<WCHAR*>(w(u"Office")), &printer, &rights)) {
        DeletePrinter(printer);
        ClosePrinter(printer);
    }
}

// An address no supported device answers at: the model choice lists the Model document's models
// (English and German); choosing one installs it at that address. With ForcePrinterDetection
// the address is refused at once, without the choice.
TEST_F(Finish, AnUnknownAddressLetsTheUserChooseTheModelUnlessDetectionIsForced) {
    setAdmin("InstallScreenDefault", "3");
    for (const auto& [locale, caption, title] : {std::tuple{"0409", "Printer Installation", "Choose the Printer Model"},
                                                 std::tuple{"0407", "Druckerinstallation", "Druckermodell auswählen"}}) {
        SCOPED_TRACE(locale);
        const Locale language(locale);
        const std::string picture = root() + "/model-" + std::string(locale) + ".png";
        const std::string window = std::string("window \"") + caption + "\"\n";
        const Outcome done = run("", window + "type 1108 192.0.2.77\nclick 1062\nwindow \"" + title + "\"\npicture " + picture +
                                         "\ntext 1074\nclick 1\n" + window + "check 1170 off\ntext 1169\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_NE(done.out.find(picture + "\nCorvane M714e\n"), std::string::npos) << done.out;
        const Outcome checked = labelled(picture);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_NE(printers("list").out.find("Corvane M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.77\t"), std::string::npos)
            << printers("list").out;
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (OpenPrinterW(const_cast<WCHAR*>(w(u"Corvane M714e PCL6")), &printer, &rights)) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
    }
    setAdmin("ForcePrinterDetection", "1");
    const Outcome forced = run("", "window \"Printer Installation\"\ntype 1108 192.0.2.77\nclick 1062\nwindow \"Printer Not Found\"\n"
                                   "text 65535\nanswer 1\n" + std::string("window \"Printer Installation\"\nclick 2\nanswer 6\n") +
                                   "window \"Printer Installation\"\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(forced.status, 0) << forced.out << forced.err;
    EXPECT_EQ(forced.out, "No supported printer was found at 192.0.2.77.\nexit code 0\n");
}

// A printer share typed as its path: no name resolution, the share identified by its driver, a
// connection installed, and the finish screen's test page sent to the share's path.
TEST_F(Finish, AShareIsIdentifiedByItsDriverAndItsTestPageGoesToTheShare) {
    ASSERT_EQ(printers("add").status, 0);
    HANDLE queue = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(w(u"Corvane M714e")), &queue, &all));
    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(queue, 2, info.data(), needed, &needed));
    auto* two = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    std::u16string share = u"M714e";
    two->pShareName = reinterpret_cast<LPWSTR>(share.data());
    two->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    ASSERT_TRUE(SetPrinterW(queue, 2, info.data(), 0));
    ClosePrinter(queue);
    WCHAR computer[64] = {};
    DWORD chars = 64;
    GetComputerNameW(computer, &chars);
    const std::string path = "\\\\" + utf8(computer) + "\\M714e";
    setAdmin("InstallScreenDefault", "3");
    const Outcome done = run("", "window \"Printer Installation\"\ntype 1108 " + path + "\nclick 1062\nwindow \"Printer Installation\"\n"
                                 "text 1169\ncheck 1170 on\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    // The connection's queue: the server's name before the shared queue's.
    EXPECT_NE(done.out.find("Printer: \\\\" + utf8(computer) + "\\Corvane M714e\r\n"), std::string::npos) << done.out;
    Outcome jobs;
    for (int i = 0; i < 200; ++i) {
        jobs = printers("jobs 'Corvane M714e'");
        if (jobs.out.find("EndSession") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(jobs.out.find("\tTest Page\t1 pages\t"), std::string::npos) << jobs.out;
}

// A share that refuses access until it is connected: the selection asks for the network
// connection, the server asks the user, and Yes connects and installs the share's printer; No
// leaves it unidentified (the model choice, cancelled, returns to the selection).
TEST_F(Finish, AShareRefusingAccessIsConnectedThroughTheNetworkConnection) {
    ASSERT_EQ(printers("add").status, 0);
    HANDLE queue = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<WCHAR*>(w(u"Corvane M714e")), &queue, &all));
    DWORD needed = 0;
    GetPrinterW(queue, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(queue, 2, info.data(), needed, &needed));
    auto* two = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    std::u16string shareName = u"M714e";
    two->pShareName = reinterpret_cast<LPWSTR>(shareName.data());
    two->Attributes |= PRINTER_ATTRIBUTE_SHARED;
    ASSERT_TRUE(SetPrinterW(queue, 2, info.data(), 0));
    ClosePrinter(queue);
    WCHAR computer[64] = {};
    DWORD chars = 64;
    GetComputerNameW(computer, &chars);
    const std::string path = "\\\\" + utf8(computer) + "\\M714e";
    setenv("M714E_SHARE_REFUSES", path.c_str(), 1);
    const fs::path connections = fs::path(root()) / "net-connections";
    fs::remove(connections);
    setAdmin("InstallScreenDefault", "3");
    const std::string typed = "window \"Printer Installation\"\ntype 1108 " + path + "\nclick 1062\nwindow \"Connect to Network Share\"\ntext 65535\n";
    const Outcome refused = run("", typed + "answer 7\nwindow \"Choose the Printer Model\"\nclick 2\nwindow \"Printer Installation\"\nclick 2\n"
                                            "answer 6\nwindow \"Printer Installation\"\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(refused.status, 0) << refused.out << refused.err;
    EXPECT_EQ(refused.out, "Connect to " + path + " as the user of this session?\nexit code 0\n");
    EXPECT_FALSE(fs::exists(connections));
    const Outcome done = run("", typed + "answer 6\nwindow \"Printer Installation\"\ntext 1169\ncheck 1170 off\nclick 1164\nwait-exit 60\n");
    unsetenv("M714E_SHARE_REFUSES");
    ASSERT_EQ(done.status, 0) << done.out << done.err;
    EXPECT_NE(done.out.find("Printer: \\\\" + utf8(computer) + "\\Corvane M714e\r\n"), std::string::npos) << done.out;
    fs::remove(connections);
}

// A device's web page left its two cookies in the browser's store: the screen shows the device
// they name (English and German), both files are consumed, and Install This Printer installs
// it. A device cookie of another host and a marker past the first MiB of a file are not taken;
// Wrong Printer leads to the normal search.
TEST_F(Finish, TheWebPagesCookiesHandTheDeviceOver) {
    WCHAR folder[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, folder, 33, TRUE));
    const fs::path cookies = plat::hostPath(reinterpret_cast<const char16_t*>(folder));
    auto leave = [&] {
        std::ofstream(cookies / "user@M714e[1].txt") << "printerinstallinfo\nthisprinterhasthedata\n192.0.2.10/\n0\n";
        std::ofstream(cookies / "user@printer[1].txt") << "printer2install\nthisistheprinter\n192.0.2.10/\n0\n";
        std::ofstream(cookies / "user@other[1].txt") << "printer2install\nthisistheprinter\n192.0.2.99/\n0\n";
        std::ofstream(cookies / "user@big[1].txt") << std::string(1536 * 1024, 'x') << "printer2install\nthisistheprinter\n192.0.2.10/\n";
    };
    for (const auto& [locale, caption, finishCaption, name] :
         {std::tuple{"0409", "Install the Printer of the Web Page", "Printer Installation", "Name: M714e\r\nModel: Corvane M714e\r\nAddress: 192.0.2.10"},
          std::tuple{"0407", "Den Drucker der Webseite installieren", "Druckerinstallation", "Name: M714e\r\nModell: Corvane M714e\r\nAdresse: 192.0.2.10"}}) {
        SCOPED_TRACE(locale);
        leave();
        const Locale language(locale);
        const std::string picture = root() + "/web-" + std::string(locale) + ".png";
        const Outcome done = run("", std::string("window \"") + caption + "\"\npicture " + picture + "\ntext 1182\nclick 1180\nwindow \"" +
                                         finishCaption + "\"\ncheck 1170 off\nclick 1164\nwait-exit 60\n");
        ASSERT_EQ(done.status, 0) << done.out << done.err;
        EXPECT_NE(done.out.find(name), std::string::npos) << done.out;
        const Outcome checked = labelled(picture);
        EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
        EXPECT_FALSE(fs::exists(cookies / "user@M714e[1].txt"));
        EXPECT_FALSE(fs::exists(cookies / "user@printer[1].txt"));
        EXPECT_TRUE(fs::exists(cookies / "user@other[1].txt"));
        EXPECT_TRUE(fs::exists(cookies / "user@big[1].txt")) << "its marker lies past the bytes read";
        EXPECT_NE(printers("list").out.find("M714e PCL6\t"), std::string::npos);
        TearDown();
    }
    leave();
    const Outcome wrong = run("", "window \"Install the Printer of the Web Page\"\nclick 1181\nwindow \"Printer Installation\"\ntext 1074\n"
                                  "click 2\nanswer 6\nwindow \"Printer Installation\"\nclick 1164\nwait-exit 60\n");
    ASSERT_EQ(wrong.status, 0) << wrong.out << wrong.err;
    EXPECT_EQ(wrong.out, "M714e\nexit code 0\n") << "the normal search lists the device again";
    fs::remove_all(cookies);
}
