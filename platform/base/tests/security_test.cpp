// The process token's groups by the host's administrator setting, another process's token,
// SIDs, descriptors in both forms and the descriptor language, access checks, and files created
// with the access their descriptor grants.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "test_child.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

struct AdminCase {
    const char* setting;  // null: unset
    bool present;
    DWORD attributes;
};

class TokenGroupsBySetting : public ::testing::TestWithParam<AdminCase> {
protected:
    void TearDown() override { unsetenv("M714E_ADMIN"); }
};

TEST_P(TokenGroupsBySetting, AdministratorsGroup) {
    if (GetParam().setting) setenv("M714E_ADMIN", GetParam().setting, 1);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD needed = 0;
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buf(needed);
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buf.data(), needed - 1, &needed));
    ASSERT_TRUE(GetTokenInformation(token, TokenGroups, buf.data(), needed, &needed));
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                         0, 0, &admins));
    EXPECT_EQ(GetLengthSid(admins), 16u);
    auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buf.data());
    const SID_AND_ATTRIBUTES* found = nullptr;
    for (DWORD i = 0; i < groups->GroupCount; ++i)
        if (EqualSid(groups->Groups[i].Sid, admins)) found = &groups->Groups[i];
    EXPECT_EQ(found != nullptr, GetParam().present);
    if (found) {
        EXPECT_EQ(found->Attributes, GetParam().attributes);
    }
    FreeSid(admins);
    EXPECT_TRUE(CloseHandle(token));
    EXPECT_FALSE(GetTokenInformation(token, TokenGroups, buf.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TokenGroupsBySetting,
    ::testing::Values(AdminCase{nullptr, true, SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED},
                      AdminCase{"filtered", true, SE_GROUP_USE_FOR_DENY_ONLY}, AdminCase{"0", false, 0}),
    [](const auto& info) {
        return std::string(info.param.setting ? (info.param.setting[0] == '0' ? "Standard" : "Filtered")
                                              : "Default");
    });

TEST(Descriptors, NewFilesGetTheAccessTheyGrant) {
    const fs::path dir = fs::path(std::getenv("M714E_HOST_ROOT")) / "drive_c";
    fs::create_directories(dir);
    umask(022);
    struct Case {
        const char16_t* sddl;
        fs::perms perms;
    } cases[] = {
        {u"D:P(A;;GA;;;OW)", fs::perms::owner_read | fs::perms::owner_write},
        {u"D:(A;;FR;;;OW)", fs::perms::owner_read},
        {u"D:(A;;GRGW;;;CO)(A;;GR;;;WD)",
         fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read},
    };
    int n = 0;
    for (const Case& c : cases) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ULONG size = 0;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, &size));
        EXPECT_GT(size, 0u);
        SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
        std::u16string name = u"C:\\file" + std::u16string(1, char16_t(u'0' + n++)) + u".txt";
        HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &sa, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        EXPECT_EQ(fs::status(plat::hostPath(name)).permissions() & fs::perms::all, c.perms);
        // An existing file keeps the access it has.
        fs::permissions(plat::hostPath(name), fs::perms::owner_all);
        h = CreateFileW(name.c_str(), GENERIC_READ, 0, &sa, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        CloseHandle(h);
        EXPECT_EQ(fs::status(plat::hostPath(name)).permissions() & fs::perms::all, fs::perms::owner_all);
        LocalFree(sd);
    }
    // Without a descriptor only the owner may use it, as in a Windows user's own folders.
    HANDLE h = CreateFileW(u"C:\\plain.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_EQ(fs::status(dir / "plain.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A descriptor that is no descriptor (an unknown revision) makes no file.
    BYTE foreign[sizeof(SECURITY_DESCRIPTOR)] = {7};
    SECURITY_ATTRIBUTES bad{sizeof bad, foreign, FALSE};
    EXPECT_EQ(CreateFileW(u"C:\\bad.txt", GENERIC_WRITE, 0, &bad, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(fs::exists(dir / "bad.txt"));
}

TEST(Descriptors, TextsThatAreNotUnderstood) {
    for (const char16_t* sddl : {u"", u"X:BA", u"O:XY", u"O:BAO:BA", u"D:(Q;;GA;;;WD)", u"D:(A;;GQ;;;OW)",
                                 u"D:(A;;GA;;;S-1-5-)", u"D:(A;;GA;;OW)", u"D:(A;;GA;;;OW", u"D:(A;XX;GA;;;OW)",
                                 u"D:(A;;0x123456789;;;OW)", u"D:Q(A;;GA;;;OW)", u"S:(AU;SA;GA;;;WD)"}) {
        PSECURITY_DESCRIPTOR sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(1);
        EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
            << plat::toUtf8(sddl);
        EXPECT_EQ(sd, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
}

// Texts that come back as they went: the access tool's descriptor, owner-only files, rights as
// letters and as numbers, inheritance, deny entries, SIDs without a name, a null list.
TEST(Descriptors, TextToBinaryAndBack) {
    for (const char16_t* sddl :
         {u"O:BAG:BAD:(A;;0x3;;;IU)(A;;0x3;;;SY)", u"D:P(A;;GA;;;OW)", u"O:BAG:BAD:(A;;0x3;;;BU)(A;;0x3;;;SY)",
          u"D:(A;;GRGW;;;CO)(A;;GR;;;WD)", u"D:AI(A;OICI;0x1301bf;;;S-1-5-21-1-2-3-1000)(D;;FW;;;AU)",
          u"O:S-1-5-21-9-8-7-1001D:(A;;FA;;;BA)(A;;KR;;;LS)", u"D:NO_ACCESS_CONTROL", u"G:SYD:"}) {
        PSECURITY_DESCRIPTOR sd = nullptr;
        ULONG size = 0;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, &size))
            << plat::toUtf8(sddl);
        EXPECT_TRUE(IsValidSecurityDescriptor(sd));
        EXPECT_EQ(GetSecurityDescriptorLength(sd), size);
        LPWSTR text = nullptr;
        ULONG length = 0;
        ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
            sd, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            &text, &length));
        EXPECT_EQ(plat::toUtf8(text), plat::toUtf8(sddl));
        EXPECT_EQ(length, plat::wlen(text) + 1);
        LocalFree(text);
        LocalFree(sd);
    }
}

