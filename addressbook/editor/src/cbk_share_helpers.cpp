// The scan-folder sharing helpers over the computer's network management, account, security
// and policy services.
// Winsock before the Windows headers, as its header asks.
#include <winsock2.h>

#include "cbk_share_helpers.h"

#include <aclapi.h>
#include <lm.h>
#include <ntsecapi.h>
#include <shlobj.h>
#include <wincrypt.h>
#include <winreg.h>

#include <cstring>
#include <vector>

#include "contactbook_share_resource.h"
#include "wtext.h"

namespace {

using WSAStartupFunction = int(WINAPI*)(WORD, LPWSADATA);
using WSACleanupFunction = int(WINAPI*)();
using gethostnameFunction = int(WINAPI*)(char*, int);
using gethostbynameFunction = hostent*(WINAPI*)(const char*);
using inet_ntoaFunction = char*(WINAPI*)(in_addr);

constexpr DWORD kChangeAccess = 0x001301BF;
constexpr DWORD kSidRoom = 96;
constexpr DWORD kDomainRoom = 16;
constexpr int kTries = 100;
const WCHAR kUpper[] = WTEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const WCHAR kLetters[] = WTEXT("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
const WCHAR kDigits[] = WTEXT("0123456789");

// Random bytes from the platform's cryptographic source; false when it cannot give them.
bool RandomBytes(BYTE* out, DWORD n) {
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return false;
    const BOOL ok = CryptGenRandom(provider, n, out);
    CryptReleaseContext(provider, 0);
    return ok != FALSE;
}

// n characters: each with even chance from `letters` or from the digits, equally likely within
// its pool. Drawn from the cryptographic source.
CString PoolCharacters(int n, LPCWSTR letters) {
    std::vector<BYTE> bytes(size_t(n) * 3);
    if (!RandomBytes(bytes.data(), DWORD(bytes.size()))) return CString();
    const size_t letterCount = std::char_traits<WCHAR>::length(letters);
    CString out;
    for (int i = 0; i < n; ++i) {
        const BYTE pool = bytes[size_t(i) * 3];
        const unsigned pick = unsigned(bytes[size_t(i) * 3 + 1]) << 8 | bytes[size_t(i) * 3 + 2];
        const WCHAR c = (pool & 1) ? kDigits[pick % 10] : letters[pick % letterCount];
        out += CString(c, 1);
    }
    return out;
}

bool SameText(LPCWSTR a, LPCWSTR b) { return _wcsicmp(a ? a : WTEXT(""), b ? b : WTEXT("")) == 0; }

// The shares of this computer at level 2; `visit` answers true to stop. The listing's status
// (ERROR_ACCESS_DENIED, another failure, or NERR_Success).
template <class Visit>
NET_API_STATUS EachShare(Visit visit) {
    DWORD resume = 0;
    NET_API_STATUS status;
    do {
        LPBYTE buffer = nullptr;
        DWORD read = 0, total = 0;
        status = NetShareEnum(nullptr, 2, &buffer, MAX_PREFERRED_LENGTH, &read, &total, &resume);
        if (status != NERR_Success && status != ERROR_MORE_DATA) {
            if (buffer) NetApiBufferFree(buffer);
            return status;
        }
        const auto* shares = reinterpret_cast<const SHARE_INFO_2*>(buffer);
        bool stop = false;
        for (DWORD i = 0; i < read && !stop; ++i) stop = visit(shares[i], i, read);
        NetApiBufferFree(buffer);
        if (stop) return NERR_Success;
    } while (status == ERROR_MORE_DATA);
    return status;
}

bool LookUp(LPCWSTR account, BYTE (&sid)[kSidRoom]) {
    DWORD sidSize = kSidRoom, domainSize = kDomainRoom;
    WCHAR domain[kDomainRoom];
    SID_NAME_USE use;
    return account && *account && LookupAccountNameW(nullptr, account, sid, &sidSize, domain, &domainSize, &use);
}

bool NamesSid(LPVOID ace, PSID sid) { return EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, sid) != FALSE; }

void Warn(UINT id) { AfxMessageBox(id, MB_OK, 0); }
void Inform(UINT id) { AfxMessageBox(id, MB_OK | MB_ICONINFORMATION, 0); }

CString Text(UINT id) {
    CString s;
    s.LoadString(id);
    return s;
}

}  // namespace

