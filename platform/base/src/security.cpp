// The process token of the machine's one user, SIDs, and descriptors in the descriptor
// language as far as files need them.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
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

// What ConvertStringSecurityDescriptorToSecurityDescriptorW hands out: the access bits of the
// owner and of everyone else.
struct Descriptor {
    DWORD magic;
    DWORD ownerBits;
    DWORD otherBits;
};
constexpr DWORD kMagic = 0x53444D37;  // "7MDS"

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
};

// The calling thread's impersonation token, null while it acts as the process.
thread_local std::shared_ptr<TokenObject> t_impersonation;

enum class Admin { Yes, Filtered, No };

// M714E_ADMIN, read on every call so a test can change it.
Admin adminSetting() {
    const char* v = std::getenv("M714E_ADMIN");
    if (!v || !*v || std::strcmp(v, "1") == 0) return Admin::Yes;
    if (std::strcmp(v, "filtered") == 0) return Admin::Filtered;
    return Admin::No;
}

struct Group {
    BYTE authority;
    std::vector<DWORD> rids;
    DWORD attributes;
};

}  // namespace
}  // namespace plat::security

bool plat::hostUserIsAdministrator() { return plat::security::adminSetting() == plat::security::Admin::Yes; }

namespace plat::security {
namespace {

std::vector<Group> tokenGroups() {
    constexpr DWORD kOn = SE_GROUP_MANDATORY | SE_GROUP_ENABLED_BY_DEFAULT | SE_GROUP_ENABLED;
    std::vector<Group> groups = {{1, {SECURITY_WORLD_RID}, kOn},
                                 {5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}, kOn}};
    switch (adminSetting()) {
        case Admin::Yes: groups.push_back({5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, kOn}); break;
        case Admin::Filtered:
            groups.push_back({5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}, SE_GROUP_USE_FOR_DENY_ONLY});
            break;
        case Admin::No: break;
    }
    return groups;
}

DWORD sidLength(BYTE subAuthorities) { return DWORD(8 + 4 * subAuthorities); }

void writeSid(BYTE* at, BYTE authority, const std::vector<DWORD>& rids) {
    SID head{};
    head.Revision = 1;
    head.SubAuthorityCount = BYTE(rids.size());
    head.IdentifierAuthority.Value[5] = authority;
    std::memcpy(at, &head, 8);
    std::memcpy(at + 8, rids.data(), rids.size() * 4);
}

// Access bits of one right, 0 for a right the language does not have here.
DWORD rightBits(std::u16string_view r) {
    if (r == u"GA" || r == u"FA") return 6;
    if (r == u"GR" || r == u"FR") return 4;
    if (r == u"GW" || r == u"FW") return 2;
    if (r == u"GX" || r == u"FX") return 1;
    return 0;
}

// A numeric access mask ("0x00100001") as host access bits: the generic rights, and the
// standard and specific bits that read (synchronise, read data), write (write or append data,
// modify a sync object's state) or run.
bool hexRightBits(std::u16string_view digits, DWORD* bits) {
    if (digits.empty() || digits.size() > 8) return false;
    DWORD mask = 0;
    for (char16_t c : digits) {
        const int v = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
        if (v < 0) return false;
        mask = (mask << 4) | DWORD(v);
    }
    if (mask & 0x10000000u) *bits |= 6;
    if (mask & (0x80000000u | 0x00100000u | 0x00000001u)) *bits |= 4;
    if (mask & (0x40000000u | 0x00000002u | 0x00000004u)) *bits |= 2;
    if (mask & (0x20000000u | 0x00000020u)) *bits |= 1;
    return mask != 0;
}

