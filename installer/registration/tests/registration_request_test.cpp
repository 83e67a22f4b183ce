// enrol's registration request read back as the server would read it (Python's urllib.parse
// undoing both escapings), the language of a locale, the address from a queue's parameters,
// the model number and the browser the registry names.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "RegistrationRequest.h"
#include "ResourceLoader.h"
#include "net/simulated_agents.h"
#include "test_python.h"
#include "win/plat.h"

namespace {

constexpr WCHAR kBase[] = WTEXT("http://register.example/cgi-bin/printer.pl?APP=IS&");

std::string utf8(const WString& w) { return plat::toUtf8(reinterpret_cast<const char16_t*>(w.c_str())); }

// The command line's fields and pass-on pairs as the server reads them.
std::string ServerReads(const WString& commandLine) {
    const auto file = plat::hostRoot() / "registration-command-line";
    std::ofstream(file, std::ios::binary) << utf8(commandLine);
    const auto read = m714e::test::capture("/usr/bin/python3 installer/registration/tests/registration_query.py " + file.string());
    EXPECT_EQ(read.status, 0);
    return read.out;
}

TEST(RegistrationRequest, WithoutAQueueEveryValueIsEmptyAndTheDateIsZeros) {
    BrowserLaunch launch;
    BuildRegistrationUrl(launch, RegistrationData{}, kBase);
    EXPECT_EQ(utf8(launch.CommandLine),
              "RegFormLauncher.exe http://register.example/cgi-bin/printer.pl?APP=IS&Model=&Page=Color&PgName=Reg&Language="
              "&PassOn=LANG%3d%26MODL%3d%26SRNU%3d%26OSYS%3d%26DRVN%3d%26PRTP%3d%26MNTH%3d00%26DAYS%3d00%26YEAR%3d0%26");
    EXPECT_EQ(ServerReads(launch.CommandLine),
              "program=RegFormLauncher.exe\naddress=http://register.example/cgi-bin/printer.pl\nAPP=IS\nModel=\nPage=Color\n"
              "PgName=Reg\nLanguage=\nPassOn=LANG=&MODL=&SRNU=&OSYS=&DRVN=&PRTP=&MNTH=00&DAYS=00&YEAR=0&\n"
              "PassOn.LANG=\nPassOn.MODL=\nPassOn.SRNU=\nPassOn.OSYS=\nPassOn.DRVN=\nPassOn.PRTP=\nPassOn.MNTH=00\n"
              "PassOn.DAYS=00\nPassOn.YEAR=0\n");
}

// An ampersand in a value is escaped twice, every other special character once; the server gets
// each value back whole.
TEST(RegistrationRequest, ValuesArriveWholeThroughBothEscapings) {
    RegistrationData data;
    CopyField(data.SerialNumber, WTEXT("A&B C"));
    CopyField(data.OsName, WTEXT("Windows XP"));
    CopyField(data.LanguageCode, WTEXT("DE"));
    CopyField(data.PageLanguage, WTEXT("german"));
    CopyField(data.Device.Manufacturer, WTEXT("7140"));
    CopyField(data.Device.DriverName, WTEXT("Corvane M714e PCL6 #1/2?@=%"));
    CopyField(data.Device.ConnectionType, WTEXT("Ethernet"));
    data.Day = 6, data.Month = 3, data.Year = 2027;
    BrowserLaunch launch;
    BuildRegistrationUrl(launch, data, kBase);
    EXPECT_NE(utf8(launch.CommandLine).find("SRNU%3dA%2526B%20C%26"), std::string::npos) << utf8(launch.CommandLine);
    const std::string read = ServerReads(launch.CommandLine);
    for (const char* line : {"Model=7140\n", "Language=german\n", "PassOn.SRNU=A&B C\n", "PassOn.OSYS=Windows XP\n",
                             "PassOn.LANG=DE\n", "PassOn.MODL=7140\n", "PassOn.DRVN=Corvane M714e PCL6 #1/2?@=%\n",
                             "PassOn.PRTP=Ethernet\n", "PassOn.MNTH=03\n", "PassOn.DAYS=06\n", "PassOn.YEAR=2027\n"})
        EXPECT_NE(read.find(line), std::string::npos) << line << read;
}

TEST(RegistrationRequest, TheBaseAddressNamesTheServerOfTheSetting) {
    EXPECT_EQ(utf8(RegistrationBaseAddress()), "http://register.corvane.example/cgi-bin/printer.pl?APP=IS&");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRegistrationSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const WString host = WTEXT("register.example");
    ASSERT_EQ(RegSetValueExW(key, WTEXT("RegistrationServer"), 0, REG_SZ, reinterpret_cast<const BYTE*>(host.c_str()),
                             DWORD((host.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(utf8(RegistrationBaseAddress()), "http://register.example/cgi-bin/printer.pl?APP=IS&");
}

TEST(RegistrationFacts, TheLocaleGivesTheLanguageCodeAndPage) {
    const struct {
        LCID locale;
        const char* code;
        const char* page;
    } cases[] = {{2067, "EN", "english"}, {1033, "EN", "english"}, {1031, "DE", "german"}, {5127, "DE", "german"},
                 {1046, "PT", "french"},  {20490, "ES", "spanish"}, {1041, "JP", "katakana"}, {2077, "SE", "swedish"},
                 {0, "EN", "english"}};
    for (const auto& c : cases) {
        WString code, page;
        LanguageOfLocale(c.locale, code, page);
        EXPECT_EQ(utf8(code), c.code) << c.locale;
        EXPECT_EQ(utf8(page), c.page) << c.locale;
    }
}

TEST(RegistrationFacts, AQueuesParametersAndModelTextGiveTheAddressAndModelNumber) {
    const struct {
        const char* parameters;
        const char* address;
        const char* kind;
    } queues[] = {{"IP=192.0.2.10", "192.0.2.10", "Ethernet"}, {"", "", ""}, {"QUEUE=lp", "", ""}};
    for (const auto& q : queues) {
        RegistrationData data;
        CopyFieldA(data.Device.Parameters, q.parameters);
        ParseQueueParameters(data);
        EXPECT_EQ(utf8(data.Device.IPAddress), q.address) << q.parameters;
        EXPECT_EQ(utf8(data.Device.ConnectionType), q.kind) << q.parameters;
    }
    const struct {
        const char* model;
        const char* number;
    } models[] = {{"Corvane M714e 7140", "7140"}, {"Corvane 7153", "7153"}, {"7141 7140", "7140"}, {"no number", ""}, {"", ""}};
    for (const auto& m : models) {
        RegistrationData data;
        CopyFieldA(data.Device.Manufacturer, m.model);
        ReduceToModelNumber(data);
        EXPECT_EQ(utf8(data.Device.Manufacturer), m.number) << m.model;
    }
}

TEST(RegistrationBrowser, TheRegistryNamesTheBrowserProgram) {
    BrowserLaunch launch;
    EXPECT_FALSE(GetDefaultBrowserCommand(launch)) << "no command registered";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, WTEXT("http\\Shell\\Open\\Command"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    const WString command = WTEXT("\"C:\\Program Files\\Browse\\browse.exe\" -nohome \"%1\"");
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                             DWORD((command.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(GetDefaultBrowserCommand(launch));
    EXPECT_EQ(utf8(launch.BrowserPath), "C:\\PROGRAM FILES\\BROWSE\\BROWSE.EXE");
}

}  // namespace

namespace {

// A TCP listener on 127.0.0.1 registered as the registration server's web port.
TEST(RegistrationServer, ReachableOnlyWhenItsServerTakesTheConnection) {
    ASSERT_TRUE(TextResourceLoader::Initialize(CXString(WTEXT("uitext01.dll")), true));
    EXPECT_FALSE(CheckRegistrationServer(kBase)) << "nothing serves the host";
    const auto server = m714e::test::capture("/usr/bin/python3 installer/registration/tests/registration_server.py start " +
                                             plat::hostRoot().string());
    ASSERT_EQ(server.status, 0) << server.out;
    const uint16_t port = uint16_t(std::stoi(server.out));
    ASSERT_TRUE(plat::net::registerSimulatedName("register.example", "192.0.2.40"));
    ASSERT_TRUE(plat::net::registerSimulatedService("192.0.2.40", 80, port));
    EXPECT_TRUE(CheckRegistrationServer(kBase));
    m714e::test::capture("/usr/bin/python3 installer/registration/tests/registration_server.py stop " + plat::hostRoot().string());
    EXPECT_FALSE(CheckRegistrationServer(kBase)) << "the server has stopped";
}

}  // namespace

namespace {

// The browser the registry names is started with the command line: a recorder program plays it.
TEST(RegistrationBrowser, TheBrowserStartsWithTheRequest) {
    const auto folder = plat::hostPath(WTEXT("C:\\Browser"));
    std::filesystem::create_directories(folder);
    const auto recorded = plat::hostRoot() / "browser-command-line";
    {
        std::ofstream recorder(folder / "browse.exe");
        recorder << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << recorded.string() << "'\n";
    }
    std::filesystem::permissions(folder / "browse.exe", std::filesystem::perms::owner_all);
    BrowserLaunch launch;
    CopyField(launch.BrowserPath, 512, WTEXT("C:\\Browser\\browse.exe"));
    BuildRegistrationUrl(launch, RegistrationData{}, kBase);
    ASSERT_TRUE(RunBrowser(launch));
    std::string line;
    for (int i = 0; i < 5000 && line.empty(); ++i) {
        std::ifstream in(recorded);
        std::getline(in, line);
        if (line.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(line, utf8(launch.CommandLine.substr(launch.CommandLine.find(WCHAR(' ')) + 1)));
    BrowserLaunch none;
    EXPECT_FALSE(RunBrowser(none)) << "no browser named";
}

}  // namespace