bool IsValidNameText(LPCWSTR text) {
    if (!text || !*text) return false;
    const size_t n = std::char_traits<WCHAR>::length(text);
    if (text[0] == WTEXT(' ') || text[n - 1] == WTEXT(' ')) return false;
    bool dotsOnly = true;
    static const WCHAR kInvalid[] = WTEXT("\"/:|<>;,*?\\[]+=");
    for (size_t i = 0; i < n; ++i) {
        if (text[i] != WTEXT('.')) dotsOnly = false;
        for (const WCHAR* c = kInvalid; *c; ++c)
            if (text[i] == *c) return false;
    }
    return !dotsOnly;
}

bool IsValidNameString(const CString& text) {
    const CString copy = text;
    return IsValidNameText(copy);
}

bool IsExistingAccount(LPCWSTR name) {
    BYTE sid[kSidRoom];
    return LookUp(name, sid);
}

CString MakeUniqueScanShareName() {
    CString result;
    const NET_API_STATUS status = EachShare([&](const SHARE_INFO_2&, DWORD, DWORD) { return true; });
    if (status != NERR_Success) return CString();
    // Each part of the list is compared with its own candidates; the list comes in one part.
    std::vector<CString> names;
    EachShare([&](const SHARE_INFO_2& s, DWORD, DWORD) {
        names.push_back(s.shi2_netname ? s.shi2_netname : WTEXT(""));
        return false;
    });
    for (int i = 0; i < kTries; ++i) {
        const CString candidate = CString(WTEXT("SCAN_")) + PoolCharacters(8, kUpper) + CString(WTEXT("$"));
        if (candidate.GetLength() != 14) return CString();
        bool clash = false;
        for (const CString& n : names) clash = clash || n == candidate;
        if (!clash) return candidate;
    }
    return result;
}

void MakeUniqueScanUserNameWith(const std::function<bool(const CString&)>& exists, CString& user, CString& password) {
    const CString prefix = Text(IDS_SCAN_USER_PREFIX) + CString(WTEXT("_"));
    for (int i = 0; i < kTries; ++i) {
        user = prefix + PoolCharacters(8, kLetters);
        if (!exists(user)) break;
    }
    password = PoolCharacters(14, kLetters);
}

void MakeUniqueScanUserName(CString& user, CString& password) {
    MakeUniqueScanUserNameWith([](const CString& name) { return IsExistingAccount(name); }, user, password);
}

bool IsUncPath(LPCWSTR path) {
    if (!path) return false;
    const size_t n = std::char_traits<WCHAR>::length(path);
    if (n < 3 || path[0] != WTEXT('\\') || path[1] != WTEXT('\\')) return false;
    for (size_t i = 3; i < n; ++i)
        if (path[i] == WTEXT('\\')) return path[2] != WTEXT('\\');
    return false;
}

void SplitUncPath(LPCWSTR path, CString& host, CString& share, CString& rest) {
    if (!IsUncPath(path)) return;
    const CString p(path);
    const int b = p.Find(WTEXT('\\'), 2);
    const int d = p.Find(WTEXT('\\'), b + 1);
    host = p.Mid(2, b - 2);
    if (d >= 0) {
        share = p.Mid(b + 1, d - b - 1);
        rest = p.Mid(d + 1);
    } else {
        share = p.Mid(b + 1);
        rest = CString();
    }
}

CString GetComputerNameString() {
    WCHAR name[16] = {};
    DWORD size = 16;
    return GetComputerNameW(name, &size) ? CString(name) : CString();
}

CString GetLocalHostAddress() {
    HMODULE ws = LoadLibraryW(WTEXT("Ws2_32.dll"));
    if (!ws) return CString();
    auto startup = reinterpret_cast<WSAStartupFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "WSAStartup")));
    auto cleanup = reinterpret_cast<WSACleanupFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "WSACleanup")));
    auto hostName = reinterpret_cast<gethostnameFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "gethostname")));
    auto byName = reinterpret_cast<gethostbynameFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "gethostbyname")));
    auto toText = reinterpret_cast<inet_ntoaFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "inet_ntoa")));
    CString address;
    WSADATA data{};
    if (startup && cleanup && hostName && byName && toText && startup(MAKEWORD(1, 1), &data) == 0) {
        char name[255] = {};
        const hostent* host = hostName(name, sizeof name) == 0 ? byName(name) : nullptr;
        if (host && host->h_addr_list && host->h_addr_list[0]) {
            in_addr first;
            std::memcpy(&first, host->h_addr_list[0], sizeof first);
            if (const char* text = toText(first)) address = CString(text);
        }
        cleanup();
    }
    FreeLibrary(ws);
    return address;
}