// The stored form is Windows' own: the access tool's descriptor byte for byte.
TEST(Descriptors, SelfRelativeLayout) {
    PSECURITY_DESCRIPTOR sd = nullptr;
    ULONG size = 0;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"O:BAG:BAD:(A;;0x3;;;IU)(A;;0x3;;;SY)",
                                                                     SDDL_REVISION_1, &sd, &size));
    const BYTE expected[] = {
        1, 0, 0x04, 0x80, 0x44, 0, 0, 0, 0x54, 0, 0, 0, 0, 0, 0, 0, 0x14, 0, 0, 0,  // header
        2, 0, 0x30, 0, 2, 0, 0, 0,                                                 // list of two
        0, 0, 0x14, 0, 3, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 5, 4, 0, 0, 0,             // IU
        0, 0, 0x14, 0, 3, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 5, 0x12, 0, 0, 0,          // SY
        1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0,                      // owner BA
        1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x20, 2, 0, 0,                      // group BA
    };
    ASSERT_EQ(size, sizeof expected);
    EXPECT_EQ(std::memcmp(sd, expected, size), 0);
    LocalFree(sd);
}

// An absolute descriptor built from its parts, made self-relative, reads back the same, and a
// list or entry that runs past where it may is refused.
TEST(Descriptors, AbsoluteAndSelfRelative) {
    PSID users = nullptr, admins = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidW(u"S-1-5-32-545", &users));
    ASSERT_TRUE(ConvertStringSidToSidW(u"BA", &admins));
    LPWSTR text = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(admins, &text));
    EXPECT_EQ(plat::toUtf8(text), "S-1-5-32-544");
    LocalFree(text);
    alignas(4) BYTE aclBytes[64];
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    ASSERT_TRUE(InitializeAcl(acl, sizeof(ACL) + 2 * (8 + GetLengthSid(users)), ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION, 0x001301BF, users));
    ASSERT_TRUE(AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, 0x1, admins));
    EXPECT_FALSE(AddAccessDeniedAce(acl, ACL_REVISION, 0x1, users));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALLOTTED_SPACE_EXCEEDED));
    SECURITY_DESCRIPTOR abs;
    ASSERT_TRUE(InitializeSecurityDescriptor(&abs, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&abs, TRUE, acl, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&abs, admins, FALSE));
    DWORD needed = 0;
    EXPECT_FALSE(MakeSelfRelativeSD(&abs, nullptr, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> stored(needed);
    ASSERT_TRUE(MakeSelfRelativeSD(&abs, stored.data(), &needed));
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
        stored.data(), SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text, nullptr));
    EXPECT_EQ(plat::toUtf8(text), "O:BAD:(A;;0x1301bf;;;BU)(A;OICI;0x1;;;BA)");
    LocalFree(text);
    BOOL present = FALSE, defaulted = TRUE;
    PACL read = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(stored.data(), &present, &read, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(read, 1, &ace));
    EXPECT_EQ(static_cast<ACE_HEADER*>(ace)->AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    ASSERT_TRUE(DeleteAce(acl, 0));
    EXPECT_EQ(acl->AceCount, 1);
    ASSERT_TRUE(GetAce(acl, 0, &ace));
    EXPECT_EQ(static_cast<ACCESS_ALLOWED_ACE*>(ace)->Mask, 0x1u);

    // The list's size running past the descriptor's block, and an entry past its list.
    PSECURITY_DESCRIPTOR sd = nullptr;
    ULONG size = 0;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(u"O:BAG:BAD:(A;;0x3;;;IU)", SDDL_REVISION_1,
                                                                     &sd, &size));
    auto* dacl = reinterpret_cast<ACL*>(static_cast<BYTE*>(sd) + 20);
    const WORD whole = dacl->AclSize;
    dacl->AclSize = WORD(size);
    EXPECT_FALSE(IsValidSecurityDescriptor(sd));
    dacl->AclSize = whole;
    EXPECT_TRUE(IsValidSecurityDescriptor(sd));
    reinterpret_cast<ACE_HEADER*>(dacl + 1)->AceSize = 16;
    EXPECT_FALSE(IsValidSecurityDescriptor(sd));
    LocalFree(sd);
    LocalFree(users);
    LocalFree(admins);
}

