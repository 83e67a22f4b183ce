// The tokens of the machine's one user (its groups by each process's administrator setting),
// SIDs and privileges.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "security_internal.h"
#include "win/crt.h"
#include "win/errors.h"
#include "win/memory.h"
#include "win/plat.h"
#include "win/process.h"
#include "win/security.h"
#include "win/sync.h"

namespace plat::security {

namespace {

// The privileges the process's user holds, by number, and whether each is enabled now.
struct Privilege {
    DWORD number;
    const char16_t* name;
    bool enabledByDefault;
};
// The numbers are Windows' own; SeTcbPrivilege is the system's and no user's.
const Privilege kPrivileges[] = {
    {3, u"SeAssignPrimaryTokenPrivilege", false}, {5, u"SeIncreaseQuotaPrivilege", false},
    {7, u"SeTcbPrivilege", false},                {8, u"SeSecurityPrivilege", false},
    {9, u"SeTakeOwnershipPrivilege", false},      {10, u"SeLoadDriverPrivilege", false},
    {12, u"SeSystemtimePrivilege", false},        {17, u"SeBackupPrivilege", false},
    {18, u"SeRestorePrivilege", false},           {19, u"SeShutdownPrivilege", false},
    {20, u"SeDebugPrivilege", false},             {23, u"SeChangeNotifyPrivilege", true},
    {29, u"SeImpersonatePrivilege", true},        {30, u"SeCreateGlobalPrivilege", true},
};
const DWORD kStandardUserPrivileges[] = {19, 23};
const DWORD kSystemOnlyPrivilege = 7;

class TokenObject : public plat::KernelObject {
public:
    std::mutex lock;
    std::map<DWORD, bool> enabled;  // the privileges held; filled on first use
    // Another process's token keeps the setting that process started with; this process's own
    // follows its setting as it is now.
    std::optional<Admin> fixed;
    Admin admin() const { return fixed ? *fixed : adminSetting(); }
};

// The calling thread's impersonation token, null while it acts as the process.
thread_local std::shared_ptr<TokenObject> t_impersonation;

Admin settingFromText(const char* v) {
    if (!v || !*v || std::strcmp(v, "1") == 0) return Admin::Yes;
    if (std::strcmp(v, "filtered") == 0) return Admin::Filtered;
    return Admin::No;
}

// The setting another process of the machine started with, as its environment at its start
// holds it (the kernel's copy, which the process cannot rewrite later); nullopt when it cannot
// be read.
std::optional<Admin> startingSetting(DWORD pid) {
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/environ").c_str(), "rb");
    if (!f) return std::nullopt;
    std::string all;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) all.append(chunk, n);
    std::fclose(f);
    const char* value = nullptr;
    std::string found;
    for (size_t at = 0; at < all.size();) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        if (all.compare(at, 11, "M714E_ADMIN") == 0 && end > at + 11 && all[at + 11] == '=') {
            found = all.substr(at + 12, end - at - 12);
            value = found.c_str();
        }
        at = end + 1;
    }
    return settingFromText(value);
}

}  // namespace

// M714E_ADMIN, read on every call so a test can change it.
Admin adminSetting() { return settingFromText(std::getenv("M714E_ADMIN")); }

}  // namespace plat::security

bool plat::hostUserIsAdministrator() { return plat::security::adminSetting() == plat::security::Admin::Yes; }

namespace plat::security {

// A logged-on user's groups: everyone, the users, the interactive users (the service users for
// a service's process) and the authenticated users, and the administrators as the setting says.
std::vector<Group> tokenGroups(Admin admin) {
    constexpr DWORD kOn = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
    std::vector<Group> groups = {{1, {SECURITY_WORLD_RID}, kOn},
                                 {5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}, kOn},
                                 {5, {plat::hostRunsAsService() ? DWORD(SECURITY_SERVICE_RID)
                                                                : DWORD(SECURITY_INTERACTIVE_RID)}, kOn},
                                 {5, {SECURITY_AUTHENTICATED_USER_RID}, kOn}};
    switch (admin) {
        case Admin::Yes: groups.push_back({5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, kOn}); break;
        case Admin::Filtered:
            groups.push_back({5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, SE_GROUP_USE_FOR_DENY_ONLY});
            break;
        case Admin::No: break;
    }
    return groups;
}

namespace {

DWORD sidLength(BYTE subAuthorities) { return DWORD(8 + 4 * subAuthorities); }

void writeSid(BYTE* at, BYTE authority, const std::vector<DWORD>& rids) {
    SID head{};
    head.Revision = 1;
    head.SubAuthorityCount = BYTE(rids.size());
    head.IdentifierAuthority.Value[5] = authority;
    std::memcpy(at, &head, 8);
    std::memcpy(at + 8, rids.data(), rids.size() * 4);
}

}  // namespace

