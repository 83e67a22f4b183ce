// bookport as its callers load it: exports by name and ordinal, handle checks, the cipher,
// and the start-up log configured by the INI file beside the library.
#include "bookport.h"
#include "sim_device.h"
#include "test_command.h"

#include "win/plat.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// '#' matches a digit, '*' any run of characters.
bool matches(const char* p, const char* s) {
    if (!*p) return !*s;
    if (*p == '*') return matches(p + 1, s) || (*s && matches(p, s + 1));
    if (!*s) return false;
    if (*p == '#') return *s >= '0' && *s <= '9' && matches(p + 1, s + 1);
    return *p == *s && matches(p + 1, s + 1);
}

// A private copy of the library under its own name, so each case gets a fresh library state.
class Module : public ::testing::Test {
protected:
    void load(const std::string& base, const std::string& ini = {}) {
        const fs::path dir = plat::hostPath(u"C:\\Program Files\\Corvane");
        fs::create_directories(dir);
        fs::copy_file(m714e::test::binDir() / "bookport.so", dir / (base + ".so"), fs::copy_options::overwrite_existing);
        if (!ini.empty()) std::ofstream(dir / (base + ".INI")) << ini;
        logPath = dir / (base + ".Log");
        const std::u16string path = u"C:\\Program Files\\Corvane\\" + std::u16string(base.begin(), base.end()) + u".dll";
        module = LoadLibraryW(reinterpret_cast<LPCWSTR>(path.c_str()));
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
        plat::setClock(nullptr);
    }
    template <class F> F bind(const char* name) {
        auto f = reinterpret_cast<F>(GetProcAddress(module, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }
    std::string log() {
        std::ifstream f(logPath, std::ios::binary);
        return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    }
    HMODULE module = nullptr;
    fs::path logPath;
};

TEST_F(Module, OrdinalsFollowTheAlphabeticalOrderOfAllNames) {
    load("bookport");
    std::vector<std::string> names;
    for (const char* cat : {"MyFax", "MyFaxGroup", "Fax", "FaxGroup", "EMail", "EMailGroup", "ServerAddress",
                            "EMailSubject", "EMailBody"})
        for (const char* verb : {"Add", "GetAt", "GetCount", "SetLimit"})
            names.push_back(std::string("ABIFData_") + verb + "_" + cat);
    for (const char* n : {"ABIFData_Create", "ABIFData_Delete", "Abif_Initialize", "Abif_SetHelpFileName", "Abif_Encode",
                          "Abif_Decode", "AbifDevice_GetStatus", "AbifDevice_CertificationPassword",
                          "AbifDevice_ReadData", "AbifDevice_UpdateData", "Abif_PabBackup", "Abif_PabRestore", "AbifGADFile_Read",
                          "AbifGADFile_Write", "AbifGADFile_Add", "AbifGADFile_Update", "AbifGADFile_Lock",
                          "AbifGADFile_Unlock", "Abif_Export", "Abif_Import"})
        names.push_back(n);
    const size_t built = names.size();
    ASSERT_EQ(names.size(), 56u);
    std::vector<std::string> builtNames(names.begin(), names.begin() + ptrdiff_t(built));
    std::sort(names.begin(), names.end());
    for (size_t i = 0; i < names.size(); ++i) {
        FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(i + 1));
        FARPROC byName = GetProcAddress(module, names[i].c_str());
        EXPECT_EQ(byOrdinal, byName) << i + 1 << " " << names[i];
        const bool isBuilt = std::find(builtNames.begin(), builtNames.end(), names[i]) != builtNames.end();
        EXPECT_EQ(byName != nullptr, isBuilt) << names[i];
    }
    EXPECT_EQ(names.front(), "ABIFData_Add_EMail");
    // The dynamic symbol table, as nm reads it, holds the built names and the entry point.
    const auto nm = m714e::test::runCommand("nm -D --defined-only " + (m714e::test::binDir() / "bookport.so").string());
    ASSERT_EQ(nm.status, 0) << nm.err;
    for (const std::string& n : names) {
        const bool listed = nm.out.find(" " + n + "\n") != std::string::npos;
        const bool isBuilt = std::find(builtNames.begin(), builtNames.end(), n) != builtNames.end();
        EXPECT_EQ(listed, isBuilt) << n;
    }
    EXPECT_NE(nm.out.find(" DllMain\n"), std::string::npos);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(57)), nullptr);
}