// The host's administrator setting in a process's token, against descriptors of the access
// tool and of the server default: entries for the token's groups grant, a group for deny only
// grants nothing, a deny entry takes away.
TEST(AccessChecks, GrantsWhatTheListGivesTheToken) {
    GENERIC_MAPPING mapping{0x1, 0x2, 0x1, 0x3};
    struct Case {
        const char* admin;
        const char16_t* sddl;
        DWORD desired;
        bool granted;
    } cases[] = {
        {"0", u"O:BAG:BAD:(A;;0x3;;;IU)(A;;0x3;;;SY)", 0x3, true},
        {"0", u"O:BAG:BAD:(A;;0x3;;;BA)(A;;0x3;;;SY)", 0x3, false},
        {"filtered", u"O:BAG:BAD:(A;;0x3;;;BA)(A;;0x3;;;SY)", 0x1, false},
        {"1", u"O:BAG:BAD:(A;;0x3;;;BA)(A;;0x3;;;SY)", 0x3, true},
        {"0", u"O:BAG:BAD:(A;;0x3;;;BU)(A;;0x3;;;SY)", GENERIC_ALL, true},
        {"filtered", u"O:BAG:BAD:(D;;0x1;;;BA)(A;;0x3;;;WD)", 0x1, false},
        {"filtered", u"O:BAG:BAD:(D;;0x1;;;BA)(A;;0x3;;;WD)", 0x2, true},
        {"0", u"O:BAG:BAD:(A;;0x1;;;WD)", 0x3, false},
        {"0", u"O:BAG:BA", 0x3, true},  // no list
        {"0", u"O:BAG:BAD:", 0x1, false},
    };
    for (const Case& c : cases) {
        setenv("M714E_ADMIN", c.admin, 1);
        PSECURITY_DESCRIPTOR sd = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(c.sddl, SDDL_REVISION_1, &sd, nullptr));
        HANDLE token = nullptr;
        ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
        ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
        PRIVILEGE_SET privileges;
        DWORD privilegesLength = sizeof privileges, granted = 0xDEAD;
        BOOL status = FALSE;
        ASSERT_TRUE(AccessCheck(sd, token, c.desired, &mapping, &privileges, &privilegesLength, &granted, &status));
        EXPECT_EQ(bool(status), c.granted) << c.admin << " " << plat::toUtf8(c.sddl);
        DWORD mapped = c.desired;
        MapGenericMask(&mapped, &mapping);
        EXPECT_EQ(granted, c.granted ? mapped : 0u);
        CloseHandle(token);
        RevertToSelf();
        LocalFree(sd);
    }
    unsetenv("M714E_ADMIN");
    // An invalid descriptor is no answer: its list's revision is none (the list's header is
    // whole in the buffer, which a call without a length cannot check).
    BYTE broken[28] = {1, 0, 0x04, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0, 9, 0, 8, 0, 0, 0, 0, 0};
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD granted = 0;
    BOOL status = TRUE;
    EXPECT_FALSE(AccessCheck(broken, token, 1, &mapping, nullptr, nullptr, &granted, &status));
    CloseHandle(token);
}

