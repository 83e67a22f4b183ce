// The process token's groups by the host's administrator setting, SIDs, and files created
// with the access their descriptor grants.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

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
    // A descriptor that is none of ours makes no file.
    DWORD foreign[4] = {1, 2, 3, 4};
    SECURITY_ATTRIBUTES bad{sizeof bad, foreign, FALSE};
    EXPECT_EQ(CreateFileW(u"C:\\bad.txt", GENERIC_WRITE, 0, &bad, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(fs::exists(dir / "bad.txt"));
}

TEST(Descriptors, TextsThatAreNotUnderstood) {
    for (const char16_t* sddl : {u"", u"O:BAD:(A;;GA;;;OW)", u"D:", u"D:(D;;GA;;;WD)", u"D:(A;;GQ;;;OW)",
                                 u"D:(A;;GA;;;S-1-5-32-544)", u"D:(A;;GA;;OW)", u"D:(A;;GA;;;OW", u"D:(A;CI;GA;;;OW)"}) {
        PSECURITY_DESCRIPTOR sd = reinterpret_cast<PSECURITY_DESCRIPTOR>(1);
        EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
            << plat::toUtf8(sddl);
        EXPECT_EQ(sd, nullptr);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }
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
