// The easy-setting object's work: NetAPI for the account and the share, the access-control
// calls for the folder, Winsock for this host's address, the shell's change notification.
// Winsock before the Windows headers, as its header asks.
#include <winsock2.h>

#include "easy_setting_ops.h"

#include <aclapi.h>
#include <lm.h>
#include <shlobj.h>
#include <winreg.h>

#include <cstring>
#include <vector>

#include "cbkutil_text.h"

namespace cbkutil {

namespace {

// Winsock is bound by name, as a 1.1 client of Ws2_32 does.
using WSAStartupFunction = int(WINAPI*)(WORD, LPWSADATA);
using WSACleanupFunction = int(WINAPI*)();
using gethostnameFunction = int(WINAPI*)(char*, int);
using gethostbynameFunction = hostent*(WINAPI*)(const char*);
using inet_ntoaFunction = char*(WINAPI*)(in_addr);

constexpr DWORD kSidRoom = 96;
constexpr DWORD kDomainRoom = 16;

bool SameText(const WString& a, const WString& b) {
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

bool StartsWithFolder(const WString& path, const WString& folder) {
    if (folder.empty() || path.size() <= folder.size()) return false;
    const WString head = path.substr(0, folder.size());
    const bool boundary = folder.back() == WTEXT('\\') || path[folder.size()] == WTEXT('\\');
    return boundary && SameText(head, folder);
}

// Every share of this computer at level 2, until `stop` says so; ERROR_ACCESS_DENIED is
// handed back, other failures end the listing with what was read.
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
        for (DWORD i = 0; i < read && !stop; ++i) stop = visit(shares[i]);
        NetApiBufferFree(buffer);
        if (stop) return NERR_Success;
    } while (status == ERROR_MORE_DATA);
    return status;
}

bool LookUp(const WString& user, BYTE (&sid)[kSidRoom]) {
    DWORD sidSize = kSidRoom, domainSize = kDomainRoom;
    WCHAR domain[kDomainRoom];
    SID_NAME_USE use;
    return LookupAccountNameW(nullptr, user.c_str(), sid, &sidSize, domain, &domainSize, &use) != FALSE;
}

// A list of the old one's entries and one more for the account at the end.
bool WriteListWithEntry(const WString& folder, PACL old, PSID sid) {
    ACL_SIZE_INFORMATION size{};
    if (!GetAclInformation(old, &size, sizeof size, AclSizeInformation)) return false;
    const DWORD bytes = size.AclBytesInUse + GetLengthSid(sid) + 8;
    std::vector<BYTE> list((bytes + 3) & ~DWORD(3));
    PACL acl = reinterpret_cast<PACL>(list.data());
    if (!InitializeAcl(acl, DWORD(list.size()), ACL_REVISION)) return false;
    for (DWORD i = 0; i < size.AceCount; ++i) {
        LPVOID ace = nullptr;
        if (!GetAce(old, i, &ace) || !AddAce(acl, ACL_REVISION, MAXDWORD, ace, static_cast<ACE_HEADER*>(ace)->AceSize))
            return false;
    }
    if (!AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, kChangeAccess, sid))
        return false;
    WString name = folder;
    return SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                 acl, nullptr) == ERROR_SUCCESS;
}

bool NamesSid(LPVOID ace, PSID sid) {
    // Allow and deny entries keep their SID at the same place.
    return EqualSid(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart, sid) != FALSE;
}

WString RegistryText(HKEY root, LPCWSTR key, LPCWSTR value) {
    WCHAR text[MAX_PATH] = {};
    DWORD bytes = sizeof text;
    if (RegGetValueW(root, key, value, RRF_RT_REG_SZ, nullptr, text, &bytes) != ERROR_SUCCESS) return {};
    return text;
}

// The path with "." and ".." resolved and each part in the case the folder stores it; empty
// when a part does not exist or is a link.
WString StoredPath(const WString& path) {
    WCHAR full[MAX_PATH];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    if (n == 0 || n >= MAX_PATH) return {};
    WString in(full, n);
    if (in.size() < 3 || in[1] != WTEXT(':') || in[2] != WTEXT('\\')) return {};  // a drive path only
    WString out = in.substr(0, 3);
    out[0] = WCHAR(towupper(out[0]));
    size_t at = 3;
    while (at < in.size()) {
        size_t end = in.find(WTEXT('\\'), at);
        if (end == WString::npos) end = in.size();
        const WString part = in.substr(at, end - at);
        at = end + 1;
        if (part.empty()) continue;
        WIN32_FIND_DATAW found{};
        const WString probe = out + part;
        HANDLE find = FindFirstFileW(probe.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) return {};
        FindClose(find);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return {};
        out += found.cFileName;
        out += WTEXT('\\');
    }
    if (out.size() > 3) out.pop_back();
    return out;
}

}  // namespace