TEST_F(Module, ContainerCallsCheckHandlesAndArguments) {
    load("bookport");
    auto create = bind<HABIFDATA(WINAPI*)()>("ABIFData_Create");
    auto destroy = bind<void(WINAPI*)(HABIFDATA)>("ABIFData_Delete");
    auto addEMail = bind<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifEMailData*)>("ABIFData_Add_EMail");
    auto countEMail = bind<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_EMail");
    auto countMyFax = bind<LONG(WINAPI*)(HABIFDATA)>("ABIFData_GetCount_MyFax");
    auto limitEMail = bind<DWORD(WINAPI*)(HABIFDATA, LONG)>("ABIFData_SetLimit_EMail");
    auto getFaxGroup = bind<DWORD(WINAPI*)(HABIFDATA, LONG, CAbifFaxGroupData*)>("ABIFData_GetAt_FaxGroup");
    auto addFaxGroup = bind<DWORD(WINAPI*)(HABIFDATA, LONG, const CAbifFaxGroupData*)>("ABIFData_Add_FaxGroup");
    ASSERT_FALSE(HasFailure());

    HABIFDATA h = create();
    ASSERT_NE(h, nullptr);
    int stray = 0;
    EXPECT_EQ(countMyFax(h), 0);
    EXPECT_EQ(DWORD(countMyFax(nullptr)), ABIF_E_HANDLE);
    EXPECT_EQ(DWORD(countMyFax(&stray)), ABIF_E_HANDLE);  // refused without being read
    EXPECT_EQ(addEMail(&stray, 1, nullptr), ABIF_E_HANDLE);

    CAbifEMailData mails[5] = {};
    for (int i = 0; i < 5; ++i) mails[i].Id = WORD(i + 1);
    EXPECT_EQ(addEMail(h, 3, nullptr), ABIF_E_NULL);
    EXPECT_EQ(addEMail(h, 0, mails), ABIF_OK);
    EXPECT_EQ(limitEMail(h, 2), ABIF_OK);
    EXPECT_EQ(addEMail(h, 5, mails), ABIF_E_LIMIT);
    EXPECT_EQ(countEMail(h), 2);
    EXPECT_EQ(limitEMail(h, -1), ABIF_OK);
    EXPECT_EQ(addEMail(h, 3, mails + 2), ABIF_OK);
    EXPECT_EQ(countEMail(h), 5);

    CAbifFaxGroupData g{}, out{};
    g.Id = 4;
    ASSERT_EQ(addFaxGroup(h, 1, &g), ABIF_OK);
    struct Case { LONG index; CAbifFaxGroupData* out; DWORD rc; };
    for (Case c : {Case{-1, &out, ABIF_E_INDEX}, Case{1, &out, ABIF_E_INDEX}, Case{-1, nullptr, ABIF_E_NULL},
                   Case{0, &out, ABIF_OK}})
        EXPECT_EQ(getFaxGroup(h, c.index, c.out), c.rc) << c.index;
    EXPECT_EQ(out.Id, 4);

    destroy(&stray);  // ignored
    destroy(h);
    EXPECT_EQ(DWORD(countEMail(h)), ABIF_E_HANDLE);  // a freed handle is no longer live
}

TEST_F(Module, CipherExportsWorkInPlace) {
    load("bookport");
    auto encode = bind<LONG(WINAPI*)(const BYTE*, LONG, BYTE*, const BYTE*, LONG)>("Abif_Encode");
    auto decode = bind<DWORD(WINAPI*)(const BYTE*, LONG, BYTE*, const BYTE*, LONG)>("Abif_Decode");
    ASSERT_FALSE(HasFailure());
    const BYTE key[] = "quick-setting";
    BYTE buf[16] = "thirteen byte";
    const std::vector<BYTE> plain(buf, buf + 13);
    EXPECT_EQ(encode(key, 13, buf, buf, 13), 16);
    EXPECT_EQ(decode(key, 13, buf, buf, 13), 0u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), buf));
    EXPECT_EQ(buf[13] | buf[14] | buf[15], 0);
}

