// The elevated server: its registration by regsvr32, its four calls on the machine's accounts,
// shares and folder lists (made in-process, where the caller's own rights apply), and the same
// object bound through the elevation moniker, which answers only the registered address book
// program of the user who asked.
#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <lm.h>
#include <objbase.h>
#include <shlobj.h>
#include <winreg.h>
#include <winuser.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contactbookutil.h"
#include "plat_shell.h"
#include "plat_ui.h"
#include "test_command.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;
using m714e::test::Outcome;

constexpr const char16_t* kClass = u"CLSID\\{B34D44A3-A696-4FEF-BA32-502FD66AE131}";
constexpr const char16_t* kAppId = u"AppID\\{928B5E98-D63F-4258-A207-EF5AE3351A46}";
constexpr const char16_t* kMoniker = u"Elevation:Administrator!new:{B34D44A3-A696-4FEF-BA32-502FD66AE131}";
constexpr DWORD kChange = 0x001301BF;

fs::path root() { return plat::hostRoot(); }

std::u16string modulePath() {
    return plat::windowsPath(fs::absolute(fs::path(M714E_BIN_DIR) / "contactbookutil.so"));
}

int regsvr32(const std::u16string& options) {
    std::u16string line = u"C:\\Windows\\System32\\regsvr32.exe /s " + options + u" \"" + modulePath() + u"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    WaitForSingleObject(pi.hProcess, 30000);
    DWORD code = 0xFFFF;
    GetExitCodeProcess(pi.hProcess, &code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return int(code);
}

void stageMachinePrograms() {
    for (const char* program : {"regsvr32", "dllhost"}) {
        const Outcome staged = m714e::test::runCommand(std::string(M714E_INSTALL_EXE) + " " + program);
        ASSERT_EQ(staged.status, 0) << staged.err;
    }
}

std::u16string text(HKEY root, const std::u16string& key, const char16_t* value) {
    WCHAR buffer[512] = {};
    DWORD bytes = sizeof buffer;
    if (RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, buffer, &bytes) != ERROR_SUCCESS)
        return u"<none>";
    return buffer;
}

bool keyExists(const std::u16string& key) {
    HKEY k = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
    RegCloseKey(k);
    return true;
}

void setMachineText(const char16_t* key, const char16_t* name, const std::u16string& value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD((value.size() + 1) * 2));
    RegCloseKey(k);
}

struct Com {
    Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Com() { CoUninitialize(); }
};

// --- Registration ---

