// The application's profile and command line: values round-trip under
// HKEY_CURRENT_USER\Software\<key>\<profile> and a value of another type or size is never read;
// the recent files keep their count across a restart; the command line splits as the C
// runtime's does and names the one file to open.
#include <afxwin.h>
#include <winreg.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string u(const CString& s) { return std::u16string(s.GetString()); }

class CProfileApp : public CWinApp {
public:
    CProfileApp() : CWinApp(u"Contact Ledger") {}
};

class Profile : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
        app.SetRegistryKey(u"Corvane\\M714e");
    }
    // The value as the registry holds it.
    bool Raw(LPCWSTR section, LPCWSTR entry, DWORD& type, std::vector<BYTE>& data) {
        const std::u16string path = std::u16string(u"Software\\Corvane\\M714e\\Contact Ledger\\") + section;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        DWORD size = 256;
        data.assign(size, 0);
        const LONG rc = RegQueryValueExW(key, entry, nullptr, &type, data.data(), &size);
        RegCloseKey(key);
        data.resize(size);
        return rc == ERROR_SUCCESS;
    }
    std::u16string line;
    CProfileApp app;
};

TEST_F(Profile, ValuesRoundTripUnderTheKeyAndTheProfileNamesAndEachReadsOnlyItsOwnType) {
    EXPECT_EQ(std::u16string(app.m_pszProfileName), u"Contact Ledger");
    BYTE placement[44];
    for (int i = 0; i < 44; ++i) placement[i] = BYTE(i * 5);
    ASSERT_TRUE(app.WriteProfileBinary(u"Settings", u"WindowPosition", placement, sizeof placement));
    ASSERT_TRUE(app.WriteProfileInt(u"Settings", u"DebugFlag", 1));
    ASSERT_TRUE(app.WriteProfileString(u"Settings", u"LastFileName", u"C:\\a b\\c.qad"));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_TRUE(Raw(u"Settings", u"WindowPosition", type, data));
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(data, std::vector<BYTE>(placement, placement + 44));
    ASSERT_TRUE(Raw(u"Settings", u"DebugFlag", type, data));
    EXPECT_EQ(type, DWORD(REG_DWORD));

    LPBYTE got = nullptr;
    UINT bytes = 0;
    ASSERT_TRUE(app.GetProfileBinary(u"Settings", u"WindowPosition", &got, &bytes));
    EXPECT_EQ(std::vector<BYTE>(got, got + bytes), std::vector<BYTE>(placement, placement + 44));
    delete[] got;
    EXPECT_EQ(app.GetProfileIntW(u"Settings", u"DebugFlag", 7), 1u);
    EXPECT_EQ(u(app.GetProfileStringW(u"Settings", u"LastFileName", u"none")), u"C:\\a b\\c.qad");

    // A value of another type (or of another size) is not read: the default applies.
    const struct {
        const char16_t* entry;
        const char* asked;
    } wrong[] = {{u"DebugFlag", "binary"}, {u"WindowPosition", "int"}, {u"LastFileName", "int"},
                 {u"DebugFlag", "string"}, {u"Missing", "binary"}};
    for (const auto& w : wrong) {
        const std::string asked = w.asked;
        if (asked == "binary") {
            got = reinterpret_cast<LPBYTE>(1);
            bytes = 9;
            EXPECT_FALSE(app.GetProfileBinary(u"Settings", w.entry, &got, &bytes)) << asked;
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(bytes, 0u);
        } else if (asked == "int") {
            EXPECT_EQ(app.GetProfileIntW(u"Settings", w.entry, 7), 7u) << asked;
        } else {
            EXPECT_EQ(u(app.GetProfileStringW(u"Settings", w.entry, u"dflt")), u"dflt") << asked;
        }
    }
    // A four-byte binary value is no number either.
    const BYTE four[4] = {1, 0, 0, 0};
    ASSERT_TRUE(app.WriteProfileBinary(u"Settings", u"Four", const_cast<LPBYTE>(four), 4));
    EXPECT_EQ(app.GetProfileIntW(u"Settings", u"Four", 7), 7u);

    // A null value deletes the entry, a null entry the section.
    ASSERT_TRUE(app.WriteProfileString(u"Settings", u"LastFileName", nullptr));
    EXPECT_FALSE(Raw(u"Settings", u"LastFileName", type, data));
    ASSERT_TRUE(app.WriteProfileString(u"Settings", nullptr, nullptr));
    EXPECT_FALSE(Raw(u"Settings", u"DebugFlag", type, data));
}

