// The machine's local accounts and shares: what an administrator adds is seen by every later
// call and by the account look-ups, is refused to anyone else, and what is stored is neither a
// password nor trusted when damaged.
#include <gtest/gtest.h>
#include <lm.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path root() { return fs::path(std::getenv("M714E_HOST_ROOT")); }

std::string show(const std::u16string& s) { return std::string(s.begin(), s.end()); }

NET_API_STATUS addUser(const char16_t* name, const char16_t* password, DWORD priv = USER_PRIV_USER) {
    USER_INFO_1 info{};
    info.usri1_name = const_cast<LPWSTR>(name);
    info.usri1_password = const_cast<LPWSTR>(password);
    info.usri1_priv = priv;
    info.usri1_home_dir = const_cast<LPWSTR>(u"");
    info.usri1_comment = const_cast<LPWSTR>(u"Scan account");
    info.usri1_flags = UF_SCRIPT | UF_DONT_EXPIRE_PASSWD;
    info.usri1_script_path = const_cast<LPWSTR>(u"");
    DWORD parm = 0;
    return NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), &parm);
}

fs::path makeFolder(const char* relative) {
    const fs::path p = root() / relative;
    fs::create_directories(p);
    return p;
}

NET_API_STATUS addShare(const char16_t* name, const char16_t* path, PSECURITY_DESCRIPTOR sd = nullptr) {
    SHARE_INFO_502 info{};
    info.shi502_netname = const_cast<LPWSTR>(name);
    info.shi502_type = STYPE_DISKTREE;
    info.shi502_remark = const_cast<LPWSTR>(u"Scans");
    info.shi502_max_uses = SHI_USES_UNLIMITED;
    info.shi502_path = const_cast<LPWSTR>(path);
    info.shi502_security_descriptor = sd;
    DWORD parm = 0;
    return NetShareAdd(nullptr, 502, reinterpret_cast<LPBYTE>(&info), &parm);
}

std::vector<std::u16string> shareNames(DWORD prefmax, int* calls = nullptr) {
    std::vector<std::u16string> out;
    DWORD resume = 0;
    NET_API_STATUS status;
    int n = 0;
    do {
        LPBYTE buffer = nullptr;
        DWORD read = 0, total = 0;
        status = NetShareEnum(nullptr, 2, &buffer, prefmax, &read, &total, &resume);
        EXPECT_TRUE(status == NERR_Success || status == ERROR_MORE_DATA) << status;
        auto* entries = reinterpret_cast<SHARE_INFO_2*>(buffer);
        for (DWORD i = 0; i < read; ++i) out.push_back(entries[i].shi2_netname);
        NetApiBufferFree(buffer);
        ++n;
    } while (status == ERROR_MORE_DATA && n < 100);
    if (calls) *calls = n;
    return out;
}

TEST(LocalAccounts, AddedAccountIsReadAndLookedUpAndItsPasswordIsNotStored) {
    setenv("M714E_USER", "Anna", 1);
    ASSERT_EQ(addUser(u"ScanUser01", u"k3Q9pLmZ2xV7aB"), DWORD(NERR_Success));
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetUserGetInfo(nullptr, u"scanuser01", 1, &buffer), DWORD(NERR_Success));
    auto* info = reinterpret_cast<USER_INFO_1*>(buffer);
    EXPECT_EQ(std::u16string(info->usri1_name), u"ScanUser01");
    EXPECT_EQ(std::u16string(info->usri1_comment), u"Scan account");
    EXPECT_EQ(info->usri1_priv, DWORD(USER_PRIV_USER));
    EXPECT_EQ(info->usri1_flags, DWORD(UF_SCRIPT | UF_DONT_EXPIRE_PASSWD));
    EXPECT_EQ(info->usri1_password, nullptr);
    NetApiBufferFree(buffer);
    ASSERT_EQ(NetUserGetInfo(nullptr, u"ScanUser01", 0, &buffer), DWORD(NERR_Success));
    EXPECT_EQ(std::u16string(reinterpret_cast<USER_INFO_0*>(buffer)->usri0_name), u"ScanUser01");
    NetApiBufferFree(buffer);

    // The account has a SID of this machine's own, different from the logged-on user's.
    BYTE sid[68], userSid[68];
    WCHAR domain[32];
    DWORD sidSize = sizeof sid, domainSize = 32;
    SID_NAME_USE use;
    ASSERT_TRUE(LookupAccountNameW(nullptr, u"SCANUSER01", sid, &sidSize, domain, &domainSize, &use));
    EXPECT_EQ(use, SidTypeUser);
    sidSize = sizeof userSid;
    domainSize = 32;
    ASSERT_TRUE(LookupAccountNameW(nullptr, u"Anna", userSid, &sidSize, domain, &domainSize, &use));
    EXPECT_FALSE(EqualSid(sid, userSid));
    WCHAR name[32];
    DWORD nameSize = 32;
    domainSize = 32;
    ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
    EXPECT_EQ(std::u16string(name), u"ScanUser01");

    // Nothing under the host root holds the password.
    for (const auto& e : fs::recursive_directory_iterator(root())) {
        if (!e.is_regular_file()) continue;
        std::ifstream in(e.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find("k3Q9pLmZ2xV7aB"), std::string::npos) << e.path();
        EXPECT_EQ(e.status().permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
            << e.path();
    }

    ASSERT_EQ(NetUserDel(nullptr, u"scanUSER01"), DWORD(NERR_Success));
    EXPECT_EQ(NetUserGetInfo(nullptr, u"ScanUser01", 1, &buffer), DWORD(NERR_UserNotFound));
    domainSize = 32;
    sidSize = sizeof sid;
    EXPECT_FALSE(LookupAccountNameW(nullptr, u"ScanUser01", sid, &sidSize, domain, &domainSize, &use));
    EXPECT_EQ(NetUserDel(nullptr, u"ScanUser01"), DWORD(NERR_UserNotFound));
}

