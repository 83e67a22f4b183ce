// The accounts of the simulated machine: its one user and the well-known groups, by SID and by
// name, for LookupAccountSidW and LookupAccountNameW.
#include <cstring>
#include <string>
#include <vector>

#include "security_internal.h"
#include "win/crt.h"
#include "win/errors.h"
#include "win/paths.h"
#include "win/plat.h"
#include "win/plat_accounts.h"
#include "win/security.h"

namespace plat::security {

namespace {

// The logged-on user's RID in the machine's own domain (local_accounts.cpp holds the domain).
const DWORD kFirstUserRid = 1000;

struct Account {
    std::u16string name;
    std::u16string domain;
    std::vector<BYTE> sid;
    SID_NAME_USE use;
};

std::vector<BYTE> sidOf(BYTE authority, std::vector<DWORD> rids) {
    std::vector<BYTE> out(8 + 4 * rids.size());
    out[0] = 1;
    out[1] = BYTE(rids.size());
    out[7] = authority;
    std::memcpy(out.data() + 8, rids.data(), 4 * rids.size());
    return out;
}

std::u16string computerName() {
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string();
}

std::vector<Account> accounts() {
    const BYTE nt = 5;
    std::vector<Account> out = {
        {plat::hostUserName(), computerName(), userSid(), SidTypeUser},
        {u"Administrators", u"BUILTIN", sidOf(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}), SidTypeAlias},
        {u"Users", u"BUILTIN", sidOf(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}), SidTypeAlias},
        {u"Power Users", u"BUILTIN", sidOf(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_POWER_USERS}),
         SidTypeAlias},
        {u"Print Operators", u"BUILTIN", sidOf(nt, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_PRINT_OPS}),
         SidTypeAlias},
        {u"Everyone", u"", sidOf(1, {SECURITY_WORLD_RID}), SidTypeWellKnownGroup},
        {u"SYSTEM", u"NT AUTHORITY", sidOf(nt, {SECURITY_LOCAL_SYSTEM_RID}), SidTypeWellKnownGroup},
        {u"Authenticated Users", u"NT AUTHORITY", sidOf(nt, {SECURITY_AUTHENTICATED_USER_RID}), SidTypeWellKnownGroup},
    };
    // The accounts the machine's administrator added, of the computer's domain too.
    for (const plat::accounts::LocalUser& u : plat::accounts::localUsers())
        out.push_back({u.name, computerName(), plat::accounts::localUserSid(u.rid), SidTypeUser});
    return out;
}

bool sameText(const std::u16string& a, std::u16string_view b) {
    return a.size() == b.size() && _wcsnicmp(a.c_str(), std::u16string(b).c_str(), a.size()) == 0;
}

bool validSystem(LPCWSTR system) {
    if (!system || !*system || isThisComputer(system)) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// Copies text into a buffer of *count characters: true with the length, or false with the room
// needed (terminator included).
bool copyText(const std::u16string& text, LPWSTR out, LPDWORD count, bool& shortOfRoom) {
    if (!out || *count < text.size() + 1) {
        *count = DWORD(text.size() + 1);
        shortOfRoom = true;
        return false;
    }
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    *count = DWORD(text.size());
    return true;
}

}  // namespace

std::vector<BYTE> userSid() {
    return plat::accounts::localUserSid(kFirstUserRid);
}

bool isThisComputer(LPCWSTR systemName) {
    std::u16string_view name(systemName);
    if (name.starts_with(u"\\\\")) name.remove_prefix(2);
    return sameText(computerName(), name);
}

}  // namespace plat::security

using namespace plat::security;

extern "C" {

WINBASEAPI BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name, LPDWORD cchName,
                                         LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                                         PSID_NAME_USE peUse) {
    if (!validSystem(lpSystemName)) return FALSE;
    if (!IsValidSid(Sid) || !cchName || !cchReferencedDomainName || !peUse) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD length = GetLengthSid(Sid);
    for (const Account& a : accounts()) {
        if (a.sid.size() != length || std::memcmp(a.sid.data(), Sid, length) != 0) continue;
        bool shortOfRoom = false;
        DWORD nameRoom = *cchName, domainRoom = *cchReferencedDomainName;
        const bool nameFits = copyText(a.name, Name, &nameRoom, shortOfRoom);
        const bool domainFits = copyText(a.domain, ReferencedDomainName, &domainRoom, shortOfRoom);
        if (shortOfRoom) {
            // Both counts say what is needed, the one that fitted too.
            *cchName = nameFits ? DWORD(a.name.size() + 1) : nameRoom;
            *cchReferencedDomainName = domainFits ? DWORD(a.domain.size() + 1) : domainRoom;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        *cchName = nameRoom;
        *cchReferencedDomainName = domainRoom;
        *peUse = a.use;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
}

WINBASEAPI BOOL WINAPI LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                                          LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                                          PSID_NAME_USE peUse) {
    if (!validSystem(lpSystemName)) return FALSE;
    if (!lpAccountName || !cbSid || !cchReferencedDomainName || !peUse) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string_view wanted(lpAccountName), domain;
    const size_t slash = wanted.find(u'\\');
    const bool withDomain = slash != std::u16string_view::npos;
    if (withDomain) {
        domain = wanted.substr(0, slash);
        wanted = wanted.substr(slash + 1);
    }
    for (const Account& a : accounts()) {
        if (!sameText(a.name, wanted) || (withDomain && !sameText(a.domain, domain))) continue;
        bool shortOfRoom = false;
        DWORD domainRoom = *cchReferencedDomainName;
        const bool domainFits = copyText(a.domain, ReferencedDomainName, &domainRoom, shortOfRoom);
        const bool sidFits = Sid && *cbSid >= a.sid.size();
        if (shortOfRoom || !sidFits) {
            *cbSid = DWORD(a.sid.size());
            *cchReferencedDomainName = domainFits ? DWORD(a.domain.size() + 1) : domainRoom;
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(Sid, a.sid.data(), a.sid.size());
        *cbSid = DWORD(a.sid.size());
        *cchReferencedDomainName = domainRoom;
        *peUse = a.use;
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
}

}  // extern "C"