bool IsThisComputer(LPCWSTR host) {
    if (!host || !*host) return false;
    if (SameText(host, GetComputerNameString())) return true;
    const CString address = GetLocalHostAddress();
    return !address.IsEmpty() && SameText(host, address);
}

CString GetShareNameOfFolder(LPCWSTR folder) {
    CString name;
    EachShare([&](const SHARE_INFO_2& s, DWORD, DWORD) {
        if (!s.shi2_path || !SameText(s.shi2_path, folder)) return false;
        name = s.shi2_netname;
        return true;
    });
    return SameText(name, WTEXT("IPC$")) ? CString() : name;
}

CString GetLocalPathOfShare(LPCWSTR host, LPCWSTR shareName) {
    CString path;
    if (!IsThisComputer(host)) return path;
    EachShare([&](const SHARE_INFO_2& s, DWORD, DWORD) {
        if (!s.shi2_netname || !SameText(s.shi2_netname, shareName)) return false;
        path = s.shi2_path ? s.shi2_path : WTEXT("");
        return true;
    });
    return path;
}

bool IsDomainMember() {
    LSA_OBJECT_ATTRIBUTES attributes{};
    LSA_HANDLE policy = nullptr;
    if (LsaOpenPolicy(nullptr, &attributes, POLICY_VIEW_LOCAL_INFORMATION, &policy) != 0) return false;
    PVOID buffer = nullptr;
    bool member = false;
    if (LsaQueryInformationPolicy(policy, PolicyPrimaryDomainInformation, &buffer) == 0 && buffer) {
        member = static_cast<POLICY_PRIMARY_DOMAIN_INFO*>(buffer)->Sid != nullptr;
        LsaFreeMemory(buffer);
    }
    LsaClose(policy);
    return member;
}

int CanUseScanUserAccount() {
    if (MakeUniqueScanShareName().IsEmpty()) return 0;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("SYSTEM\\CurrentControlSet\\Control\\Lsa"), 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return 1;
    DWORD value = 0, size = sizeof value, type = 0;
    const LSTATUS rc = RegQueryValueExW(key, WTEXT("forceguest"), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || size != sizeof value || value != 1) return 1;
    return IsDomainMember() ? 1 : 0;
}

int ShareFolderLocal(LPCWSTR folder, LPCWSTR shareName, LPCWSTR account, LPCWSTR /*password: not used*/) {
    bool exists = false;
    const NET_API_STATUS listed = EachShare([&](const SHARE_INFO_2& s, DWORD, DWORD) {
        exists = s.shi2_netname && SameText(s.shi2_netname, shareName);
        return exists;
    });
    if (exists) return 0;
    if (listed == ERROR_ACCESS_DENIED) return Warn(IDS_FOLDER_NOT_SHARED), -1;
    BYTE sid[kSidRoom];
    if (!LookUp(account, sid)) return Warn(IDS_FOLDER_NOT_SHARED), -1;
    const DWORD aclBytes = sizeof(ACL) + GetLengthSid(sid) + 16;
    std::vector<BYTE> list(aclBytes);
    PACL acl = reinterpret_cast<PACL>(list.data());
    SECURITY_DESCRIPTOR sd{};
    if (!InitializeAcl(acl, aclBytes, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, kChangeAccess, sid) ||
        !InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) || !SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE))
        return Warn(IDS_FOLDER_NOT_SHARED), -1;
    CString name(shareName), remark = Text(IDS_SCAN_SHARE_REMARK), path(folder);
    SHARE_INFO_502 info{};
    info.shi502_netname = const_cast<LPWSTR>(name.GetString());
    info.shi502_type = STYPE_DISKTREE;
    info.shi502_remark = const_cast<LPWSTR>(remark.GetString());
    info.shi502_max_uses = SHI_USES_UNLIMITED;
    info.shi502_path = const_cast<LPWSTR>(path.GetString());
    info.shi502_security_descriptor = &sd;
    DWORD parm = 0;
    if (NetShareAdd(nullptr, 502, reinterpret_cast<LPBYTE>(&info), &parm) != NERR_Success)
        return Warn(IDS_FOLDER_NOT_SHARED), -1;
    SHChangeNotify(SHCNE_NETSHARE, SHCNF_PATHW, folder, nullptr);

    PACL old = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old, nullptr,
                              &current) != ERROR_SUCCESS)
        return Warn(IDS_FOLDER_NOT_SHARED), -1;
    int result = 0;
    bool named = false;
    for (DWORD i = 0; old && i < old->AceCount && !named; ++i) {
        LPVOID ace = nullptr;
        named = GetAce(old, i, &ace) && NamesSid(ace, sid);
    }
    if (old && !named) {
        ACL_SIZE_INFORMATION size{};
        GetAclInformation(old, &size, sizeof size, AclSizeInformation);
        std::vector<BYTE> grown((size.AclBytesInUse + GetLengthSid(sid) + 8 + 3) & ~DWORD(3));
        PACL acl2 = reinterpret_cast<PACL>(grown.data());
        bool ok = InitializeAcl(acl2, DWORD(grown.size()), ACL_REVISION) != FALSE;
        for (DWORD i = 0; ok && i < size.AceCount; ++i) {
            LPVOID ace = nullptr;
            ok = GetAce(old, i, &ace) && AddAce(acl2, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize);
        }
        ok = ok && AddAccessAllowedAceEx(acl2, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kChangeAccess, sid);
        ok = ok && SetNamedSecurityInfoW(const_cast<LPWSTR>(path.GetString()), SE_FILE_OBJECT,
                                         DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                         nullptr, acl2, nullptr) == ERROR_SUCCESS;
        if (!ok) {
            Warn(IDS_FOLDER_NOT_SHARED);
            result = -1;
        }
    }
    LocalFree(current);
    return result;
}