TEST_F(Profile, ReadingMakesNoKey) {
    EXPECT_EQ(app.GetProfileIntW(u"Nothing", u"Here", 3), 3u);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Corvane", 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST_F(Profile, TheRecentFilesKeepTheirCountAcrossARestart) {
    app.LoadStdProfileSettings(10);
    ASSERT_NE(app.m_pRecentFileList, nullptr);
    EXPECT_EQ(app.m_pRecentFileList->GetSize(), 10);
    for (int i = 1; i <= 12; ++i) {
        CString path;
        path.Format(u"C:\\Books\\book%d.qad", i);
        app.AddToRecentFileList(path);
    }
    app.AddToRecentFileList(u"c:\\books\\BOOK5.QAD");  // listed already: moves to the front
    (void)app.ExitInstance();
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_TRUE(Raw(u"Recent File List", u"File10", type, data));
    EXPECT_FALSE(Raw(u"Recent File List", u"File11", type, data));

    CProfileApp again;  // the next start
    ASSERT_TRUE(AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
    again.SetRegistryKey(u"Corvane\\M714e");
    again.LoadStdProfileSettings(10);
    const CRecentFileList& files = *again.m_pRecentFileList;
    EXPECT_EQ(u(files[0]), u"c:\\books\\BOOK5.QAD");
    EXPECT_EQ(u(files[1]), u"C:\\Books\\book12.qad");
    EXPECT_EQ(u(files[9]), u"C:\\Books\\book3.qad") << "ten kept: 12 down to 3, 5 moved to the front";
}

TEST(CommandLine, TheLineSplitsAsTheRuntimesDoesAndNamesOneFile) {
    const struct {
        const char16_t* line;
        int command;
        const char16_t* file;
        BOOL splash;
    } cases[] = {
        {u"", CCommandLineInfo::FileNew, u"", TRUE},
        {u"   ", CCommandLineInfo::FileNew, u"", TRUE},
        {u"\"C:\\a b\\c.qad\"", CCommandLineInfo::FileOpen, u"C:\\a b\\c.qad", TRUE},
        {u"C:\\a b\\c.qad", CCommandLineInfo::FileOpen, u"C:\\a", TRUE},
        {u"/nologo", CCommandLineInfo::FileNew, u"", FALSE},
        {u"/unknown -Switch book.qad", CCommandLineInfo::FileOpen, u"book.qad", TRUE},
        {u"\"C:\\with \\\"quote\\\".qad\"", CCommandLineInfo::FileOpen, u"C:\\with \"quote\".qad", TRUE},
        {u"C:\\path\\\\ second", CCommandLineInfo::FileOpen, u"C:\\path\\\\", TRUE},
        {u"\"a\"\"b\"", CCommandLineInfo::FileOpen, u"a\"b", TRUE},
    };
    for (const auto& c : cases) {
        CProfileApp app;
        std::u16string line = c.line;
        ASSERT_TRUE(AfxWinInit(GetModuleHandleW(nullptr), nullptr, line.data(), SW_SHOWNORMAL));
        CCommandLineInfo info;
        app.ParseCommandLine(info);
        EXPECT_EQ(info.m_nShellCommand, c.command) << std::string(line.begin(), line.end());
        EXPECT_EQ(u(info.m_strFileName), c.file) << std::string(line.begin(), line.end());
        EXPECT_EQ(info.m_bShowSplash, c.splash);
    }
}

}  // namespace
