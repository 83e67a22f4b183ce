// User: settings in the hive of the process's context, defaults and what reads leave behind,
// the administrator test, names and temporary files.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include <shlobj.h>
#include <userenv.h>

#include "User.h"
#include "ZantoException.h"
#include "test_child.h"
#include "win/plat.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

// Whether the key exists under the hive, asked past the class.
bool keyExists(HKEY hive, const WCHAR* path) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(hive, path, 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

const WCHAR* const kSettingsKey = WTEXT("Software\\Zanto\\PrinterDriver\\V5.0\\Queue A");

TEST(UserSettings, ApplicationsKeepThemInTheUsersHive) {
    User user;
    user.StoreUserDataLongInRegistry(WTEXT("Queue A"), WTEXT("Copies"), false, 4, true);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
    EXPECT_EQ(user.GetUserDataLongFromRegistry(WTEXT("Queue A"), WTEXT("Copies"), 0, true), 4);
}

// Run by the test below from a copy of this program named as the spooler's executable.
TEST(UserChild, StoresInsideTheSpooler) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "run by UserSettings.TheSpoolerKeepsThemInTheMachinesHive";
    User user;
    user.StoreUserDataLongInRegistry(WTEXT("Queue A"), WTEXT("Copies"), false, 9, true);
    if (::testing::Test::HasFailure()) _exit(1);
}

TEST(UserSettings, TheSpoolerKeepsThemInTheMachinesHive) {
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::filesystem::path spooler = std::filesystem::path(std::getenv("M714E_HOST_ROOT")) / "spoolsv.exe";
    std::filesystem::copy_file(self, spooler);
    const std::string command = "cd " + std::filesystem::current_path().string() +
                                " && M714E_TEST_CHILD=1 LD_LIBRARY_PATH=" + self.parent_path().string() + " " +
                                spooler.string() + " --gtest_filter=UserChild.StoresInsideTheSpooler >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(keyExists(HKEY_LOCAL_MACHINE, kSettingsKey));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_EQ(User(HKEY_LOCAL_MACHINE).GetUserDataLongFromRegistry(WTEXT("Queue A"), WTEXT("Copies"), 0, true), 9);
}

TEST(UserSettings, ReadersDefaultAndTheExistenceTestCreatesNothing) {
    User user(HKEY_CURRENT_USER);
    EXPECT_FALSE(user.DoesUserDataExistInRegistry(WTEXT("Queue A"), WTEXT("Copies"), true));
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, kSettingsKey));
    EXPECT_EQ(user.GetUserDataLongFromRegistry(WTEXT("Queue A"), WTEXT("Copies"), 17, true), 17);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, kSettingsKey));  // the read opened or created it
    EXPECT_EQ(text(user.GetUserDataStringFromRegistry(WTEXT("Queue A"), WTEXT("Name"), WTEXT("d"), true)), WString(WTEXT("d")));
    EXPECT_TRUE(user.GetUserDataBooleanFromRegistry(WTEXT("Queue A"), WTEXT("Flag"), true, true));
    EXPECT_EQ(user.GetUserDataBytesFromRegistry(WTEXT("Queue A"), WTEXT("Blob"), ByteBuffer(2, 1), true), ByteBuffer(2, 1));

    user.StoreUserDataStringInRegistry(WTEXT("Queue A"), WTEXT("Name"), false, WTEXT("front desk"), true);
    user.StoreUserDataBooleanInRegistry(WTEXT("Queue A"), WTEXT("Flag"), false, false, true);
    user.StoreUserDataBytesInRegistry(WTEXT("Queue A"), WTEXT("Blob"), false, ByteBuffer(3, 7), true);
    EXPECT_TRUE(user.DoesUserDataExistInRegistry(WTEXT("Queue A"), WTEXT("Name"), true));
    EXPECT_EQ(text(user.GetUserDataStringFromRegistry(WTEXT("Queue A"), WTEXT("Name"), WTEXT("d"), true)),
              WString(WTEXT("front desk")));
    EXPECT_FALSE(user.GetUserDataBooleanFromRegistry(WTEXT("Queue A"), WTEXT("Flag"), true, true));
    EXPECT_EQ(user.GetUserDataBytesFromRegistry(WTEXT("Queue A"), WTEXT("Blob"), ByteBuffer(), true), ByteBuffer(3, 7));
    std::vector<CXString> names;
    user.EnumUserValueNames(WTEXT("Queue A"), names, true);
    EXPECT_EQ(names.size(), 3u);
    user.DeleteUserDataInRegistry(WTEXT("Queue A"), WTEXT("Name"), true);
    EXPECT_FALSE(user.DoesUserDataExistInRegistry(WTEXT("Queue A"), WTEXT("Name"), true));
    EXPECT_THROW(user.DeleteUserDataInRegistry(WTEXT("Queue A"), WTEXT("Name"), true), ExceptionUserFailure);
    user.EnumUserKeyNames(WTEXT(""), names, true);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(text(names[0]), WString(WTEXT("Queue A")));

    user.StoreDataStringInHklmRegistry(WTEXT("Shared"), WTEXT("Model"), false, WTEXT("M714e"), false);
    EXPECT_EQ(text(user.GetDataStringFromHklmRegistry(WTEXT("Shared"), WTEXT("Model"), WTEXT(""), false)),
              WString(WTEXT("M714e")));
    EXPECT_EQ(user.GetDataLongFromHklmRegistry(WTEXT("Shared"), WTEXT("Missing"), -5, false), -5);
}

