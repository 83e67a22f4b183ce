// The scan-folder sharing helpers against the simulated machine: names, paths and hosts, the
// shares of this computer, the sharing model's test and the in-process operations.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <aclapi.h>
#include <lm.h>
#include <winreg.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "cbk_share_helpers.h"
#include "plat_ui.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

std::string show(LPCWSTR s) { return plat::toUtf8(s); }

fs::path root() { return plat::hostRoot(); }

TEST(ShareHelpers, NameAndPathChecks) {
    struct Name {
        const char16_t* text;
        bool valid;
    } names[] = {
        {u"", false},         {u" scan", false},     {u"scan ", false},    {u"...", false},
        {u"scan.user", true}, {u"a+b", false},       {u"a=b", false},      {u"a\"b", false},
        {u"Cor_ab12CD34", true}, {u"a\\b", false},   {u"a[b]", false},     {u"x", true},
    };
    for (const Name& n : names) EXPECT_EQ(IsValidNameText(n.text), n.valid) << show(n.text);
    EXPECT_FALSE(IsValidNameString(CString(u"a:b")));

    struct Unc {
        const char16_t* path;
        bool unc;
        const char16_t* host;
        const char16_t* share;
        const char16_t* rest;
    } uncs[] = {
        {u"\\\\host\\share", true, u"host", u"share", u""},
        {u"\\\\host\\share\\sub", true, u"host", u"share", u"sub"},
        {u"\\\\host\\share\\a\\b", true, u"host", u"share", u"a\\b"},
        {u"\\\\host", false, u"-", u"-", u"-"},
        {u"\\\\\\share", false, u"-", u"-", u"-"},
        {u"D:\\Scans", false, u"-", u"-", u"-"},
    };
    for (const Unc& u : uncs) {
        EXPECT_EQ(IsUncPath(u.path), u.unc) << show(u.path);
        CString host(u"-"), share(u"-"), rest(u"-");
        SplitUncPath(u.path, host, share, rest);
        EXPECT_EQ(std::u16string(host.GetString()), u.host) << show(u.path);
        EXPECT_EQ(std::u16string(share.GetString()), u.share) << show(u.path);
        EXPECT_EQ(std::u16string(rest.GetString()), u.rest) << show(u.path);
    }
}

TEST(ShareHelpers, ThisComputerByNameInAnyCaseOrItsAddress) {
    setenv("M714E_COMPUTERNAME", "DESK-7", 1);
    EXPECT_EQ(std::u16string(GetComputerNameString().GetString()), u"DESK-7");
    EXPECT_TRUE(IsThisComputer(u"desk-7"));
    EXPECT_TRUE(IsThisComputer(u"DESK-7"));
    const CString address = GetLocalHostAddress();
    if (!address.IsEmpty()) { EXPECT_TRUE(IsThisComputer(address)) << show(address); }
    EXPECT_FALSE(IsThisComputer(u"localhost"));
    EXPECT_FALSE(IsThisComputer(u"OTHER-PC"));
    EXPECT_FALSE(IsThisComputer(u""));
}

TEST(ShareHelpers, GeneratedNamesAndTheHundredClashingUsers) {
    const CString share = MakeUniqueScanShareName();
    ASSERT_EQ(share.GetLength(), 14);
    EXPECT_EQ(std::u16string(share.Left(5).GetString()), u"SCAN_");
    EXPECT_EQ(share[13], u'$');
    for (int i = 5; i < 13; ++i) EXPECT_TRUE((share[i] >= u'A' && share[i] <= u'Z') || (share[i] >= u'0' && share[i] <= u'9'));

    int asked = 0;
    std::set<std::u16string> seen;
    CString user, password, last;
    MakeUniqueScanUserNameWith(
        [&](const CString& name) {
            ++asked;
            seen.insert(name.GetString());
            last = name;
            return true;  // every candidate is taken
        },
        user, password);
    EXPECT_EQ(asked, 100);
    EXPECT_EQ(user, last) << "the last candidate all the same";
    EXPECT_GT(seen.size(), 95u) << "candidates are new draws";
    EXPECT_EQ(std::u16string(user.Left(4).GetString()), u"Cor_");
    EXPECT_EQ(user.GetLength(), 12);
    EXPECT_EQ(password.GetLength(), 14);
    for (int i = 0; i < password.GetLength(); ++i) EXPECT_TRUE(iswalnum(password[i]));

    MakeUniqueScanUserName(user, password);
    EXPECT_FALSE(IsExistingAccount(user));
    EXPECT_TRUE(IsExistingAccount(plat::hostUserName().c_str()));
}

void setForceGuest(const DWORD* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Control\\Lsa", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (value) RegSetValueExW(key, u"forceguest", 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof *value);
    else RegDeleteValueW(key, u"forceguest");
    RegCloseKey(key);
}

TEST(ShareHelpers, ScanUserAccountUsableUnlessEveryLogonIsTheGuestsInAWorkgroup) {
    const DWORD one = 1, zero = 0;
    struct Case {
        const DWORD* forceguest;
        const char* domain;  // null: a workgroup
        int expected;
    } cases[] = {{&one, nullptr, 0}, {&one, "CORP", 1}, {nullptr, nullptr, 1}, {&zero, nullptr, 1}};
    for (const Case& c : cases) {
        setForceGuest(c.forceguest);
        fs::remove(root() / "machine" / "domain");
        if (c.domain) {
            fs::create_directories(root() / "machine");
            std::ofstream(root() / "machine" / "domain") << c.domain << "\n";
        }
        EXPECT_EQ(IsDomainMember(), c.domain != nullptr);
        EXPECT_EQ(CanUseScanUserAccount(), c.expected) << (c.domain ? c.domain : "workgroup");
    }
    // Without the rights to list the shares no share name can be made: not usable.
    setenv("M714E_ADMIN", "0", 1);
    EXPECT_EQ(CanUseScanUserAccount(), 0);
    unsetenv("M714E_ADMIN");
}

