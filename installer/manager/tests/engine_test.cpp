// The printer install engine's parts on the shipped medium with its documents changed where a
// case needs it: the driver list from Model fragments, the file groups (the medium, the download
// root, the web through a loopback server standing in for the device's web server, with the
// package's digest checked), the failure texts on the finish screen, the PDL choice, the
// Trayward switch, the shortcuts and the port check.
#include <gtest/gtest.h>

#include <new>

#include <windows.h>
#include <winspool.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "DriverListBuilder.h"
#include "FileGroups.h"
#include "InstallerContext.h"
#include "MISCText.h"
#include "PortChecker.h"
#include "PrinterInstallEngine.h"
#include "ResourceLoader.h"
#include "net/simulated_agents.h"
#include "test_command.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

// A fresh finish record in the place the engine's slot points at.
void renew(CFinish& finish) {
    finish.~CFinish();
    new (&finish) CFinish();
}

namespace fs = std::filesystem;
using m714e::test::Outcome;
using m714e::test::runCommand;
using m714e::test::slurp;

const fs::path kBin = fs::read_symlink("/proc/self/exe").parent_path();
const char16_t kProgramFolder[] = u"C:\\Media\\M714e\\installer64\\";

std::string quoted(const std::string& s) { return "'" + s + "'"; }
std::string utf8(const WCHAR* w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w)); }
std::u16string wide(const std::string& s) { return plat::fromUtf8(s); }
const WCHAR* w(const std::u16string& s) { return reinterpret_cast<const WCHAR*>(s.c_str()); }
fs::path host(const std::u16string& p) { return plat::hostPath(p); }

struct Setting {
    Setting(const char* name, const char* value) : name(name) { setenv(name, value, 1); }
    ~Setting() { unsetenv(name); }
    const char* name;
};

