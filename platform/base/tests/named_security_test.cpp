// Files' and folders' access lists by name, and the computer's domain membership.
#include <gtest/gtest.h>
#include <aclapi.h>
#include <ntsecapi.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

fs::path root() { return fs::path(std::getenv("M714E_HOST_ROOT")); }

struct Entry {
    std::u16string trustee;  // as the descriptor language names it
    BYTE type;
    BYTE flags;
    DWORD mask;
    bool operator==(const Entry&) const = default;
};

std::u16string sidName(PSID sid) {
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) return u"?";
    std::u16string out(text);
    LocalFree(text);
    return out;
}

std::u16string named(const char16_t* shortName) {
    PSID sid = nullptr;
    if (!ConvertStringSidToSidW(shortName, &sid)) return u"?";
    std::u16string out = sidName(sid);
    LocalFree(sid);
    return out;
}

std::vector<Entry> entries(PACL acl) {
    std::vector<Entry> out;
    for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(acl, i, reinterpret_cast<LPVOID*>(&ace))) break;
        out.push_back({sidName(&ace->SidStart), ace->Header.AceType, ace->Header.AceFlags, ace->Mask});
    }
    return out;
}

// The object's list as entries; false when it cannot be read.
bool listOf(const char16_t* path, std::vector<Entry>& out, SECURITY_DESCRIPTOR_CONTROL* control = nullptr) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) !=
        ERROR_SUCCESS)
        return false;
    out = entries(dacl);
    DWORD revision = 0;
    if (control) GetSecurityDescriptorControl(sd, control, &revision);
    LocalFree(sd);
    return true;
}

// A list of the entries, in order.
std::vector<BYTE> aclOf(const std::vector<std::pair<const char16_t*, std::pair<BYTE, DWORD>>>& list) {
    std::vector<BYTE> acl(1024);
    InitializeAcl(reinterpret_cast<PACL>(acl.data()), DWORD(acl.size()), ACL_REVISION);
    for (const auto& [trustee, flagsMask] : list) {
        PSID sid = nullptr;
        ConvertStringSidToSidW(trustee, &sid);
        AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl.data()), ACL_REVISION, flagsMask.first, flagsMask.second, sid);
        LocalFree(sid);
    }
    return acl;
}

const DWORD kChange = 0x001301BF;

TEST(NamedSecurity, FolderWithoutAListHasTheMachinesDefault) {
    fs::create_directories(root() / "drive_d" / "Scans");
    fs::permissions(root() / "drive_d" / "Scans", fs::perms::owner_all);
    std::vector<Entry> list;
    ASSERT_TRUE(listOf(u"D:\\Scans", list));
    const BYTE inheritedByAll = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERITED_ACE;
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], (Entry{named(u"SY"), ACCESS_ALLOWED_ACE_TYPE, inheritedByAll, 0x001F01FF}));
    EXPECT_EQ(list[1], (Entry{named(u"BA"), ACCESS_ALLOWED_ACE_TYPE, inheritedByAll, 0x001F01FF}));
    EXPECT_EQ(list[2].mask, 0x001F01FFu);

    // Others may read the folder: the users read it too.
    fs::permissions(root() / "drive_d" / "Scans", fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
    ASSERT_TRUE(listOf(u"D:\\Scans", list));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3], (Entry{named(u"BU"), ACCESS_ALLOWED_ACE_TYPE, inheritedByAll, 0x001200A9}));

    PSECURITY_DESCRIPTOR sd = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(u"D:\\Nothing", SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    nullptr, nullptr, &sd),
              DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetNamedSecurityInfoW(u"D:\\Scans", SE_PRINTER, DACL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                    nullptr, &sd),
              DWORD(ERROR_INVALID_PARAMETER));
}

TEST(NamedSecurity, WrittenListIsReadBackInOrderAndInheritedByNewFilesAndFolders) {
    fs::create_directories(root() / "drive_d" / "Scans");
    std::vector<BYTE> acl = aclOf({{u"SY", {0, 0x001F01FF}},
                                   {u"BU", {CONTAINER_INHERIT_ACE, 0x001200A9}},
                                   {u"AU", {OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kChange}}});
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"d:\\SCANS"), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, reinterpret_cast<PACL>(acl.data()), nullptr),
              DWORD(ERROR_SUCCESS));
    std::vector<Entry> list;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    ASSERT_TRUE(listOf(u"D:\\Scans", list, &control));
    EXPECT_EQ(list, (std::vector<Entry>{{named(u"SY"), 0, 0, 0x001F01FF},
                                        {named(u"BU"), 0, CONTAINER_INHERIT_ACE, 0x001200A9},
                                        {named(u"AU"), 0, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kChange}}));
    EXPECT_FALSE(control & SE_DACL_PROTECTED);

    // Made afterwards: a file takes the object-inheritable entries, a folder two levels down the
    // container-inheritable ones, all marked inherited.
    std::ofstream(root() / "drive_d" / "Scans" / "page.pdf") << "x";
    fs::create_directories(root() / "drive_d" / "Scans" / "a" / "b");
    ASSERT_TRUE(listOf(u"D:\\Scans\\page.pdf", list));
    EXPECT_EQ(list, (std::vector<Entry>{{named(u"AU"), 0, INHERITED_ACE, kChange}}));
    ASSERT_TRUE(listOf(u"D:\\Scans\\a\\b", list));
    EXPECT_EQ(list, (std::vector<Entry>{{named(u"BU"), 0, CONTAINER_INHERIT_ACE | INHERITED_ACE, 0x001200A9},
                                        {named(u"AU"), 0, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERITED_ACE,
                                         kChange}}));

    // A link names its target's list; protection is kept until it is lifted.
    fs::create_directory_symlink(root() / "drive_d" / "Scans", root() / "drive_d" / "Link");
    ASSERT_TRUE(listOf(u"D:\\Link", list));
    EXPECT_EQ(list.size(), 3u);
    std::vector<BYTE> one = aclOf({{u"SY", {0, 0x001F01FF}}});
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"D:\\Scans"), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    reinterpret_cast<PACL>(one.data()), nullptr),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"D:\\Scans"), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, reinterpret_cast<PACL>(one.data()), nullptr),
              DWORD(ERROR_SUCCESS));
    ASSERT_TRUE(listOf(u"D:\\Scans", list, &control));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    EXPECT_EQ(list.size(), 1u);
}