TEST(UserSettings, BasePaths) {
    EXPECT_EQ(text(User::GetUserBasePathFromRegistry(false)), WString(WTEXT("Software\\Zanto\\PrinterDriver\\")));
    EXPECT_EQ(text(User::GetUserBasePathFromRegistry(true)), WString(WTEXT("Software\\Zanto\\PrinterDriver\\V5.0\\")));
}

TEST(UserAccount, AdministratorFollowsTheHostSetting) {
    struct Case {
        const char* setting;
        bool admin;
    };
    const Case cases[] = {{"1", true}, {"0", false}, {"filtered", false}};
    for (const Case& c : cases) {
        setenv("M714E_ADMIN", c.setting, 1);
        EXPECT_EQ(User().IsUserAdmin(), c.admin) << c.setting;
    }
}

TEST(UserAccount, NamesAndTemporaryFiles) {
    setenv("M714E_COMPUTERNAME", "DESK-7", 1);
    EXPECT_EQ(text(User::GetFullComputerName()), WString(WTEXT("DESK-7")));
    User user;
    const CXString folder = user.GetTempFolderPath();
    ASSERT_FALSE(folder.IsEmpty());
    const CXString file = user.GetTempFileNameW();
    EXPECT_EQ(text(file).rfind(text(folder), 0), 0u);
    EXPECT_NE(text(file).find(WTEXT("SKT")), WString::npos);
    EXPECT_TRUE(std::filesystem::exists(plat::hostPath(std::u16string_view(reinterpret_cast<const char16_t*>(
        static_cast<const WCHAR*>(file))))));
}

TEST(UserAccount, TheWorkstationsUserAndTheComputersLastAddress) {
    setenv("M714E_USER", "Anna", 1);
    User user;
    CXString name(WTEXT("left over"));
    EXPECT_TRUE(user.GetCurrentUserName(name));
    EXPECT_EQ(text(name), WString(WTEXT("Anna")));
    EXPECT_EQ(text(user.GetUserNameW()), WString(WTEXT("Anna")));

    struct Case {
        const char* addresses;
        const WCHAR* answer;
    } cases[] = {
        {"192.168.5.7", WTEXT("192.168.5.7")},
        {"192.168.5.7,10.0.0.9", WTEXT("10.0.0.9")},  // the list's last
    };
    for (const Case& c : cases) {
        setenv("M714E_HOST_ADDRESSES", c.addresses, 1);
        EXPECT_EQ(text(user.GetComputerIPAddressStr()), WString(c.answer)) << c.addresses;
    }
}

TEST(UserAccount, FoldersOfTheShellAndTheProfile) {
    setenv("M714E_USER", "Anna", 1);
    User user;
    struct Case {
        int csidl;
        CXString (User::*named)();
    } cases[] = {{CSIDL_PERSONAL, &User::GetPersonalFolder}, {CSIDL_APPDATA, &User::GetUserApplicationDirectory}};
    for (const Case& c : cases) {
        WCHAR expected[MAX_PATH] = {0};
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, expected), S_OK);
        EXPECT_EQ(text(user.GetPersonalFolderPath(c.csidl)), WString(expected)) << c.csidl;
        EXPECT_EQ(text((user.*c.named)()), WString(expected)) << c.csidl;
    }
    WCHAR windows[MAX_PATH] = {0};
    ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    EXPECT_EQ(text(user.GetPersonalFolderPath(0x7777)), WString(windows)) << "a folder the shell does not know";

    WCHAR profile[MAX_PATH] = {0};
    DWORD room = MAX_PATH;
    ASSERT_TRUE(GetUserProfileDirectoryW(nullptr, profile, &room));
    const CXString folder = user.GetUserProfileDirectory();
    EXPECT_EQ(text(folder), WString(profile));
    EXPECT_NE(text(folder).find(WTEXT("Anna")), WString::npos);
}

}  // namespace