std::vector<std::u16string> folderSids(LPCWSTR folder) {
    std::vector<std::u16string> out;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd))
        return out;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        GetAce(dacl, i, reinterpret_cast<LPVOID*>(&ace));
        LPWSTR t = nullptr;
        ConvertSidToStringSidW(&ace->SidStart, &t);
        out.push_back(t);
        LocalFree(t);
    }
    LocalFree(sd);
    return out;
}

TEST(ShareHelpers, LocalSharingAndUnsharing) {
    fs::create_directories(root() / "drive_d" / "Scans" / "Office");
    plat::ui::ScriptedMessageBoxes boxes({}, IDOK);
    ASSERT_EQ(CreateScanUserLocal(u"Cor_local", u"pw"), 0);
    EXPECT_EQ(CreateScanUserLocal(u"Cor_local", u"pw"), -1);  // taken: its message shown
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].text, u"Unable to create the Scan Service User.");
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetUserGetInfo(nullptr, u"Cor_local", 1, &buffer), DWORD(NERR_Success));
    EXPECT_EQ(std::u16string(reinterpret_cast<USER_INFO_1*>(buffer)->usri1_comment),
              u"Account for the scanner to save the scanned images to PC");
    NetApiBufferFree(buffer);

    const size_t before = folderSids(u"D:\\Scans\\Office").size();
    ASSERT_EQ(ShareFolderLocal(u"D:\\Scans\\Office", u"SCAN_L$", u"Cor_local", u"pw"), 0);
    EXPECT_EQ(folderSids(u"D:\\Scans\\Office").size(), before + 1);
    EXPECT_EQ(std::u16string(GetShareNameOfFolder(u"d:\\scans\\office").GetString()), u"SCAN_L$");
    EXPECT_TRUE(GetShareNameOfFolder(u"").IsEmpty()) << "IPC$, whose path is empty, is never the folder's";
    // An existing share name: nothing changes.
    EXPECT_EQ(ShareFolderLocal(u"D:\\Scans", u"scan_l$", u"Cor_local", u"pw"), 0);
    WCHAR computer[16];
    DWORD size = 16;
    GetComputerNameW(computer, &size);
    EXPECT_EQ(std::u16string(GetLocalPathOfShare(computer, u"SCAN_L$").GetString()), u"D:\\Scans\\Office");
    EXPECT_TRUE(GetLocalPathOfShare(u"OTHER-PC", u"SCAN_L$").IsEmpty());

    // "Administrator" or the logged-on user: the share goes, the folder's list stays.
    plat::ui::clearMessageBoxCalls();
    for (const std::u16string& account : {std::u16string(u"ADMINISTRATOR"), plat::hostUserName()}) {
        ASSERT_EQ(ShareFolderLocal(u"D:\\Scans\\Office", u"SCAN_L$", u"Cor_local", u"pw"), 0);
        const auto kept = folderSids(u"D:\\Scans\\Office");
        EXPECT_EQ(UnshareFolderLocal(computer, u"SCAN_L$", account.c_str(), FALSE), 0);
        EXPECT_TRUE(GetShareNameOfFolder(u"D:\\Scans\\Office").IsEmpty());
        EXPECT_EQ(folderSids(u"D:\\Scans\\Office"), kept) << show(account.c_str());
    }
    // An empty account with the flag: no message.
    ASSERT_EQ(ShareFolderLocal(u"D:\\Scans\\Office", u"SCAN_L$", u"Cor_local", u"pw"), 0);
    EXPECT_EQ(UnshareFolderLocal(computer, u"SCAN_L$", u"", TRUE), 0);
    EXPECT_TRUE(plat::ui::messageBoxCalls().empty());
    // The scan user: its entry goes, and the flag shows that sharing is disabled.
    ASSERT_EQ(ShareFolderLocal(u"D:\\Scans\\Office", u"SCAN_L$", u"Cor_local", u"pw"), 0);
    EXPECT_EQ(UnshareFolderLocal(computer, u"SCAN_L$", u"Cor_local", TRUE), 0);
    EXPECT_EQ(folderSids(u"D:\\Scans\\Office").size(), before);
    ASSERT_EQ(plat::ui::messageBoxCalls().size(), 1u);
    EXPECT_EQ(plat::ui::messageBoxCalls()[0].text, u"The folder sharing has been disabled.");

    ASSERT_EQ(DeleteScanUserLocal(u"Cor_local", TRUE), 0);
    EXPECT_EQ(plat::ui::messageBoxCalls().back().text, u"The Scan Service User has been deleted.");
    EXPECT_EQ(DeleteScanUserLocal(u"Cor_local", FALSE), -1);
    EXPECT_EQ(plat::ui::messageBoxCalls().back().text, u"Unable to delete the Scan Service User.");
    // An account that cannot be looked up: the folder is not shared.
    EXPECT_EQ(ShareFolderLocal(u"D:\\Scans\\Office", u"SCAN_M$", u"Nobody", u"pw"), -1);
    EXPECT_EQ(plat::ui::messageBoxCalls().back().text, u"Unable to share the folder.");
}

}  // namespace