TEST(NamedSecurity, AListDoesNotOutliveItsFolderNorSurviveDamage) {
    const fs::path folder = root() / "drive_d" / "Scans";
    fs::create_directories(folder);
    std::vector<BYTE> acl = aclOf({{u"AU", {0, kChange}}});
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"D:\\Scans"), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, reinterpret_cast<PACL>(acl.data()), nullptr),
              DWORD(ERROR_SUCCESS));
    std::vector<Entry> list;
    ASSERT_TRUE(listOf(u"D:\\Scans", list));
    ASSERT_EQ(list.size(), 1u);
    // Another folder put at the same path (the first moved away, so it keeps its inode) does
    // not take the list.
    fs::rename(folder, root() / "drive_d" / "Moved");
    fs::create_directories(folder);
    ASSERT_TRUE(listOf(u"D:\\Scans", list));
    ASSERT_GE(list.size(), 3u) << "the default again";
    EXPECT_EQ(list[0].trustee, named(u"SY"));

    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"D:\\Scans"), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, reinterpret_cast<PACL>(acl.data()), nullptr),
              DWORD(ERROR_SUCCESS));
    for (const auto& e : fs::directory_iterator(root() / "machine" / "security" / "files")) {
        std::ifstream in(e.path());
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const size_t at = text.find("acl=");
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 4, 4, "ff00");  // a list claiming more entries than it holds
        std::ofstream(e.path(), std::ios::trunc) << text;
    }
    ASSERT_TRUE(listOf(u"D:\\Scans", list));
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list[0].trustee, named(u"SY"));

    // Only the list may be written; a malformed list is refused.
    EXPECT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"D:\\Scans"), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                    nullptr, nullptr, nullptr, nullptr),
              DWORD(ERROR_INVALID_PARAMETER));
    ACL bad{ACL_REVISION, 0, 8, 3, 0};
    EXPECT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(u"D:\\Scans"), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &bad, nullptr),
              DWORD(ERROR_INVALID_ACL));
}

TEST(LocalPolicy, PrimaryDomainIsTheWorkgroupUntilTheComputerJoinsADomain) {
    struct Case {
        const char* domainFile;  // null: none
        const char16_t* name;
        bool sid;
    } cases[] = {{nullptr, u"WORKGROUP", false}, {"CORP\n", u"CORP", true}};
    for (const Case& c : cases) {
        fs::remove(root() / "machine" / "domain");
        if (c.domainFile) {
            fs::create_directories(root() / "machine");
            std::ofstream(root() / "machine" / "domain") << c.domainFile;
        }
        LSA_OBJECT_ATTRIBUTES attributes{};
        LSA_HANDLE policy = nullptr;
        ASSERT_EQ(LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy), STATUS_SUCCESS);
        PVOID buffer = nullptr;
        ASSERT_EQ(LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer), STATUS_SUCCESS);
        auto* info = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(buffer);
        EXPECT_EQ(std::u16string(info->Name.Buffer, info->Name.Length / 2), c.name);
        EXPECT_EQ(info->Sid != nullptr, c.sid);
        if (info->Sid) { EXPECT_TRUE(IsValidSid(info->Sid)); }
        EXPECT_EQ(LsaFreeMemory(buffer), STATUS_SUCCESS);
        EXPECT_EQ(LsaClose(policy), STATUS_SUCCESS);
        EXPECT_EQ(LsaClose(policy), STATUS_INVALID_HANDLE);
    }
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    WCHAR other[] = u"OTHER-PC";
    LSA_UNICODE_STRING system{USHORT(8 * 2), USHORT(9 * 2), other};
    EXPECT_EQ(LsaOpenPolicy(&system, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy), STATUS_INVALID_PARAMETER);
}

}  // namespace
