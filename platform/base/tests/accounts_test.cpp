// The machine's accounts by SID and by name, the token's user, and privileges held by the kind
// of user the host setting makes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string show(const std::u16string& s) { return std::string(s.begin(), s.end()); }

const DWORD kSidRoom = 68;  // SECURITY_MAX_SID_SIZE

TEST(Accounts, SidsAndNamesOfTheMachinesAccounts) {
    setenv("M714E_USER", "Anna", 1);
    setenv("M714E_COMPUTERNAME", "DESK-7", 1);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenUser, nullptr, 0, &size));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> record(size);
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, record.data(), size, &size));
    PSID user = reinterpret_cast<TOKEN_USER*>(record.data())->User.Sid;
    CloseHandle(token);

    struct Case {
        const char16_t* name;     // as asked of LookupAccountNameW
        const char16_t* account;  // as LookupAccountSidW names it
        const char16_t* domain;
        SID_NAME_USE use;
    } cases[] = {
        {u"anna", u"Anna", u"DESK-7", SidTypeUser},
        {u"DESK-7\\Anna", u"Anna", u"DESK-7", SidTypeUser},
        {u"administrators", u"Administrators", u"BUILTIN", SidTypeAlias},
        {u"BUILTIN\\Print Operators", u"Print Operators", u"BUILTIN", SidTypeAlias},
        {u"Everyone", u"Everyone", u"", SidTypeWellKnownGroup},
    };
    for (const Case& c : cases) {
        BYTE sid[kSidRoom] = {};
        DWORD sidSize = 4, domainSize = 0;
        char16_t domain[64] = {};
        SID_NAME_USE use = SidTypeUnknown;
        EXPECT_FALSE(LookupAccountNameW(nullptr, c.name, sid, &sidSize, nullptr, &domainSize, &use));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(domainSize, std::u16string(c.domain).size() + 1);
        domainSize = 64;
        ASSERT_TRUE(LookupAccountNameW(nullptr, c.name, sid, &sidSize, domain, &domainSize, &use)) << show(c.name);
        EXPECT_EQ(std::u16string(domain), c.domain);
        EXPECT_EQ(use, c.use);
        char16_t name[64] = {};
        DWORD nameSize = 64;
        domainSize = 64;
        ASSERT_TRUE(LookupAccountSidW(nullptr, sid, name, &nameSize, domain, &domainSize, &use));
        EXPECT_EQ(std::u16string(name), c.account);
        EXPECT_EQ(nameSize, std::u16string(c.account).size());
        if (c.use == SidTypeUser) { EXPECT_TRUE(EqualSid(sid, user)) << "the token's user"; }
    }
    BYTE sid[kSidRoom] = {};
    DWORD sidSize = kSidRoom, domainSize = 64;
    char16_t domain[64] = {};
    SID_NAME_USE use;
    EXPECT_FALSE(LookupAccountNameW(nullptr, u"Bob", sid, &sidSize, domain, &domainSize, &use));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NONE_MAPPED));
    EXPECT_FALSE(LookupAccountNameW(u"\\\\OTHER-PC", u"Anna", sid, &sidSize, domain, &domainSize, &use));
    EXPECT_TRUE(LookupAccountNameW(u"\\\\desk-7", u"Anna", sid, &sidSize, domain, &domainSize, &use));
}

TEST(Privileges, HeldOnesChangeAndTheSystemsOwnIsNeverAssigned) {
    struct Case {
        const char* admin;
        const char16_t* privilege;
        bool assigned;
    } cases[] = {
        {"1", u"SeDebugPrivilege", true},
        {"0", u"SeDebugPrivilege", false},
        {"0", u"SeShutdownPrivilege", true},
        {"1", u"SeTcbPrivilege", false},
    };
    for (const Case& c : cases) {
        setenv("M714E_ADMIN", c.admin, 1);
        HANDLE token = nullptr;
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token));
        TOKEN_PRIVILEGES wanted{}, previous{};
        ASSERT_TRUE(LookupPrivilegeValueW(nullptr, c.privilege, &wanted.Privileges[0].Luid));
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        DWORD size = 0;
        EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &wanted, sizeof previous, &previous, &size));
        EXPECT_EQ(GetLastError(), c.assigned ? DWORD(ERROR_SUCCESS) : DWORD(ERROR_NOT_ALL_ASSIGNED))
            << show(c.privilege);
        EXPECT_EQ(previous.PrivilegeCount, c.assigned ? 1u : 0u) << "it was disabled before";
        EXPECT_TRUE(AdjustTokenPrivileges(token, FALSE, &wanted, sizeof previous, &previous, &size));
        EXPECT_EQ(previous.PrivilegeCount, 0u) << "enabled already";
        CloseHandle(token);
    }
    LUID luid;
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, u"SeNoSuchPrivilege", &luid));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_SUCH_PRIVILEGE));
}

}  // namespace