Admin tokenAdmin(HANDLE token) {
    if (token) {
        std::shared_ptr<TokenObject> t = plat::lookupHandleAs<TokenObject>(token);
        return t ? t->admin() : adminSetting();
    }
    return t_impersonation ? t_impersonation->admin() : adminSetting();
}

bool isToken(HANDLE token) { return plat::lookupHandleAs<TokenObject>(token) != nullptr; }

}  // namespace plat::security

using namespace plat::security;

extern "C" {

WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD, PHANDLE TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *TokenHandle = nullptr;
    // Every process of the machine runs as its one user: any process's token is that user's,
    // with the groups its own administrator setting gives it.
    auto token = std::make_shared<TokenObject>();
    if (ProcessHandle != GetCurrentProcess()) {
        const DWORD pid = GetProcessId(ProcessHandle);
        if (pid == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        if (pid != GetCurrentProcessId()) {
            token->fixed = startingSetting(pid);
            if (!token->fixed) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
        }
    }
    *TokenHandle = plat::registerHandle(token);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI ImpersonateSelf(SECURITY_IMPERSONATION_LEVEL) {
    t_impersonation = std::make_shared<TokenObject>();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI RevertToSelf(void) {
    t_impersonation.reset();
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD, BOOL, PHANDLE TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *TokenHandle = nullptr;
    if (ThreadHandle != GetCurrentThread()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!t_impersonation) {
        SetLastError(ERROR_NO_TOKEN);
        return FALSE;
    }
    *TokenHandle = plat::registerHandle(t_impersonation);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetThreadToken(PHANDLE Thread, HANDLE Token) {
    if (Thread && *Thread != GetCurrentThread()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!Token) {
        t_impersonation.reset();
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    std::shared_ptr<TokenObject> token = plat::lookupHandleAs<TokenObject>(Token);
    if (!token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    t_impersonation = std::move(token);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength,
                                           PDWORD ReturnLength) {
    if (!plat::lookupHandleAs<TokenObject>(TokenHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!ReturnLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (TokenInformationClass == TokenUser) {
        const std::vector<BYTE> sid = userSid();
        const DWORD needed = DWORD(sizeof(TOKEN_USER) + sid.size());
        *ReturnLength = needed;
        if (!TokenInformation || TokenInformationLength < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        auto* user = static_cast<TOKEN_USER*>(TokenInformation);
        BYTE* at = static_cast<BYTE*>(TokenInformation) + sizeof(TOKEN_USER);
        std::memcpy(at, sid.data(), sid.size());
        user->User.Sid = at;
        user->User.Attributes = 0;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    if (TokenInformationClass != TokenGroups) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::vector<Group> groups = tokenGroups(tokenAdmin(TokenHandle));
    const DWORD head = DWORD(offsetof(TOKEN_GROUPS, Groups) + groups.size() * sizeof(SID_AND_ATTRIBUTES));
    DWORD needed = head;
    for (const Group& g : groups) needed += sidLength(BYTE(g.rids.size()));
    *ReturnLength = needed;
    if (!TokenInformation || TokenInformationLength < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* bytes = static_cast<BYTE*>(TokenInformation);
    auto* list = static_cast<TOKEN_GROUPS*>(TokenInformation);
    list->GroupCount = DWORD(groups.size());
    BYTE* sid = bytes + head;
    for (size_t i = 0; i < groups.size(); ++i) {
        writeSid(sid, groups[i].authority, groups[i].rids);
        list->Groups[i].Sid = sid;
        list->Groups[i].Attributes = groups[i].attributes;
        sid += sidLength(BYTE(groups[i].rids.size()));
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid) {
    if (!lpName || !lpLuid || (lpSystemName && *lpSystemName && !isThisComputer(lpSystemName))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (const Privilege& p : kPrivileges) {
        if (_wcsicmp(p.name, lpName) != 0) continue;
        lpLuid->LowPart = p.number;
        lpLuid->HighPart = 0;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    SetLastError(ERROR_NO_SUCH_PRIVILEGE);
    return FALSE;
}

WINBASEAPI BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges, PTOKEN_PRIVILEGES NewState,
                                             DWORD BufferLength, PTOKEN_PRIVILEGES PreviousState,
                                             PDWORD ReturnLength) {
    std::shared_ptr<TokenObject> token = plat::lookupHandleAs<TokenObject>(TokenHandle);
    if (!token) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!DisableAllPrivileges && !NewState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard hold(token->lock);
    if (token->enabled.empty()) {
        for (const Privilege& p : kPrivileges) {
            if (p.number == kSystemOnlyPrivilege) continue;
            bool held = token->admin() == Admin::Yes;
            for (DWORD standard : kStandardUserPrivileges) held = held || standard == p.number;
            if (held) token->enabled[p.number] = p.enabledByDefault;
        }
    }
    // The changes: every held privilege disabled, or the ones listed.
    std::vector<std::pair<DWORD, bool>> changes;
    bool allAssigned = true;
    if (DisableAllPrivileges) {
        for (const auto& [number, on] : token->enabled) changes.emplace_back(number, false);
    } else {
        for (DWORD i = 0; i < NewState->PrivilegeCount; ++i) {
            const DWORD number = NewState->Privileges[i].Luid.LowPart;
            if (NewState->Privileges[i].Luid.HighPart != 0 || !token->enabled.count(number)) {
                allAssigned = false;
                continue;
            }
            changes.emplace_back(number, (NewState->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED) != 0);
        }
    }
    // The previous state holds the privileges whose state changes.
    std::vector<std::pair<DWORD, bool>> previous;
    for (const auto& [number, on] : changes)
        if (token->enabled[number] != on) previous.emplace_back(number, token->enabled[number]);
    if (PreviousState) {
        const DWORD needed =
            DWORD(offsetof(TOKEN_PRIVILEGES, Privileges) + std::max<size_t>(previous.size(), 1) * sizeof(LUID_AND_ATTRIBUTES));
        if (ReturnLength) *ReturnLength = needed;
        if (BufferLength < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        PreviousState->PrivilegeCount = DWORD(previous.size());
        for (size_t i = 0; i < previous.size(); ++i) {
            PreviousState->Privileges[i].Luid = LUID{previous[i].first, 0};
            PreviousState->Privileges[i].Attributes = previous[i].second ? SE_PRIVILEGE_ENABLED : 0;
        }
    }
    for (const auto& [number, on] : changes) token->enabled[number] = on;
    SetLastError(allAssigned ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

WINBASEAPI BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority,
                                                BYTE nSubAuthorityCount, DWORD n0, DWORD n1, DWORD n2, DWORD n3,
                                                DWORD n4, DWORD n5, DWORD n6, DWORD n7, PSID* pSid) {
    if (!pIdentifierAuthority || !pSid || nSubAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD rids[8] = {n0, n1, n2, n3, n4, n5, n6, n7};
    auto* sid = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sidLength(nSubAuthorityCount)));
    if (!sid) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    SID head{};
    head.Revision = 1;
    head.SubAuthorityCount = nSubAuthorityCount;
    head.IdentifierAuthority = *pIdentifierAuthority;
    std::memcpy(sid, &head, 8);
    std::memcpy(sid + 8, rids, size_t(nSubAuthorityCount) * 4);
    *pSid = sid;
    return TRUE;
}

WINBASEAPI PVOID WINAPI FreeSid(PSID pSid) { return LocalFree(pSid); }

WINBASEAPI BOOL WINAPI IsValidSid(PSID pSid) {
    if (!pSid) return FALSE;
    auto* s = static_cast<const SID*>(pSid);
    return s->Revision == 1 && s->SubAuthorityCount <= 15;
}

WINBASEAPI DWORD WINAPI GetLengthSid(PSID pSid) {
    return IsValidSid(pSid) ? sidLength(static_cast<const SID*>(pSid)->SubAuthorityCount) : 0;
}

WINBASEAPI BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
    if (!IsValidSid(pSid1) || !IsValidSid(pSid2)) return FALSE;
    DWORD n = GetLengthSid(pSid1);
    return n == GetLengthSid(pSid2) && std::memcmp(pSid1, pSid2, n) == 0;
}

}  // extern "C"

extern "C" BOOL WINAPI CheckTokenMembership(HANDLE TokenHandle, PSID SidToCheck, PBOOL IsMember) {
    using namespace plat::security;
    if (SidToCheck == nullptr || IsMember == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (TokenHandle && !isToken(TokenHandle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const auto* sid = static_cast<const SID*>(SidToCheck);
    *IsMember = FALSE;
    for (const Group& g : tokenGroups(tokenAdmin(TokenHandle))) {
        if (!(g.attributes & SE_GROUP_ENABLED) || sid->IdentifierAuthority.Value[5] != g.authority ||
            sid->SubAuthorityCount != g.rids.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < g.rids.size(); ++i) same = same && sid->SubAuthority[i] == g.rids[i];
        if (same) *IsMember = TRUE;
    }
    return TRUE;
}