TEST(LocalAccounts, RefusalsOfAddAndDelete) {
    setenv("M714E_USER", "Anna", 1);
    ASSERT_EQ(addUser(u"Scan", u"x"), DWORD(NERR_Success));
    struct Case {
        const char16_t* name;
        DWORD priv;
        NET_API_STATUS expected;
    } cases[] = {
        {u"scan", USER_PRIV_USER, NERR_UserExists},
        {u"anna", USER_PRIV_USER, NERR_UserExists},  // the logged-on user
        {u"a/b", USER_PRIV_USER, NERR_BadUsername},
        {u"a@b", USER_PRIV_USER, NERR_BadUsername},
        {u"...", USER_PRIV_USER, NERR_BadUsername},
        {u"", USER_PRIV_USER, NERR_BadUsername},
        {u"abcdefghijklmnopqrstu", USER_PRIV_USER, NERR_BadUsername},  // 21 characters
        {u"Boss", USER_PRIV_ADMIN, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) EXPECT_EQ(addUser(c.name, u"pw", c.priv), c.expected) << show(c.name);
    EXPECT_EQ(NetUserDel(nullptr, u"Anna"), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(NetUserDel(u"\\\\OTHER-PC", u"Scan"), DWORD(ERROR_BAD_NETPATH));

    for (const char* setting : {"filtered", "0"}) {
        setenv("M714E_ADMIN", setting, 1);
        EXPECT_EQ(addUser(u"Other", u"pw"), DWORD(ERROR_ACCESS_DENIED)) << setting;
        EXPECT_EQ(NetUserDel(nullptr, u"Scan"), DWORD(ERROR_ACCESS_DENIED)) << setting;
    }
    unsetenv("M714E_ADMIN");
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Scan", 1, &buffer), DWORD(NERR_Success));
    NetApiBufferFree(buffer);
}

TEST(LocalAccounts, DamagedOrMisnamedFilesAreNoAccounts) {
    ASSERT_EQ(addUser(u"Good", u"pw"), DWORD(NERR_Success));
    const fs::path users = root() / "machine" / "users";
    std::ifstream in(users / "good");
    const std::string good((std::istreambuf_iterator<char>(in)), {});
    struct Case {
        const char* file;
        std::string text;
    } cases[] = {
        {"copied", good},                                // a file under another account's name
        {"norid", "name=norid\n"},                       // no RID
        {"lowrid", "name=lowrid\nrid=500\n"},            // a RID not of an added account
        {"junk", "name=junk\nrid=1002\nthis line\n"},    // a line without a key
        {"badhex", "name=badhex\nrid=1003\nsalt=zz\n"},  // a digest that is no hexadecimal
    };
    for (const Case& c : cases) std::ofstream(users / c.file) << c.text;
    for (const Case& c : cases) {
        LPBYTE buffer = nullptr;
        const std::u16string name(c.file, c.file + std::strlen(c.file));
        EXPECT_EQ(NetUserGetInfo(nullptr, name.c_str(), 0, &buffer), DWORD(NERR_UserNotFound)) << c.file;
    }
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Good", 0, &buffer), DWORD(NERR_Success));
    NetApiBufferFree(buffer);
}

TEST(Shares, AddedShareIsListedReadWithItsDescriptorAndDeleted) {
    makeFolder("drive_d/Scans/Office");
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"D:(A;;0x1301bf;;;BU)", SDDL_REVISION_1, &sd,
                                                                     nullptr));
    ASSERT_EQ(addShare(u"Office", u"D:\\Scans\\Office", sd), DWORD(NERR_Success));
    LocalFree(sd);
    EXPECT_EQ(addShare(u"OFFICE", u"D:\\Scans"), DWORD(NERR_DuplicateShare));

    EXPECT_EQ(shareNames(MAX_PREFERRED_LENGTH), (std::vector<std::u16string>{u"IPC$", u"Office"}));
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetShareGetInfo(nullptr, const_cast<LPWSTR>(u"office"), 502, &buffer), DWORD(NERR_Success));
    auto* info = reinterpret_cast<SHARE_INFO_502*>(buffer);
    EXPECT_EQ(std::u16string(info->shi502_path), u"D:\\Scans\\Office");
    EXPECT_EQ(std::u16string(info->shi502_remark), u"Scans");
    EXPECT_EQ(info->shi502_max_uses, SHI_USES_UNLIMITED);
    ASSERT_NE(info->shi502_security_descriptor, nullptr);
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(info->shi502_security_descriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    EXPECT_EQ(dacl->AceCount, 1);
    ACCESS_ALLOWED_ACE* ace = nullptr;
    ASSERT_TRUE(GetAce(dacl, 0, reinterpret_cast<LPVOID*>(&ace)));
    EXPECT_EQ(ace->Mask, DWORD(0x001301BF));
    NetApiBufferFree(buffer);

    EXPECT_EQ(NetShareDel(nullptr, const_cast<LPWSTR>(u"IPC$"), 0), DWORD(ERROR_ACCESS_DENIED));
    ASSERT_EQ(NetShareDel(nullptr, const_cast<LPWSTR>(u"OFFICE"), 0), DWORD(NERR_Success));
    EXPECT_EQ(NetShareDel(nullptr, const_cast<LPWSTR>(u"Office"), 0), DWORD(NERR_NetNameNotFound));
    EXPECT_EQ(shareNames(MAX_PREFERRED_LENGTH), (std::vector<std::u16string>{u"IPC$"}));
}