TEST_F(Module, StartLineFollowsTheDumpLogSettings) {
    plat::setClock(std::make_shared<plat::ManualClock>(133485408000000000LL, 123456));
    struct Case { const char* base; const char* ini; const char* pattern; };
    const Case cases[] = {
        {"nolog", "", nullptr},
        {"errors", "[DumpLog]\nLevel=1\n", nullptr},
        {"devonly", "[DumpLog]\nLevel=4\nCategory=2\n", nullptr},
        {"stamped", "[DumpLog]\nLevel=4\n",
         "####/##/##-##:##:##(0000123456) [GEN] [INF] InitInstance(hInst=0x*, nThreadID=0x*)\r\n"},
        {"plain", "[DumpLog]\nLevel=4\nTimeStamp=0\n", "[GEN] [INF] InitInstance(*)\r\n"},
    };
    for (const Case& c : cases) {
        load(c.base, c.ini);
        if (!c.pattern) {
            EXPECT_FALSE(fs::exists(logPath)) << c.base;
        } else {
            EXPECT_TRUE(matches(c.pattern, log().c_str())) << c.base << ": " << log();
        }
        FreeLibrary(module);
        module = nullptr;
    }
}

// Another writer holds the log between its open and its close (a thread of another process, say,
// descheduled on a loaded machine) for far longer than tries without a pause would last: the line
// waits for it and lands, and the log stays on for the lines after it.
TEST_F(Module, ALineWaitsForAnotherWriterHoldingTheLog) {
    const fs::path dir = plat::hostPath(u"C:\\Program Files\\Corvane");
    fs::create_directories(dir);
    const HANDLE other = CreateFileW(WTEXT("C:\\Program Files\\Corvane\\held.Log"), GENERIC_WRITE, 0, nullptr,
                                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    std::thread writer([&] { load("held", "[DumpLog]\nLevel=4\nTimeStamp=0\n"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(log(), "");
    CloseHandle(other);
    writer.join();
    ASSERT_NE(module, nullptr);
    FreeLibrary(module);
    module = nullptr;
    EXPECT_TRUE(matches("[GEN] [INF] InitInstance(*)\r\n[GEN] [INF] ExitInstance(*)\r\n", log().c_str())) << log();
}

// The dialogs of the shipped library as the dialog host lists them: every one, the progress
// window without Cancel among them, in each of the library's eleven languages.
TEST(ShippedDialogs, EachDialogIsThereInEveryLanguage) {
    const m714e::test::Outcome listed =
        m714e::test::runCommand((m714e::test::binDir() / "m714e-dialog-png").string() + " bookport.dll --list");
    ASSERT_EQ(listed.status, 0) << listed.err;
    const char* const languages[] = {"0x0406", "0x0407", "0x0409", "0x040C", "0x0410", "0x0413",
                                     "0x0415", "0x0416", "0x0419", "0x041D", "0x0C0A"};
    for (int dialog : {101, 102, 103, 104, 105, 107, 109, 110})
        for (const char* language : languages)
            EXPECT_NE(listed.out.find(std::to_string(dialog) + "\t" + language + "\t"), std::string::npos)
                << dialog << " " << language;
}

// The progress and passcode dialogs and the import wizard's pages as the dialog host draws the
// shipped library's templates, in each of its languages: every field labelled, every text within
// its control, by the picture check.
TEST(ShippedDialogs, TheDeviceDialogsAndTheWizardsPagesAreLabelledInEveryLanguage) {
    const std::filesystem::path out = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "pictures";
    std::filesystem::create_directories(out);
    for (const char* language : {"1033", "1031", "1030", "1036", "1040", "1043", "1045", "1046", "1049", "1053", "3082"}) {
        for (int dialog : {101, 103, 104, 105, 107, 109}) {
            const std::string name = std::to_string(dialog) + "_" + language;
            SCOPED_TRACE(name);
            const std::string image = (out / (name + ".png")).string(), manifest = (out / (name + ".json")).string();
            const m714e::test::Outcome drawn =
                m714e::test::runCommand((m714e::test::binDir() / "m714e-dialog-png").string() + " bookport.dll " +
                                        std::to_string(dialog) + " " + image + " " + language + " --manifest " + manifest);
            ASSERT_EQ(drawn.status, 0) << drawn.err;
            const m714e::test::Outcome checked =
                m714e::test::runCommand("/usr/bin/python3 " M714E_PNG_CHECK " --labelled " + manifest);
            EXPECT_EQ(checked.out, "ok\n") << checked.err;
            EXPECT_EQ(checked.status, 0);
        }
    }
}

}  // namespace