// A document of the medium with one element's text replaced, or an element added before the
// document's end tag when it has none.
void setElement(const char* document, const std::string& name, const std::string& value) {
    const fs::path file = host(kProgramFolder) / document;
    std::string text = slurp(file);
    const std::regex element("<" + name + ">[\\s\\S]*?</" + name + ">");
    const std::string replacement = "<" + name + ">" + value + "</" + name + ">";
    if (std::regex_search(text, element)) text = std::regex_replace(text, element, replacement);
    else text.insert(text.rfind("</"), replacement + "\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    ASSERT_EQ(runCommand("xmllint --noout " + quoted(file.string())).status, 0) << document;
}

std::string sha256(const fs::path& file) {
    const Outcome r = runCommand("sha256sum " + quoted(file.string()));
    return r.out.substr(0, 64);
}

// The loopback web server standing in for the device's, registered under 192.0.2.10 port 80.
class WebServer {
public:
    explicit WebServer(const fs::path& folder) {
        for (int attempt = 0; attempt < 20 && pid_ <= 0; ++attempt) {
            port_ = uint16_t(20000 + (getpid() * 7 + attempt * 131) % 30000);
            pid_ = fork();
            if (pid_ == 0) {
                execl("/usr/bin/timeout", "timeout", "60", "/usr/bin/python3", "-m", "http.server", "--bind", "127.0.0.1",
                      "--directory", folder.c_str(), std::to_string(port_).c_str(), (char*)nullptr);
                _exit(127);
            }
            for (int i = 0; i < 100; ++i) {
                if (runCommand("python3 -c \"import socket; socket.create_connection(('127.0.0.1', " + std::to_string(port_) +
                               "), 1)\" 2>/dev/null")
                        .status == 0)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        plat::net::registerSimulatedAgent("192.0.2.10", port_);
        plat::net::registerSimulatedService("192.0.2.10", 80, port_);
    }
    ~WebServer() {
        plat::net::unregisterSimulatedAgent("192.0.2.10");
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

class Engine : public ::testing::Test {
protected:
    void SetUp() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
        const Outcome made = runCommand("scripts/make-install-media " + quoted(std::getenv("M714E_HOST_ROOT")) + " --build " +
                                        quoted(M714E_BUILD_DIR));
        ASSERT_EQ(made.status, 0) << made.err;
        const Outcome staged = runCommand(quoted((kBin / "m714e-install").string()) + " rundll32");
        ASSERT_EQ(staged.status, 0) << staged.err;
        ASSERT_TRUE(SetCurrentDirectoryW(w(kProgramFolder)));
    }
    void TearDown() override {
        ResetInstallerSettings();
        TextResourceLoader::m_apResourceLoader.reset();
    }
    void load() {
        ResetInstallerSettings();
        Installer().ProgramFolder = w(kProgramFolder);
        ASSERT_TRUE(LoadInstallerConfiguration(record, nullptr));
    }
    // A network record for 192.0.2.10 of the M714e, selected, in the found list.
    void choose(const char* queue = "Corvane M714e") {
        CommunicationsLibrary::Printer p;
        CopyFieldA(p.IPAddress, "192.0.2.10");
        CopyFieldA(p.Port, "192.0.2.10");
        CopyFieldA(p.ConnectionType, "IP");
        CopyFieldA(p.Model, "Corvane M714e");
        CopyFieldA(p.SysObjectID, "1.3.6.1.4.1.32473.1.714");
        CopyFieldA(p.Name, queue);
        p.Reserved4 = 1;
        list.AddItem(&p);
        selected = list.GetItem(list.GetSize() - 1);
    }
    void install(int mode = kInstallFull) {
        PrinterInstallEngine engine(&list, record.AdminRoot.get(), record.ModelRoot.get(), record.FilesRoot.get(),
                                    record.CoreRoot.get(), record.Options.get(), &selected, &finishSlot);
        PerformPrinterInstall(&engine, mode);
    }
    std::string queues() { return runCommand(quoted((kBin / "m714e-printers").string()) + " list").out; }

    InstallerContext record;
    CPrinterList list;
    CommunicationsLibrary::Printer* selected = nullptr;
    CFinish finish;
    CFinish* finishSlot = &finish;
};

// --- the driver list ---

TEST_F(Engine, TheDriverListFollowsTheModelDocument) {
    load();
    struct Case {
        const char* name;
        std::string models;  // the PrinterToInstall elements
        const char* pdl;
        // per record: model | second model | SysObjectID | driver | hardware id | spare A | OS keys with folders
        std::vector<std::string> expected;
    };
    const std::string ps = "<Driver><DriverType>PostScript</DriverType><Name>D PS</Name><PostScript>1</PostScript>"
                           "<TargetEnv><OS>WIN2K</OS><inf>a.inf</inf></TargetEnv></Driver>";
    const Case cases[] = {
        {"two ids, two passes",
         ("<PrinterToInstall><DisplayString>Shown</DisplayString><Printer>P</Printer><XPrinter>X</XPrinter>"
          "<SysObjectID>1.1</SysObjectID><SysObjectID>1.2</SysObjectID>" + ps + "</PrinterToInstall>"),
         "PostScript",
         {"Shown|P|1.1|D PS||0|WIN2K=32", "Shown|P|1.2|D PS||0|WIN2K=32", "Shown|X|1.1|D PS||0|WIN2K=32",
          "Shown|X|1.2|D PS||0|WIN2K=32"}},
        {"type in another case, no display string",
         ("<PrinterToInstall><Printer>P</Printer><SysObjectID>1.1</SysObjectID>" + ps + "</PrinterToInstall>"),
         "postscript", {"P||1.1|D PS||0|WIN2K=32", "||1.1|D PS||0|WIN2K=32"}},
        {"no SysObjectID contributes nothing",
         ("<PrinterToInstall><Printer>P</Printer>" + ps + "</PrinterToInstall>"), "PostScript", {}},
        {"USB ids carry over, a model without a product id gets none",
         ("<PrinterToInstall><Printer>A</Printer><USB_Vendor>f714</USB_Vendor><USB_ProductID>0001</USB_ProductID>"
          "<SysObjectID>1.1</SysObjectID>" + ps + "</PrinterToInstall>"
          "<PrinterToInstall><Printer>B</Printer><USB_ProductID>0002</USB_ProductID><SysObjectID>1.2</SysObjectID>" + ps +
          "</PrinterToInstall><PrinterToInstall><Printer>C</Printer><SysObjectID>1.3</SysObjectID>" + ps +
          "</PrinterToInstall>"),
         "PostScript",
         {"A||1.1|D PS|Vid_f714&Pid_0001|0|WIN2K=32", "B||1.2|D PS|Vid_f714&Pid_0002|0|WIN2K=32", "C||1.3|D PS||0|WIN2K=32",
          "||1.1|D PS|Vid_f714&Pid_0001|0|WIN2K=32", "||1.2|D PS|Vid_f714&Pid_0002|0|WIN2K=32", "||1.3|D PS||0|WIN2K=32"}},
        {"environments: VISTA has no folder, a repeated OS keeps the first, PostScript 0 and none",
         "<PrinterToInstall><Printer>P</Printer><SysObjectID>1.1</SysObjectID>"
         "<Driver><DriverType>PCL6</DriverType><Name>D1</Name><PostScript>0</PostScript>"
         "<TargetEnv><OS>VISTA</OS><inf>v.inf</inf></TargetEnv><TargetEnv><OS>winxp64</OS><inf>x.inf</inf></TargetEnv>"
         "<TargetEnv><OS>winxp64</OS><inf>y.inf</inf></TargetEnv></Driver>"
         "<Driver><DriverType>PCL6</DriverType><Name>D2</Name></Driver></PrinterToInstall>",
         "PCL6", {"P||1.1|D1||1|VISTA=,winxp64=64", "P||1.1|D2||-1|", "||1.1|D1||1|VISTA=,winxp64=64", "||1.1|D2||-1|"}},
    };
    for (const Case& c : cases) {
        const std::string text = "<InstallerModel>" + c.models + "</InstallerModel>";
        std::ofstream(host(kProgramFolder) / "fragment.xml", std::ios::binary | std::ios::trunc) << text;
        MicrosoftXmlParser parser(CXString(WTEXT("fragment")), false);
        ASSERT_TRUE(parser.parse(CXString(WTEXT("fragment.xml")))) << c.name;
        std::unique_ptr<XmlDomNode> root = parser.getDocument()->getDocumentElement()->getAsDomNode();
        CDriverList drivers;
        BuildDriverListFromModelXml(root.get(), WTEXT("32"), WTEXT("64"), &drivers, w(wide(c.pdl)));
        std::vector<std::string> got;
        for (int i = 0; i < drivers.GetSize(); ++i) {
            const DriverInfo& d = *drivers.GetItem(i);
            std::string envs;
            for (int e = 0; e < d.Environments.GetSize(); ++e) {
                const EnvironmentForInstall& env = *d.Environments.GetItem(e);
                envs += (e ? "," : "") + utf8(env.OsKey) + "=" + utf8(env.DriverFolder);
            }
            got.push_back(utf8(d.ModelName) + "|" + utf8(d.SecondModelName) + "|" + utf8(d.SysObjectID) + "|" +
                          utf8(d.DriverName) + "|" + utf8(d.SpareTextC) + "|" + std::to_string(d.SpareNumberA) + "|" + envs);
            EXPECT_EQ(d.DeviceNotSelectedTimeout, -1);
            EXPECT_EQ(d.Installed, 0);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

// --- file groups ---

TEST_F(Engine, AGroupIsReadWithItsPlacesAndTheTemporaryFolder) {
    load();
    setElement("ZantoInstallerFiles.xml", "GroupA",
               "<FileGroupPath_CD>Drivers\\Win2K</FileGroupPath_CD><FileGroupPath_TP>\\Zanto\\A</FileGroupPath_TP>");
    setElement("ZantoInstallerFiles.xml", "WebOnly", "<FileGroupPath_WB>http://192.0.2.10/x.exe</FileGroupPath_WB>");
    setElement("ZantoInstallerFiles.xml", "Climbs", "<FileGroupPath_CD>Drivers</FileGroupPath_CD>"
                                                    "<FileGroupPath_TP>\\..\\..\\Windows</FileGroupPath_TP>");
    load();
    Installer().RootFolder = WTEXT("D:\\Setup");
    FileGroupRecord g{};
    EXPECT_EQ(LookUpFileGroup(WTEXT("GroupA"), g, nullptr, record.FilesRoot.get(), record.Options.get()), 1);
    EXPECT_EQ(utf8(g.CdPath), "D:\\Setup\\Drivers\\Win2K");
    {
        WCHAR tmp[MAX_PATH] = {}, temp[MAX_PATH] = {};
        GetEnvironmentVariableW(WTEXT("TMP"), tmp, MAX_PATH);
        GetEnvironmentVariableW(WTEXT("TEMP"), temp, MAX_PATH);
        SetEnvironmentVariableW(WTEXT("TMP"), WTEXT("x"));
        SetEnvironmentVariableW(WTEXT("TEMP"), nullptr);
        EXPECT_EQ(LookUpFileGroup(WTEXT("GroupA"), g, nullptr, record.FilesRoot.get(), record.Options.get()), 1);
        EXPECT_EQ(utf8(g.TempPath), "C:\\Windows\\TEMP\\Zanto\\A");
        SetEnvironmentVariableW(WTEXT("TMP"), tmp[0] ? tmp : nullptr);
        SetEnvironmentVariableW(WTEXT("TEMP"), temp[0] ? temp : nullptr);
    }
    EXPECT_EQ(LookUpFileGroup(WTEXT("WebOnly"), g, nullptr, record.FilesRoot.get(), record.Options.get()), 1);
    EXPECT_EQ(utf8(g.CdPath), "D:\\Setup\\Thisismylongbogusfoldernamethatshouldneverexist\\");
    EXPECT_EQ(LookUpFileGroup(WTEXT("Absent"), g, nullptr, record.FilesRoot.get(), record.Options.get()), 0);
    // A temporary text that climbs out of the temporary folder leaves no target: nothing is deleted.
    const fs::path windowsFile = host(u"C:\\Windows\\keep.txt");
    std::ofstream(windowsFile) << "kept";
    EXPECT_EQ(LookUpFileGroup(WTEXT("Climbs"), g, nullptr, record.FilesRoot.get(), record.Options.get()), 1);
    EXPECT_EQ(utf8(g.TempPath), "");
    FileGroupFetchRecord fetch;
    const LONG folder = 1, run = 0;
    EXPECT_EQ(FetchFileGroup(fetch, WTEXT("CD/"), g.CdPath, g.HdPath, g.WebPath, g.TempPath, g.WebRoot, &folder, &run,
                             g.ResolvedPath),
              0);
    EXPECT_TRUE(fs::exists(windowsFile));
}

TEST_F(Engine, TheMediaCopyTakesTopLevelFilesAndTheOrderDecidesThePlaces) {
    load();
    const fs::path media = host(u"C:\\Media\\M714e\\Group");
    fs::create_directories(media / "sub");
    std::ofstream(media / "a.txt") << "a";
    std::ofstream(media / "sub" / "b.txt") << "b";
    FileGroupFetchRecord fetch;
    const LONG folder = 1, run = 0;
    WCHAR hd[2000] = WTEXT("x/pkg.exe"), resolved[2000] = {};
    EXPECT_EQ(FetchFileGroup(fetch, WTEXT(""), WTEXT("C:\\Media\\M714e\\Group"), hd, WTEXT(""), WTEXT("C:\\Windows\\TEMP\\G"),
                             WTEXT("abc"), &folder, &run, resolved),
              kLocationCd);
    EXPECT_EQ(utf8(resolved), "C:\\Windows\\TEMP\\G");
    EXPECT_EQ(slurp(host(u"C:\\Windows\\TEMP\\G\\a.txt")), "a");
    EXPECT_FALSE(fs::exists(host(u"C:\\Windows\\TEMP\\G\\sub")));
    // "WB/" never looks at the medium; a root of 3 characters touches no network.
    EXPECT_EQ(FetchFileGroup(fetch, WTEXT("WB/"), WTEXT("C:\\Media\\M714e\\Group"), hd, WTEXT(""), WTEXT("C:\\Windows\\TEMP\\G"),
                             WTEXT("abc"), &folder, &run, resolved),
              kLocationNone);
    EXPECT_FALSE(DownloadFromRoot(fetch, hd, WTEXT("abc")));
    EXPECT_EQ(utf8(hd), "x/pkg.exe") << "the address was not even formed";
}

TEST_F(Engine, ADownloadsNameComesAfterTheLastSlashAndEquals) {
    const struct {
        const char* address;
        const char* name;  // empty: none
    } cases[] = {{"http://192.0.2.10/download?name=pkg.exe", "pkg.exe"},
                 {"http://192.0.2.10/drivers/m714e.exe", "m714e.exe"},
                 {"http://192.0.2.10/", ""},
                 {"nohost", ""},
                 {"a/b=", ""}};
    for (const auto& c : cases) {
        WCHAR name[260];
        EXPECT_EQ(DownloadFileName(w(wide(c.address)), name, 260), c.name[0] != 0) << c.address;
        if (c.name[0]) {
            EXPECT_EQ(utf8(name), c.name) << c.address;
        }
    }
}

// The driver package a download brings, served by the device's web server stand-in: with the
// right digest it is stored as pkg.exe, run, and the queue installed from what it unpacked; one
// byte changed and it is deleted, nothing runs, and the finish text says it was not verified.
TEST_F(Engine, TheWebRoadRunsOnlyAVerifiedPackage) {
    const fs::path served = host(u"C:\\served");
    fs::create_directories(served);
    fs::copy_file(kBin / "m714e-driver-package", served / "download");
    const std::string digest = sha256(served / "download");
    const std::string group = "<FileGroupPath_WB>http://192.0.2.10/download?name=pkg.exe</FileGroupPath_WB>"
                              "<FileGroupPath_TP>\\ZantoDrivers\\Web</FileGroupPath_TP><FileGroupSHA256>" +
                              digest + "</FileGroupSHA256>";
    setElement("ZantoInstallerFiles.xml", "WINXP64_PCL6", group);
    WebServer web(served);
    load();
    choose();
    install();
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    EXPECT_NE(queues().find("Corvane M714e PCL6\tdriver Corvane M714e PCL XL\tport X_192.0.2.10"), std::string::npos);

    // The same bytes but one: nothing runs and nothing stays.
    std::string bytes = slurp(served / "download");
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    std::ofstream(served / "download", std::ios::binary | std::ios::trunc) << bytes;
    list.RemoveAll();
    renew(finish);
    choose("Second");
    install();
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_EQ(utf8(finish.Message.c_str()), "The downloaded file could not be verified.");
    WCHAR temp[MAX_PATH] = {};
    ASSERT_GT(GetEnvironmentVariableW(WTEXT("TMP"), temp, MAX_PATH), 1u);
    const fs::path target = host(reinterpret_cast<const char16_t*>(temp)) / "ZantoDrivers";
    EXPECT_FALSE(fs::exists(target / "pkg.exe"));
    EXPECT_FALSE(fs::exists(target / "m714e.inf")) << "the package never ran";
    EXPECT_EQ(queues().find("Second"), std::string::npos);
    // A group on the web road without a digest is refused the same way.
    setElement("ZantoInstallerFiles.xml", "WINXP64_PCL6",
               "<FileGroupPath_WB>http://192.0.2.10/download?name=pkg.exe</FileGroupPath_WB>"
               "<FileGroupPath_TP>\\ZantoDrivers\\Web</FileGroupPath_TP>");
    load();
    renew(finish);
    install();
    EXPECT_EQ(utf8(finish.Message.c_str()), "The downloaded file could not be verified.");
}

TEST_F(Engine, ADownloadThatIsNoProgramFailsAfterBothProtocols) {
    const fs::path served = host(u"C:\\served");
    fs::create_directories(served);
    std::ofstream(served / "notes.txt") << "just text";
    WebServer web(served);
    load();
    FileGroupFetchRecord fetch;
    MiscText::Copy(fetch.Path, 2000, WTEXT("C:\\Windows\\TEMP\\T\\"));
    fetch.IsFolder = 1;
    EXPECT_FALSE(DownloadToTarget(fetch, WTEXT("http://192.0.2.10/notes.txt")));
    EXPECT_EQ(utf8(fetch.Path), "C:\\Windows\\TEMP\\T\\");
}

// --- the engine's choices and failures ---

TEST_F(Engine, EachFailureIsATextOnTheFinishScreenAndNoClosingWork) {
    struct Case {
        const char* name;
        const char* document;
        const char* element;
        const char* value;
        const char* text;  // the start of the finish text
    };
    const Case cases[] = {
        {"no PDL list", "ZantoInstallerModel.xml", "AvailablePDLS", "", "The installer's model description names no page"},
        {"group not fetched", "ZantoInstallerFiles.xml", "WINXP64_PCL6",
         "<FileGroupPath_CD>Drivers\\Nowhere</FileGroupPath_CD><FileGroupPath_TP>\\Z\\P</FileGroupPath_TP>",
         "The files of WINXP64_PCL6 could not be found"},
        {"no driver matches", "ZantoInstallerModel.xml", "SysObjectID", "9.9.9", "The printer driver could not be installed (Win 2K/XP/03)"},
    };
    for (const Case& c : cases) {
        SetUp();
        setElement(c.document, c.element, c.value);
        if (std::string(c.name) == "no driver matches") {
            setElement("ZantoInstallerModel.xml", "Printer", "Other");
            setElement("ZantoInstallerModel.xml", "DisplayString", "Other");
        }
        setElement("ZantoInstallerModel.xml", "GenericShortcut",
                   "<CreateShortcut><Name>Corvane\\Guide</Name><Link>http://192.0.2.10/</Link><Program>0</Program></CreateShortcut>");
        load();
        list.RemoveAll();
        renew(finish);
        choose();
        install();
        EXPECT_EQ(finish.Succeeded, 0) << c.name;
        EXPECT_EQ(utf8(finish.Message.c_str()).rfind(c.text, 0), 0u) << c.name << ": " << utf8(finish.Message.c_str());
        EXPECT_TRUE(finish.Entries.empty()) << c.name;
        EXPECT_FALSE(fs::exists(host(u"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Corvane\\Guide.url"))) << c.name;
    }
}

TEST_F(Engine, MaskZeroChoosesTheFirstPdlTheFilesDocumentHas) {
    setElement("ZantoInstallerAdmin.xml", "PrintDriverToUse", "0");
    {
        // Only the PCL6 driver's group: the first PDL, PostScript, has none.
        const fs::path files = host(kProgramFolder) / "ZantoInstallerFiles.xml";
        std::string text = slurp(files);
        text = std::regex_replace(text, std::regex("<WINXP64_PostScript>[\\s\\S]*?</WINXP64_PostScript>"), "");
        std::ofstream(files, std::ios::binary | std::ios::trunc) << text;
    }
    load();
    choose();
    install();
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    EXPECT_EQ(Installer().PrintDriverToUse, 2);
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "Corvane M714e PCL6");
}

// On 32-bit Windows, with only the group of "WIN2K_PCL6", the choice is PCL6 too, and the
// driver goes into the 32-bit environment's folder.
TEST_F(Engine, MaskZeroOn32BitWindowsChoosesTheWin2kGroup) {
    const Setting x86("M714E_WINVER", "6.0 x86");
    setElement("ZantoInstallerAdmin.xml", "PrintDriverToUse", "0");
    const fs::path files = host(kProgramFolder) / "ZantoInstallerFiles.xml";
    std::string text = slurp(files);
    text = std::regex_replace(text, std::regex("WINXP64_PCL6"), "WIN2K_PCL6");
    text = std::regex_replace(text, std::regex("<WINXP64_PostScript>[\\s\\S]*?</WINXP64_PostScript>"), "");
    std::ofstream(files, std::ios::binary | std::ios::trunc) << text;
    load();
    ASSERT_EQ(Installer().OsFlag, 0);
    choose();
    install();
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    EXPECT_EQ(Installer().PrintDriverToUse, 2);
    ASSERT_EQ(finish.Entries.size(), 1u);
    EXPECT_EQ(utf8(finish.Entries[0].Name.c_str()), "Corvane M714e PCL6");
    EXPECT_TRUE(fs::exists(host(u"C:\\Windows\\System32\\spool\\drivers\\W32X86\\3\\drvrender.dll")));
    EXPECT_FALSE(fs::exists(host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll")));
}

TEST_F(Engine, TheDriverOnlyModeInstallsTheDriverOfTheRecordsPdlAndNoQueue) {
    load();
    choose();
    CopyFieldA(selected->Manufacturer, "PCL6");  // the PDL text field the unattended road sets
    install(kInstallDriverOnly);
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    EXPECT_TRUE(finish.Entries.empty());
    EXPECT_EQ(utf8(selected->Manufacturer), "") << "the PDL text is cleared";
    EXPECT_EQ(queues(), "");
    EXPECT_TRUE(fs::exists(host(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\drvrender.dll")));
}

TEST_F(Engine, TheTraywardSwitchIsWrittenUnderBothKeys) {
    setElement("ZantoInstallerAdmin.xml", "DisableTrayward", "1");
    load();
    choose();
    install();
    ASSERT_EQ(finish.Succeeded, 1) << utf8(finish.Message.c_str());
    const struct {
        HKEY root;
        const char16_t* path;
    } keys[] = {{HKEY_CURRENT_USER, u"Software\\Zanto\\Trayward"},
                {HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Print\\Printers\\Corvane M714e PCL6\\Trayward"}};
    for (const auto& k : keys) {
        DWORD value = 7, bytes = 4, type = 0;
        ASSERT_EQ(RegGetValueW(k.root, w(k.path), WTEXT("Enable Help"), RRF_RT_ANY, &type, &value, &bytes), ERROR_SUCCESS)
            << plat::toUtf8(k.path);
        EXPECT_EQ(type, DWORD(REG_BINARY));
        EXPECT_EQ(value, 0u);
    }
}

TEST_F(Engine, AQueueTheSpoolerRefusesAndASharePortThatCannotBeMadeAreReported) {
    load();
    choose("Bad\\Name");
    install();
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_EQ(utf8(finish.Message.c_str()).rfind("The printer could not be added (Win 2K/XP/03).", 0), 0u)
        << utf8(finish.Message.c_str());
    // A share that cannot be reached and whose local port a standard user may not add.
    list.RemoveAll();
    renew(finish);
    CommunicationsLibrary::Printer p;
    CopyFieldA(p.ConnectionType, "CSV");
    CopyFieldA(p.Port, "\\\\ELSEWHERE\\M714e");
    CopyFieldA(p.Name, "Shared");
    p.Reserved4 = 1;
    list.AddItem(&p);
    selected = list.GetItem(0);
    {
        const Setting user("M714E_ADMIN", "0");
        install();
    }
    EXPECT_EQ(finish.Succeeded, 0);
    EXPECT_EQ(utf8(finish.Message.c_str()).rfind("The port of the shared printer could not be made.", 0), 0u)
        << utf8(finish.Message.c_str());
    EXPECT_TRUE(finish.Entries.empty());
}

// --- the port check ---

TEST_F(Engine, ThePortCheckAddsAMissingLocalPortOnlyFromWindows2000On) {
    BYTE block[kPortBlockBytes];
    const std::u16string forty(40, u'P');
    BuildPortBlock(w(forty), block);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block)), forty);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 312)), forty.substr(0, 32));
    EXPECT_EQ(block[128], 1);
    EXPECT_EQ(block[136] | block[137] << 8, 964);
    load();
    PortChecker checker;
    Installer().OsKind = 1;
    EXPECT_EQ(EnsurePortExists(checker, WTEXT("\\\\SERVER\\Missing")), 1) << "NT 4.0 reports it present";
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> ports(needed ? needed : 1);
    EnumPortsW(nullptr, 1, ports.data(), needed, &needed, &count);
    for (DWORD i = 0; i < count; ++i)
        EXPECT_NE(utf8(reinterpret_cast<const PORT_INFO_1W*>(ports.data())[i].pName), "\\\\SERVER\\Missing");
}

}  // namespace