TEST(Shares, SmallPreferredLengthGoesOnWithTheResumeHandle) {
    makeFolder("drive_c/S");
    std::vector<std::u16string> expected{u"IPC$"};
    for (int i = 0; i < 7; ++i) {
        const std::u16string name = u"Share" + std::u16string(1, char16_t(u'A' + i));
        ASSERT_EQ(addShare(name.c_str(), u"C:\\S"), DWORD(NERR_Success));
        expected.push_back(name);
    }
    int calls = 0;
    EXPECT_EQ(shareNames(100, &calls), expected);
    EXPECT_GT(calls, 2);
    EXPECT_EQ(shareNames(MAX_PREFERRED_LENGTH, &calls), expected);
    EXPECT_EQ(calls, 1);
}

TEST(Shares, RefusalsOfAddAndTheNonAdministrator) {
    makeFolder("drive_c/S");
    std::ofstream(root() / "drive_c" / "file.txt") << "x";
    struct Case {
        const char16_t* name;
        const char16_t* path;
        NET_API_STATUS expected;
    } cases[] = {
        {u"Missing", u"C:\\Nope", NERR_UnknownDevDir},
        {u"AFile", u"C:\\file.txt", NERR_UnknownDevDir},
        {u"a:b", u"C:\\S", ERROR_INVALID_NAME},
        {u"a\\b", u"C:\\S", ERROR_INVALID_NAME},
        {u"", u"C:\\S", ERROR_INVALID_NAME},
        {u"ipc$", u"C:\\S", NERR_DuplicateShare},
    };
    for (const Case& c : cases) EXPECT_EQ(addShare(c.name, c.path), c.expected) << show(c.name);
    ASSERT_EQ(addShare(u"Kept", u"C:\\S"), DWORD(NERR_Success));

    setenv("M714E_ADMIN", "filtered", 1);
    EXPECT_EQ(addShare(u"More", u"C:\\S"), DWORD(ERROR_ACCESS_DENIED));
    LPBYTE buffer = nullptr;
    DWORD read = 0, total = 0;
    EXPECT_EQ(NetShareEnum(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(NetShareDel(nullptr, const_cast<LPWSTR>(u"Kept"), 0), DWORD(ERROR_ACCESS_DENIED));
    unsetenv("M714E_ADMIN");

    // A damaged share file is no share.
    for (const auto& e : fs::directory_iterator(root() / "machine" / "shares")) std::ofstream(e.path()) << "name=zz\n";
    EXPECT_EQ(shareNames(MAX_PREFERRED_LENGTH), (std::vector<std::u16string>{u"IPC$"}));
}

}  // namespace