// "D:[P](A;;rights;;;trustee)..." into the two sets of access bits; false for anything else.
bool parse(std::u16string_view text, Descriptor* out) {
    if (!text.starts_with(u"D:")) return false;
    text.remove_prefix(2);
    if (text.starts_with(u"P")) text.remove_prefix(1);
    if (text.empty()) return false;
    while (!text.empty()) {
        if (text.front() != u'(') return false;
        size_t close = text.find(u')');
        if (close == std::u16string_view::npos) return false;
        std::u16string_view ace = text.substr(1, close - 1);
        text.remove_prefix(close + 1);
        std::vector<std::u16string_view> fields;
        for (size_t at = 0;;) {
            size_t semi = ace.find(u';', at);
            fields.push_back(ace.substr(at, semi == std::u16string_view::npos ? std::u16string_view::npos : semi - at));
            if (semi == std::u16string_view::npos) break;
            at = semi + 1;
        }
        if (fields.size() != 6 || fields[0] != u"A" || !fields[1].empty() || !fields[3].empty() ||
            !fields[4].empty())
            return false;
        DWORD bits = 0;
        std::u16string_view rights = fields[2];
        if (rights.starts_with(u"0x") || rights.starts_with(u"0X")) {
            if (!hexRightBits(rights.substr(2), &bits)) return false;
        } else {
            if (rights.empty() || rights.size() % 2) return false;
            for (size_t i = 0; i < rights.size(); i += 2) {
                DWORD b = rightBits(rights.substr(i, 2));
                if (!b) return false;
                bits |= b;
            }
        }
        std::u16string_view trustee = fields[5];
        if (trustee == u"OW" || trustee == u"CO") out->ownerBits |= bits;
        else if (trustee == u"WD") out->otherBits |= bits;
        // The system and the administrators are this machine's one user, who owns every file.
        else if (trustee == u"SY" || trustee == u"BA") out->ownerBits |= bits;
        else return false;
    }
    return true;
}

}  // namespace

bool fileMode(const void* descriptor, mode_t* mode) {
    if (!descriptor) return false;
    Descriptor d;
    std::memcpy(&d, descriptor, sizeof d);
    if (d.magic != kMagic) return false;
    *mode = mode_t((d.ownerBits << 6) | (d.otherBits << 3) | d.otherBits);
    return true;
}

}  // namespace plat::security

using namespace plat::security;

extern "C" {

WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD, PHANDLE TokenHandle) {
    if (!TokenHandle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *TokenHandle = nullptr;
    // Every process of the machine runs as its one user: any process's token is that user's.
    if (ProcessHandle != GetCurrentProcess() && GetProcessId(ProcessHandle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *TokenHandle = plat::registerHandle(std::make_shared<TokenObject>());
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
    const std::vector<Group> groups = tokenGroups();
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
            bool held = adminSetting() == Admin::Yes;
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

WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                           DWORD StringSDRevision,
                                                                           PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                           PULONG SecurityDescriptorSize) {
    if (!StringSecurityDescriptor || !SecurityDescriptor || StringSDRevision != SDDL_REVISION_1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *SecurityDescriptor = nullptr;
    Descriptor d{kMagic, 0, 0};
    if (!parse(StringSecurityDescriptor, &d)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    void* block = LocalAlloc(LMEM_FIXED, sizeof d);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::memcpy(block, &d, sizeof d);
    *SecurityDescriptor = block;
    if (SecurityDescriptorSize) *SecurityDescriptorSize = sizeof d;
    return TRUE;
}

}  // extern "C"

extern "C" BOOL WINAPI CheckTokenMembership(HANDLE, PSID SidToCheck, PBOOL IsMember) {
    using namespace plat::security;
    if (SidToCheck == nullptr || IsMember == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* sid = static_cast<const SID*>(SidToCheck);
    *IsMember = FALSE;
    for (const Group& g : tokenGroups()) {
        if (!(g.attributes & SE_GROUP_ENABLED) || sid->IdentifierAuthority.Value[5] != g.authority ||
            sid->SubAuthorityCount != g.rids.size())
            continue;
        bool same = true;
        for (size_t i = 0; i < g.rids.size(); ++i) same = same && sid->SubAuthority[i] == g.rids[i];
        if (same) *IsMember = TRUE;
    }
    return TRUE;
}