TEST(AccessChecks, ChildWaits) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "the other process of AnotherProcessKeepsItsStartingSetting";
    FILE* ready = plat::createOwnerFile(fs::path(std::getenv("M714E_HOST_ROOT")) / "child-ready");
    ASSERT_NE(ready, nullptr);
    std::fclose(ready);
    for (;;) ::pause();
}

// Another process's token has the setting that process started with, whatever this one's is.
TEST(AccessChecks, AnotherProcessKeepsItsStartingSetting) {
    if (m714e::test::isChild()) GTEST_SKIP();
    const pid_t child = m714e::test::spawnChild("AccessChecks.ChildWaits", {"M714E_ADMIN=0"});
    ASSERT_GT(child, 0);
    // Until it runs the test program, the child is a copy of this process.
    const fs::path ready = fs::path(std::getenv("M714E_HOST_ROOT")) / "child-ready";
    for (int i = 0; i < 2000 && !fs::exists(ready); ++i) ::usleep(1000);
    ASSERT_TRUE(fs::exists(ready));
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, DWORD(child));
    ASSERT_NE(process, nullptr);
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(process, TOKEN_QUERY, &token));
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID admins = nullptr, interactive = nullptr;
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                         0, &admins));
    ASSERT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_INTERACTIVE_RID, 0, 0, 0, 0, 0, 0, 0, &interactive));
    BOOL member = TRUE;
    ASSERT_TRUE(CheckTokenMembership(token, admins, &member));
    EXPECT_FALSE(member);
    ASSERT_TRUE(CheckTokenMembership(token, interactive, &member));
    EXPECT_TRUE(member);
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_TRUE(member) << "this process is an administrator by default";
    // Acting as the other process's user, the thread is no administrator.
    ASSERT_TRUE(SetThreadToken(nullptr, token));
    ASSERT_TRUE(CheckTokenMembership(nullptr, admins, &member));
    EXPECT_FALSE(member);
    ASSERT_TRUE(RevertToSelf());
    FreeSid(admins);
    FreeSid(interactive);
    CloseHandle(token);
    CloseHandle(process);
    ::kill(child, SIGKILL);
    EXPECT_EQ(m714e::test::waitChild(child), 128 + SIGKILL);
}

}  // namespace

TEST(ThreadTokens, AThreadImpersonatesUntilItReverts) {
    HANDLE token = reinterpret_cast<HANDLE>(1);
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_TOKEN));
    EXPECT_EQ(token, nullptr);
    ASSERT_TRUE(ImpersonateSelf(SecurityImpersonation));
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE, TRUE, &token));
    HANDLE copy = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), token, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_CLOSE_SOURCE));
    EXPECT_NE(copy, token);
    EXPECT_FALSE(CloseHandle(token)) << "closed with the duplication";
    ASSERT_TRUE(RevertToSelf());
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    // Another thread takes the token on and is the only one impersonating.
    bool otherHas = false;
    std::thread other([&] {
        otherHas = SetThreadToken(nullptr, copy) && OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
        if (otherHas) CloseHandle(token);
    });
    other.join();
    EXPECT_TRUE(otherHas);
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    ASSERT_TRUE(SetThreadToken(nullptr, copy));
    ASSERT_TRUE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    CloseHandle(token);
    EXPECT_TRUE(SetThreadToken(nullptr, nullptr));
    EXPECT_FALSE(OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token));
    EXPECT_TRUE(CloseHandle(copy));
    EXPECT_FALSE(SetThreadToken(nullptr, copy));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    HANDLE none = nullptr;
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), copy, GetCurrentProcess(), &none, 0, FALSE, 0));
}