WString GetLocalComputerName() {
    WCHAR name[16] = {};
    DWORD size = 16;
    return GetComputerNameW(name, &size) ? WString(name, size) : WString();
}

WString GetHostAddress() {
    HMODULE ws = LoadLibraryW(WTEXT("Ws2_32.dll"));
    if (!ws) return {};
    auto startup = reinterpret_cast<WSAStartupFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "WSAStartup")));
    auto cleanup = reinterpret_cast<WSACleanupFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "WSACleanup")));
    auto hostName = reinterpret_cast<gethostnameFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "gethostname")));
    auto byName = reinterpret_cast<gethostbynameFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "gethostbyname")));
    auto toText = reinterpret_cast<inet_ntoaFunction>(reinterpret_cast<void*>(GetProcAddress(ws, "inet_ntoa")));
    WString address;
    WSADATA data{};
    if (startup && cleanup && hostName && byName && toText && startup(MAKEWORD(1, 1), &data) == 0) {
        char name[255] = {};
        if (hostName(name, sizeof name) == 0) {
            const hostent* host = byName(name);
            // A host whose own name does not resolve has no address to match.
            if (host && host->h_addr_list && host->h_addr_list[0]) {
                in_addr first;
                std::memcpy(&first, host->h_addr_list[0], sizeof first);
                if (const char* text = toText(first)) address = AnsiToWide(text);
            }
        }
        cleanup();
    }
    FreeLibrary(ws);
    return address;
}

bool IsLocalServer(const WString& name) {
    if (name.empty()) return false;
    if (SameText(name, GetLocalComputerName())) return true;
    const WString address = GetHostAddress();
    return !address.empty() && SameText(name, address);
}

WString GetSharePath(const WString& shareName) {
    WString path;
    EachShare([&](const SHARE_INFO_2& s) {
        if (!s.shi2_netname || !SameText(s.shi2_netname, shareName)) return false;
        path = s.shi2_path ? s.shi2_path : WTEXT("");
        return true;
    });
    return path;
}

WString ScanFolderRoot() {
    WString root = RegistryText(HKEY_LOCAL_MACHINE, WTEXT("Software\\Corvane\\Contact Ledger"), WTEXT("ScanFolderRoot"));
    if (!root.empty()) return root;
    WCHAR user[257] = {};
    DWORD size = 257;
    if (!GetUserNameW(user, &size)) return {};
    return WTEXT("C:\\Users\\") + WString(user);
}

WString AllowedShareFolder(const WString& path) {
    const WString folder = StoredPath(path), root = StoredPath(ScanFolderRoot());
    if (folder.empty() || root.empty() || folder.size() <= 3) return {};
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
    if (!StartsWithFolder(folder, root)) return {};
    WCHAR windows[MAX_PATH] = {}, programs[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, programs);
    for (const WString& system : {StoredPath(windows), StoredPath(programs)})
        if (!system.empty() && (SameText(folder, system) || StartsWithFolder(folder, system))) return {};
    return folder;
}

bool RemovableShareFolder(const WString& path) {
    if (!AllowedShareFolder(path).empty()) return true;
    // A scan folder deleted since it was shared: its share still goes when its path lies inside
    // the root; an existing folder that is not allowed is never a scan folder.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
    WCHAR full[MAX_PATH];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    const WString root = StoredPath(ScanFolderRoot());
    return n > 0 && n < MAX_PATH && !root.empty() && StartsWithFolder(WString(full, n), root);
}

bool IsScanUserAccount(const WString& user) {
    LPBYTE buffer = nullptr;
    if (NetUserGetInfo(nullptr, user.c_str(), 1, &buffer) != NERR_Success) return false;
    const auto* info = reinterpret_cast<const USER_INFO_1*>(buffer);
    const WString comment = info->usri1_comment ? info->usri1_comment : WTEXT("");
    const bool plain = info->usri1_priv == USER_PRIV_USER;
    NetApiBufferFree(buffer);
    if (!plain || !IsScanAccountComment(comment)) return false;
    // Never the server's own user nor the built-in administrator, whatever their comment says.
    WCHAR self[257] = {};
    DWORD size = 257;
    if (GetUserNameW(self, &size) && SameText(user, self)) return false;
    return !SameText(user, WTEXT("Administrator"));
}

bool CreateScanUser(const WString& user, const WString& password, const WString& comment) {
    if (!IsValidAccountName(user)) return false;
    WString name = user, pass = password, remark = comment, empty;
    USER_INFO_1 info{};
    info.usri1_name = name.data();
    info.usri1_password = pass.data();
    info.usri1_priv = USER_PRIV_USER;
    info.usri1_home_dir = empty.data();
    info.usri1_comment = remark.data();
    info.usri1_flags = UF_SCRIPT | UF_DONT_EXPIRE_PASSWD;
    info.usri1_script_path = empty.data();
    DWORD parm = 0;
    const bool ok = NetUserAdd(nullptr, 1, reinterpret_cast<LPBYTE>(&info), &parm) == NERR_Success;
    SecureZeroMemory(pass.data(), pass.size() * sizeof(WCHAR));
    return ok;
}