int UnshareFolderLocal(LPCWSTR computer, LPCWSTR shareName, LPCWSTR account, BOOL showDone) {
    const CString folder = GetLocalPathOfShare(computer, shareName);
    if (!folder.IsEmpty()) {
        CString name(shareName);
        if (NetShareDel(nullptr, const_cast<LPWSTR>(name.GetString()), 0) != NERR_Success)
            return Warn(IDS_SHARING_NOT_DISABLED), -1;
        SHChangeNotify(SHCNE_NETSHARE, SHCNF_PATHW, folder.GetString(), nullptr);
    }
    if (!account || !*account) return 0;
    WCHAR self[256] = {};
    DWORD size = 256;
    GetUserNameW(self, &size);
    BYTE sid[kSidRoom];
    if (!SameText(account, self) && !SameText(account, WTEXT("Administrator")) && !folder.IsEmpty() && LookUp(account, sid)) {
        PACL dacl = nullptr;
        PSECURITY_DESCRIPTOR current = nullptr;
        if (GetNamedSecurityInfoW(folder, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                                  &current) == ERROR_SUCCESS) {
            for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
                LPVOID ace = nullptr;
                if (!GetAce(dacl, i, &ace) || !NamesSid(ace, sid)) continue;
                // Failures here leave the folder as it is; the share is gone all the same.
                if (DeleteAce(dacl, i))
                    SetNamedSecurityInfoW(const_cast<LPWSTR>(folder.GetString()), SE_FILE_OBJECT,
                                          DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                          nullptr, dacl, nullptr);
                break;
            }
            LocalFree(current);
        }
    }
    if (showDone) Inform(IDS_SHARING_DISABLED);
    return 0;
}

int CreateScanUserLocal(LPCWSTR user, LPCWSTR password) {
    CString name(user), pass(password), comment = Text(IDS_SCAN_USER_COMMENT), empty;
    USER_INFO_1 info{};
    info.usri1_name = const_cast<LPWSTR>(name.GetString());
    info.usri1_password = const_cast<LPWSTR>(pass.GetString());
    info.usri1_priv = USER_PRIV_USER;
    info.usri1_home_dir = const_cast<LPWSTR>(empty.GetString());
    info.usri1_comment = const_cast<LPWSTR>(comment.GetString());
    info.usri1_flags = UF_SCRIPT | UF_DONT_EXPIRE_PASSWD;
    info.usri1_script_path = const_cast<LPWSTR>(empty.GetString());
    DWORD parm = 0;
    const NET_API_STATUS status = NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), &parm);
    SecureZeroMemory(const_cast<LPWSTR>(pass.GetString()), size_t(pass.GetLength()) * sizeof(WCHAR));
    if (status != NERR_Success) return Warn(IDS_SCAN_USER_NOT_CREATED), -1;
    return 0;
}

int DeleteScanUserLocal(LPCWSTR user, BOOL showDone) {
    if (NetUserDel(nullptr, user) != NERR_Success) return Warn(IDS_SCAN_USER_NOT_DELETED), -1;
    if (showDone) Inform(IDS_SCAN_USER_DELETED);
    return 0;
}