TEST(Registration, TwiceLeavesTheSameKeysAndRemovalKeepsTheRoots) {
    stageMachinePrograms();
    ASSERT_EQ(regsvr32(u""), 0);
    ASSERT_EQ(regsvr32(u""), 0);
    const std::u16string module = modulePath();
    struct Value {
        std::u16string key;
        const char16_t* name;
        std::u16string expected;
    } values[] = {
        {kAppId, nullptr, u"contactbookutil_COR"},
        {kAppId, u"DllSurrogate", u""},
        {u"AppID\\contactbookutil.DLL", u"AppID", u"{928B5E98-D63F-4258-A207-EF5AE3351A46}"},
        {u"contactbookutil.DLL", u"AppID", u"{928B5E98-D63F-4258-A207-EF5AE3351A46}"},
        {u"contactbookutil_Cor.EasySetting.1", nullptr, u"EasySetting Class"},
        {u"contactbookutil_Cor.EasySetting.1\\CLSID", nullptr, u"{B34D44A3-A696-4FEF-BA32-502FD66AE131}"},
        {u"contactbookutil_Cor.EasySetting\\CurVer", nullptr, u"contactbookutil_Cor.EasySetting.1"},
        {kClass, nullptr, u"EasySetting Class"},
        {kClass, u"AppID", u"{928B5E98-D63F-4258-A207-EF5AE3351A46}"},
        {kClass, u"LocalizedString", u"@" + module + u",-100"},
        {std::u16string(kClass) + u"\\ProgID", nullptr, u"contactbookutil_Cor.EasySetting.1"},
        {std::u16string(kClass) + u"\\VersionIndependentProgID", nullptr, u"contactbookutil_Cor.EasySetting"},
        {std::u16string(kClass) + u"\\InprocServer32", nullptr, module},
        {std::u16string(kClass) + u"\\InprocServer32", u"ThreadingModel", u"Apartment"},
        {std::u16string(kClass) + u"\\TypeLib", nullptr, u"{A2C24C0A-1BAD-400C-8BFB-DF3210235BE1}"},
        {u"Interface\\{AE25C7C9-2452-48CC-8D7C-6E7377BCB706}", nullptr, u"IEasySetting"},
    };
    for (const Value& v : values)
        EXPECT_EQ(plat::toUtf8(text(HKEY_CLASSES_ROOT, v.key, v.name)), plat::toUtf8(v.expected))
            << plat::toUtf8(v.key) << " " << (v.name ? plat::toUtf8(v.name) : "(default)");
    DWORD enabled = 0, bytes = sizeof enabled;
    EXPECT_EQ(RegGetValueW(HKEY_CLASSES_ROOT, (std::u16string(kClass) + u"\\Elevation").c_str(), u"Enabled",
                           RRF_RT_REG_DWORD, nullptr, &enabled, &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(enabled, 1u);
    EXPECT_TRUE(keyExists(std::u16string(kClass) + u"\\Programmable"));

    ASSERT_EQ(regsvr32(u"/u"), 0);
    EXPECT_FALSE(keyExists(kClass));
    EXPECT_FALSE(keyExists(u"contactbookutil_Cor.EasySetting"));
    EXPECT_TRUE(keyExists(u"AppID"));
    EXPECT_TRUE(keyExists(u"CLSID"));
}

// --- The calls, in-process ---

// The module loaded here, its object made by its class factory.
struct InProcess {
    HMODULE module = nullptr;
    IEasySetting* object = nullptr;
    typedef HRESULT(STDMETHODCALLTYPE* GetClassObject)(REFCLSID, REFIID, LPVOID*);
    typedef HRESULT(STDMETHODCALLTYPE* CanUnload)();
    CanUnload canUnload = nullptr;
    InProcess() {
        module = LoadLibraryW(modulePath().c_str());
        if (!module) return;
        auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
        canUnload = reinterpret_cast<CanUnload>(GetProcAddress(module, "DllCanUnloadNow"));
        IClassFactory* factory = nullptr;
        if (!get || FAILED(get(CLSID_EasySetting, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) return;
        factory->CreateInstance(nullptr, IID_IEasySetting, reinterpret_cast<void**>(&object));
        factory->Release();
    }
    ~InProcess() {
        if (object) object->Release();
        if (module) FreeLibrary(module);
    }
};

struct Bstr {
    BSTR b;
    explicit Bstr(const char16_t* s) : b(SysAllocString(s)) {}
    ~Bstr() { SysFreeString(b); }
    operator BSTR() const { return b; }
};

const char16_t* kComment = u"Account for the scanner to save the scanned images to PC";

// A machine with the scan folders' root D:\Scans and its folder Office.
void scanFolders() {
    fs::create_directories(root() / "drive_d" / "Scans" / "Office");
    fs::create_directories(root() / "drive_d" / "Other");
    setMachineText(u"Software\\Corvane\\Contact Ledger", u"ScanFolderRoot", u"D:\\Scans");
}

std::vector<std::u16string> shares() {
    std::vector<std::u16string> out;
    LPBYTE buffer = nullptr;
    DWORD read = 0, total = 0;
    if (NetShareEnum(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, nullptr) != NERR_Success) return out;
    for (DWORD i = 0; i < read; ++i) out.push_back(reinterpret_cast<SHARE_INFO_2*>(buffer)[i].shi2_netname);
    NetApiBufferFree(buffer);
    return out;
}

struct AceView {
    std::u16string sid;
    BYTE flags;
    DWORD mask;
};

std::u16string sidOf(const char16_t* account) {
    BYTE sid[96];
    WCHAR domain[32];
    DWORD size = sizeof sid, domainSize = 32;
    SID_NAME_USE use;
    if (!LookupAccountNameW(nullptr, account, sid, &size, domain, &domainSize, &use)) return u"?";
    LPWSTR t = nullptr;
    ConvertSidToStringSidW(sid, &t);
    std::u16string out(t);
    LocalFree(t);
    return out;
}

std::vector<AceView> folderList(const char16_t* path) {
    std::vector<AceView> out;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &sd) !=
        ERROR_SUCCESS)
        return out;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        GetAce(dacl, i, reinterpret_cast<LPVOID*>(&ace));
        LPWSTR t = nullptr;
        ConvertSidToStringSidW(&ace->SidStart, &t);
        out.push_back({t, ace->Header.AceFlags, ace->Mask});
        LocalFree(t);
    }
    LocalFree(sd);
    return out;
}

TEST(EasySetting, SharingGivesTheAccountTheShareAndTheFolderOnce) {
    scanFolders();
    InProcess server;
    ASSERT_NE(server.object, nullptr);
    EXPECT_EQ(server.canUnload(), S_FALSE) << "an object lives";
    ASSERT_EQ(server.object->CreateUser(Bstr(u"Cor_ab12CD34"), Bstr(u"pw"), Bstr(kComment)), S_OK);
    plat::shell::clearChangeNotices();
    const size_t before = folderList(u"D:\\Scans\\Office").size();

    SHORT code = -1;
    ASSERT_EQ(server.object->SetKyoyu(Bstr(u"D:\\Scans\\Office"), Bstr(u"SCAN_AB12CD34$"), Bstr(u"Cor_ab12CD34"),
                                      Bstr(u"pw"), Bstr(u"Sharing"), &code),
              S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(shares(), (std::vector<std::u16string>{u"IPC$", u"SCAN_AB12CD34$"}));
    // The share's own list: exactly one entry, the account's change right.
    LPBYTE buffer = nullptr;
    ASSERT_EQ(NetShareGetInfo(nullptr, const_cast<LPWSTR>(u"scan_ab12cd34$"), 502, &buffer), DWORD(NERR_Success));
    auto* info = reinterpret_cast<SHARE_INFO_502*>(buffer);
    EXPECT_EQ(std::u16string(info->shi502_path), u"D:\\Scans\\Office");
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(info->shi502_security_descriptor, &present, &dacl, &defaulted));
    ASSERT_NE(dacl, nullptr);
    ASSERT_EQ(dacl->AceCount, 1);
    ACCESS_ALLOWED_ACE* ace = nullptr;
    GetAce(dacl, 0, reinterpret_cast<LPVOID*>(&ace));
    EXPECT_EQ(ace->Mask, kChange);
    EXPECT_EQ(ace->Header.AceFlags, 0);
    NetApiBufferFree(buffer);
    // The folder's list: the old entries, then the account's, inheritable by files and folders.
    auto list = folderList(u"D:\\Scans\\Office");
    ASSERT_EQ(list.size(), before + 1);
    EXPECT_EQ(list.back().sid, sidOf(u"Cor_ab12CD34"));
    EXPECT_EQ(list.back().mask, kChange);
    EXPECT_EQ(list.back().flags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
    const auto notices = plat::shell::changeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, SHCNE_NETSHARE);
    EXPECT_EQ(notices[0].item1, u"D:\\Scans\\Office");

    // A share of that name in any case: nothing changes. A folder naming the account already
    // keeps its list under another share name.
    struct Again {
        const char16_t* name;
    } again[] = {{u"scan_ab12cd34$"}, {u"SCAN_OTHER$"}};
    for (const Again& a : again) {
        code = -1;
        EXPECT_EQ(server.object->SetKyoyu(Bstr(u"D:\\Scans\\Office"), Bstr(a.name), Bstr(u"Cor_ab12CD34"), Bstr(u""),
                                          Bstr(u""), &code),
                  S_OK);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(folderList(u"D:\\Scans\\Office").size(), before + 1) << plat::toUtf8(a.name);
    }
    EXPECT_EQ(shares().size(), 3u);
}

TEST(EasySetting, SharingRefusals) {
    scanFolders();
    fs::create_directory_symlink(root() / "drive_d" / "Other", root() / "drive_d" / "Scans" / "Link");
    InProcess server;
    ASSERT_NE(server.object, nullptr);
    ASSERT_EQ(server.object->CreateUser(Bstr(u"Cor_x"), Bstr(u"pw"), Bstr(kComment)), S_OK);
    struct Case {
        const char16_t* path;
        const char16_t* user;
        SHORT code;
    } cases[] = {
        {u"D:\\Scans\\Office", u"Nobody", 3},            // an unknown account
        {u"D:\\Other", u"Cor_x", 4},                     // outside the root
        {u"D:\\Scans\\..\\Other", u"Cor_x", 4},          // outside through ".."
        {u"D:\\Scans\\Link", u"Cor_x", 4},               // outside through a link
        {u"D:\\Scans", u"Cor_x", 4},                     // the root itself
        {u"D:\\", u"Cor_x", 4},                          // a drive root
        {u"D:\\Scans\\Missing", u"Cor_x", 4},            // no such folder
        {u"C:\\Windows", u"Cor_x", 4},
    };
    for (const Case& c : cases) {
        SHORT code = -1;
        EXPECT_EQ(server.object->SetKyoyu(Bstr(c.path), Bstr(u"SCAN_T$"), Bstr(c.user), Bstr(u""), Bstr(u""), &code),
                  S_FALSE)
            << plat::toUtf8(c.path);
        EXPECT_EQ(code, c.code) << plat::toUtf8(c.path);
        EXPECT_EQ(shares(), (std::vector<std::u16string>{u"IPC$"})) << plat::toUtf8(c.path);
    }
    // Without the administrator's rights the shares cannot be listed: code 2.
    setenv("M714E_ADMIN", "filtered", 1);
    SHORT code = -1;
    EXPECT_EQ(server.object->SetKyoyu(Bstr(u"D:\\Scans\\Office"), Bstr(u"SCAN_T$"), Bstr(u"Cor_x"), Bstr(u""),
                                      Bstr(u""), &code),
              S_FALSE);
    EXPECT_EQ(code, 2);
    unsetenv("M714E_ADMIN");
}

TEST(EasySetting, ClearingRemovesTheShareAndTheAccountsEntry) {
    scanFolders();
    InProcess server;
    ASSERT_NE(server.object, nullptr);
    WCHAR computer[16];
    DWORD size = 16;
    GetComputerNameW(computer, &size);
    ASSERT_EQ(server.object->CreateUser(Bstr(u"Cor_clear"), Bstr(u"pw"), Bstr(kComment)), S_OK);
    struct Case {
        const char16_t* server;  // null: this computer's name
        const char16_t* user;
        SHORT code;
        bool shareGone;
        bool entryGone;
    } cases[] = {
        {u"OTHER-PC", u"Cor_clear", 7, false, false},  // a foreign server: no share deleted
        {u"OTHER-PC", u"", 0, false, false},
        {nullptr, u"", 0, true, false},                 // an empty user: only the share goes
        {nullptr, u"administrator", 7, true, false},    // the share goes, the folder is not touched
        {nullptr, u"Cor_clear", 0, true, true},         // the entry, last in the list, goes
    };
    for (const Case& c : cases) {
        SHORT code = -1;
        ASSERT_EQ(server.object->SetKyoyu(Bstr(u"D:\\Scans\\Office"), Bstr(u"SCAN_C$"), Bstr(u"Cor_clear"), Bstr(u""),
                                          Bstr(u""), &code),
                  S_OK);
        const size_t withEntry = folderList(u"D:\\Scans\\Office").size();
        code = -1;
        const HRESULT hr = server.object->ClearKyoyu(Bstr(c.server ? c.server : computer), Bstr(u"scan_c$"),
                                                     Bstr(c.user), &code);
        EXPECT_EQ(hr, c.code == 0 ? S_OK : S_FALSE) << plat::toUtf8(c.user);
        EXPECT_EQ(code, c.code) << plat::toUtf8(c.user);
        EXPECT_EQ(shares().size() == 1, c.shareGone) << plat::toUtf8(c.user);
        const auto list = folderList(u"D:\\Scans\\Office");
        EXPECT_EQ(list.size(), c.entryGone ? withEntry - 1 : withEntry) << plat::toUtf8(c.user);
        if (c.entryGone) {
            for (const AceView& a : list) EXPECT_NE(a.sid, sidOf(u"Cor_clear"));
        }
        // Put the machine back for the next case: no share, no entry.
        if (!c.shareGone) server.object->ClearKyoyu(Bstr(computer), Bstr(u"SCAN_C$"), Bstr(u""), &code);
    }
}

TEST(EasySetting, ClearingRemovesTheShareOfADeletedScanFolderButNoOtherShare) {
    scanFolders();
    fs::create_directories(root() / "drive_d" / "Scans" / "Gone");
    InProcess server;
    ASSERT_NE(server.object, nullptr);
    ASSERT_EQ(server.object->CreateUser(Bstr(u"Cor_gone"), Bstr(u"pw"), Bstr(kComment)), S_OK);
    SHORT code = -1;
    ASSERT_EQ(server.object->SetKyoyu(Bstr(u"D:\\Scans\\Gone"), Bstr(u"SCAN_G$"), Bstr(u"Cor_gone"), Bstr(u""),
                                      Bstr(u""), &code),
              S_OK);
    fs::remove(root() / "drive_d" / "Scans" / "Gone");
    // Another's share of a folder outside the root.
    SHARE_INFO_502 info{};
    info.shi502_netname = const_cast<LPWSTR>(u"Other");
    info.shi502_type = STYPE_DISKTREE;
    info.shi502_max_uses = SHI_USES_UNLIMITED;
    info.shi502_path = const_cast<LPWSTR>(u"D:\\Other");
    ASSERT_EQ(NetShareAdd(nullptr, 502, reinterpret_cast<LPBYTE>(&info), nullptr), DWORD(NERR_Success));
    WCHAR computer[16];
    DWORD size = 16;
    GetComputerNameW(computer, &size);
    EXPECT_EQ(server.object->ClearKyoyu(Bstr(computer), Bstr(u"SCAN_G$"), Bstr(u""), &code), S_OK);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(server.object->ClearKyoyu(Bstr(computer), Bstr(u"Other"), Bstr(u""), &code), S_FALSE);
    EXPECT_EQ(code, 6);
    EXPECT_EQ(shares(), (std::vector<std::u16string>{u"IPC$", u"Other"}));
}

TEST(EasySetting, OnlyTheServersOwnAccountsAreDeleted) {
    scanFolders();
    InProcess server;
    ASSERT_NE(server.object, nullptr);
    // An account made with another comment (someone else's) is not the server's to delete.
    ASSERT_EQ(server.object->CreateUser(Bstr(u"Someone"), Bstr(u"pw"), Bstr(u"a person's account")), S_OK);
    EXPECT_EQ(server.object->DeleteUser(Bstr(u"Someone")), S_FALSE);
    EXPECT_EQ(server.object->DeleteUser(Bstr(u"User")), S_FALSE);  // the logged-on user
    EXPECT_EQ(server.object->DeleteUser(Bstr(u"Nobody")), S_FALSE);
    EXPECT_EQ(server.object->CreateUser(Bstr(u"bad/name"), Bstr(u"pw"), Bstr(kComment)), S_FALSE);
    EXPECT_EQ(server.object->CreateUser(Bstr(u"Cor_mine"), Bstr(u"pw"), Bstr(kComment)), S_OK);
    EXPECT_EQ(server.object->CreateUser(Bstr(u"cor_MINE"), Bstr(u"pw"), Bstr(kComment)), S_FALSE);
    EXPECT_EQ(server.object->DeleteUser(Bstr(u"Cor_mine")), S_OK);
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Someone", 0, &buffer), DWORD(NERR_Success));
    NetApiBufferFree(buffer);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Cor_mine", 0, &buffer), DWORD(NERR_UserNotFound));
}

// --- Through the elevation moniker ---

HRESULT bindElevated(IEasySetting** out) {
    BIND_OPTS3 options{};
    options.cbStruct = sizeof options;
    options.dwClassContext = CLSCTX_LOCAL_SERVER;
    *out = nullptr;
    return CoGetObject(kMoniker, reinterpret_cast<BIND_OPTS*>(&options), IID_IEasySetting, reinterpret_cast<void**>(out));
}

std::u16string thisProgram() {
    WCHAR path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::u16string(path, n);
}

TEST(Elevated, AnswersTheRegisteredProgramOnlyAndAsksConsentOnce) {
    stageMachinePrograms();
    ASSERT_EQ(regsvr32(u""), 0);
    scanFolders();
    Com com;
    // This program registered as the address book (the machine's values are written by an
    // administrator, before this process runs with filtered rights).
    setMachineText(u"Software\\Corvane\\Contact Ledger\\pelmor", u"CBKNAME", thisProgram());
    setenv("M714E_ADMIN", "filtered", 1);
    plat::ui::ScriptedMessageBoxes boxes({IDYES});
    IEasySetting* first = nullptr;
    IEasySetting* second = nullptr;
    ASSERT_EQ(bindElevated(&first), S_OK);
    ASSERT_EQ(bindElevated(&second), S_OK);
    const auto prompts = plat::ui::messageBoxCalls();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_NE(prompts[0].text.find(u"Program name: Contact Ledger"), std::u16string::npos);
    // Served with the administrator's rights this process lacks.
    EXPECT_EQ(first->CreateUser(Bstr(u"Cor_elev"), Bstr(u"pw"), Bstr(kComment)), S_OK);
    SHORT code = -1;
    EXPECT_EQ(second->SetKyoyu(Bstr(u"D:\\Scans\\Office"), Bstr(u"SCAN_E$"), Bstr(u"Cor_elev"), Bstr(u""), Bstr(u""),
                               &code),
              S_OK);
    EXPECT_EQ(code, 0);

    // Another program of the same user: every call refused, nothing changed.
    unsetenv("M714E_ADMIN");
    setMachineText(u"Software\\Corvane\\Contact Ledger\\pelmor", u"CBKNAME",
                   u"C:\\Program Files\\Corvane\\Contact Ledger\\contactbook");
    setenv("M714E_ADMIN", "filtered", 1);
    EXPECT_EQ(first->CreateUser(Bstr(u"Cor_foreign"), Bstr(u"pw"), Bstr(kComment)), S_FALSE);
    EXPECT_EQ(first->DeleteUser(Bstr(u"Cor_elev")), S_FALSE);
    code = -1;
    EXPECT_EQ(first->SetKyoyu(Bstr(u"D:\\Scans\\Office"), Bstr(u"SCAN_F$"), Bstr(u"Cor_elev"), Bstr(u""), Bstr(u""),
                              &code),
              S_FALSE);
    EXPECT_EQ(code, 2);
    code = -1;
    WCHAR computer[16];
    DWORD size = 16;
    GetComputerNameW(computer, &size);
    EXPECT_EQ(first->ClearKyoyu(Bstr(computer), Bstr(u"SCAN_E$"), Bstr(u""), &code), S_FALSE);
    EXPECT_EQ(code, 6);
    first->Release();
    second->Release();
    unsetenv("M714E_ADMIN");
    EXPECT_EQ(shares(), (std::vector<std::u16string>{u"IPC$", u"SCAN_E$"}));
    LPBYTE buffer = nullptr;
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Cor_elev", 1, &buffer), DWORD(NERR_Success));
    NetApiBufferFree(buffer);
    EXPECT_EQ(NetUserGetInfo(nullptr, u"Cor_foreign", 1, &buffer), DWORD(NERR_UserNotFound));
}

TEST(Elevated, ARefusedConsentStartsNothingAndTheNextBindAsksAgain) {
    stageMachinePrograms();
    ASSERT_EQ(regsvr32(u""), 0);
    Com com;
    setenv("M714E_ADMIN", "filtered", 1);
    plat::ui::ScriptedMessageBoxes boxes({IDNO, IDNO});
    IEasySetting* setting = nullptr;
    EXPECT_EQ(bindElevated(&setting), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(bindElevated(&setting), HRESULT_FROM_WIN32(ERROR_CANCELLED));
    EXPECT_EQ(plat::ui::messageBoxCalls().size(), 2u);
    unsetenv("M714E_ADMIN");
}

}  // namespace