bool DeleteScanUser(const WString& user) {
    return IsScanUserAccount(user) && NetUserDel(nullptr, user.c_str()) == NERR_Success;
}

SHORT ShareFolder(const WString& path, const WString& shareName, const WString& user,
                  const WString& remark) {
    bool exists = false;
    const NET_API_STATUS listed = EachShare([&](const SHARE_INFO_2& s) {
        exists = s.shi2_netname && SameText(s.shi2_netname, shareName);
        return exists;
    });
    if (listed == ERROR_ACCESS_DENIED) return kSharesUnreadable;
    if (exists) return kDone;
    BYTE sid[kSidRoom];
    if (!LookUp(user, sid)) return kAccountUnknown;
    const WString folder = AllowedShareFolder(path);
    if (folder.empty()) return kShareNotMade;

    const DWORD aclBytes = sizeof(ACL) + GetLengthSid(sid) + 16;
    std::vector<BYTE> list(aclBytes);
    PACL acl = reinterpret_cast<PACL>(list.data());
    SECURITY_DESCRIPTOR sd{};
    if (!InitializeAcl(acl, aclBytes, ACL_REVISION) || !AddAccessAllowedAce(acl, ACL_REVISION, kChangeAccess, sid) ||
        !InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) || !SetSecurityDescriptorDacl(&sd, TRUE, acl, FALSE))
        return kShareNotMade;
    WString name = shareName, note = remark, where = folder;
    SHARE_INFO_502 info{};
    info.shi502_netname = name.data();
    info.shi502_type = STYPE_DISKTREE;
    info.shi502_remark = note.data();
    info.shi502_permissions = 0;
    info.shi502_max_uses = SHI_USES_UNLIMITED;
    info.shi502_current_uses = 0;
    info.shi502_path = where.data();
    info.shi502_passwd = nullptr;
    info.shi502_reserved = 0;
    info.shi502_security_descriptor = &sd;
    DWORD parm = 0;
    if (NetShareAdd(nullptr, 502, reinterpret_cast<LPBYTE>(&info), &parm) != NERR_Success) return kShareNotMade;
    SHChangeNotify(SHCNE_NETSHARE, SHCNF_PATHW, folder.c_str(), nullptr);

    PACL old = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetNamedSecurityInfoW(folder.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                              nullptr, &current) != ERROR_SUCCESS)
        return kFolderAccessNotSet;
    SHORT code = kDone;
    if (old) {
        bool named = false;
        for (DWORD i = 0; i < old->AceCount && !named; ++i) {
            LPVOID ace = nullptr;
            named = GetAce(old, i, &ace) && NamesSid(ace, sid);
        }
        if (!named && !WriteListWithEntry(folder, old, sid)) code = kFolderAccessNotSet;
    }
    LocalFree(current);
    return code;
}

SHORT UnshareFolder(const WString& server, const WString& shareName, const WString& user) {
    WString path;
    if (IsLocalServer(server)) path = GetSharePath(shareName);
    // Only a share of a scan folder is removed: the shares Windows and others made stay.
    if (!path.empty() && !RemovableShareFolder(path)) return kShareNotDeleted;
    if (!path.empty()) {
        WString name = shareName;
        if (NetShareDel(nullptr, name.data(), 0) != NERR_Success) return kShareNotDeleted;
        SHChangeNotify(SHCNE_NETSHARE, SHCNF_PATHW, path.c_str(), nullptr);
    }
    if (user.empty()) return kDone;
    WCHAR self[257] = {};
    DWORD size = 257;
    GetUserNameW(self, &size);
    if (SameText(user, self) || SameText(user, WTEXT("Administrator"))) return kFolderAccessNotRemoved;
    if (!IsScanUserAccount(user)) return kFolderAccessNotRemoved;
    BYTE sid[kSidRoom];
    if (!LookUp(user, sid)) return kFolderAccessNotRemoved;
    if (path.empty()) return kFolderAccessNotRemoved;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR current = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &current) != ERROR_SUCCESS)
        return kFolderAccessNotRemoved;
    SHORT code = kDone;
    if (dacl) {
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            LPVOID ace = nullptr;
            if (!GetAce(dacl, i, &ace) || !NamesSid(ace, sid)) continue;
            WString name = path;
            if (!DeleteAce(dacl, i) ||
                SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                      DACL_SECURITY_INFORMATION | UNPROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                                      nullptr, dacl, nullptr) != ERROR_SUCCESS)
                code = kFolderAccessNotRemoved;
            break;
        }
    }
    LocalFree(current);
    return code;
}

}  // namespace cbkutil
