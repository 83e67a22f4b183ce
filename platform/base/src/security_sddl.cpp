// The descriptor language both ways, and SIDs as text.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "security_internal.h"
#include "win/errors.h"
#include "win/memory.h"
#include "win/security.h"

namespace plat::security {

namespace {

// The trustees the language names with two letters.
struct Alias {
    const char16_t* name;
    BYTE authority;
    std::vector<DWORD> rids;
};
const std::vector<Alias>& aliases() {
    static const std::vector<Alias> table = {
        {u"SY", 5, {SECURITY_LOCAL_SYSTEM_RID}},
        {u"BA", 5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}},
        {u"BU", 5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}},
        {u"PU", 5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_POWER_USERS}},
        {u"PO", 5, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_PRINT_OPS}},
        {u"WD", 1, {SECURITY_WORLD_RID}},
        {u"IU", 5, {SECURITY_INTERACTIVE_RID}},
        {u"AU", 5, {SECURITY_AUTHENTICATED_USER_RID}},
        {u"LS", 5, {SECURITY_LOCAL_SERVICE_RID}},
        {u"NS", 5, {SECURITY_NETWORK_SERVICE_RID}},
        {u"AN", 5, {7}},
        {u"SU", 5, {SECURITY_SERVICE_RID}},
        {u"OW", 3, {SECURITY_CREATOR_OWNER_RIGHTS_RID}},
        {u"CO", 3, {SECURITY_CREATOR_OWNER_RID}},
        {u"CG", 3, {SECURITY_CREATOR_GROUP_RID}},
    };
    return table;
}

std::vector<BYTE> sidOf(BYTE authority, const std::vector<DWORD>& rids) {
    std::vector<BYTE> out(8 + 4 * rids.size());
    out[0] = 1;
    out[1] = BYTE(rids.size());
    out[7] = authority;
    std::memcpy(out.data() + 8, rids.data(), 4 * rids.size());
    return out;
}

// A decimal number of at most `max`, all of the text.
bool decimal(std::u16string_view text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text.size() > 20) return false;
    out = 0;
    for (char16_t c : text) {
        if (c < u'0' || c > u'9') return false;
        out = out * 10 + (c - u'0');
        if (out > max) return false;
    }
    return true;
}

struct Right {
    const char16_t* letters;
    DWORD mask;
};
// Letters the language has for rights. Only the generic ones and the whole file and key rights
// are written back as letters: a mask of anything else is written as its number, so that a
// number read is a number written.
const Right kRights[] = {
    {u"GA", 0x10000000}, {u"GR", 0x80000000}, {u"GW", 0x40000000}, {u"GX", 0x20000000},
    {u"FA", 0x001F01FF}, {u"FR", 0x00120089}, {u"FW", 0x00120116}, {u"FX", 0x001200A0},
    {u"KA", 0x000F003F}, {u"KR", 0x00020019}, {u"KW", 0x00020006}, {u"KX", 0x00020019},
    {u"RC", 0x00020000}, {u"SD", 0x00010000}, {u"WD", 0x00040000}, {u"WO", 0x00080000},
    {u"CC", 0x00000001}, {u"DC", 0x00000002}, {u"LC", 0x00000004}, {u"SW", 0x00000008},
    {u"RP", 0x00000010}, {u"WP", 0x00000020}, {u"DT", 0x00000040}, {u"LO", 0x00000080},
    {u"CR", 0x00000100},
};
constexpr size_t kFirstNonWhole = 12;  // from RC on, letters are read but not written

struct AceFlag {
    const char16_t* letters;
    BYTE flag;
};
const AceFlag kAceFlags[] = {{u"OI", OBJECT_INHERIT_ACE}, {u"CI", CONTAINER_INHERIT_ACE},
                             {u"NP", NO_PROPAGATE_INHERIT_ACE}, {u"IO", INHERIT_ONLY_ACE},
                             {u"ID", INHERITED_ACE}};

bool parseRights(std::u16string_view text, DWORD& mask) {
    mask = 0;
    if (text.starts_with(u"0x") || text.starts_with(u"0X")) {
        text.remove_prefix(2);
        if (text.empty() || text.size() > 8) return false;
        for (char16_t c : text) {
            const int v = c >= u'0' && c <= u'9' ? c - u'0' : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10 : -1;
            if (v < 0) return false;
            mask = (mask << 4) | DWORD(v);
        }
        return true;
    }
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        bool found = false;
        for (const Right& r : kRights)
            if (text.substr(i, 2) == r.letters) {
                mask |= r.mask;
                found = true;
            }
        if (!found) return false;
    }
    return !text.empty();
}

std::u16string writeRights(DWORD mask) {
    for (size_t i = 4; i < kFirstNonWhole; ++i)
        if (mask == kRights[i].mask) return kRights[i].letters;
    if (mask != 0 && (mask & 0x0FFFFFFF) == 0) {
        std::u16string out;
        for (size_t i = 0; i < 4; ++i)
            if (mask & kRights[i].mask) out += kRights[i].letters;
        return out;
    }
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(mask));
    return std::u16string(text, text + std::strlen(text));
}

// One list "flags(ace)(ace)..." into its bytes and control bits; false for anything else.
bool parseAcl(std::u16string_view text, std::vector<BYTE>& acl, WORD& control) {
    while (!text.empty() && text.front() != u'(') {
        if (text == u"NO_ACCESS_CONTROL") {
            acl.clear();  // a null list
            return true;
        }
        if (text.starts_with(u"P")) {
            control |= SE_DACL_PROTECTED;
            text.remove_prefix(1);
        } else if (text.starts_with(u"AI")) {
            control |= SE_DACL_AUTO_INHERITED;
            text.remove_prefix(2);
        } else if (text.starts_with(u"AR")) {
            control |= SE_DACL_AUTO_INHERIT_REQ;
            text.remove_prefix(2);
        } else {
            return false;
        }
    }
    std::vector<BYTE> entries;
    WORD count = 0;
    while (!text.empty()) {
        if (text.front() != u'(') return false;
        const size_t close = text.find(u')');
        if (close == std::u16string_view::npos) return false;
        std::u16string_view ace = text.substr(1, close - 1);
        text.remove_prefix(close + 1);
        std::vector<std::u16string_view> fields;
        for (size_t at = 0;;) {
            const size_t semi = ace.find(u';', at);
            fields.push_back(ace.substr(at, semi == std::u16string_view::npos ? std::u16string_view::npos : semi - at));
            if (semi == std::u16string_view::npos) break;
            at = semi + 1;
        }
        // Object entries (their GUID fields) are not kept here.
        if (fields.size() != 6 || !fields[3].empty() || !fields[4].empty()) return false;
        BYTE type;
        if (fields[0] == u"A") type = ACCESS_ALLOWED_ACE_TYPE;
        else if (fields[0] == u"D") type = ACCESS_DENIED_ACE_TYPE;
        else return false;
        BYTE flags = 0;
        std::u16string_view f = fields[1];
        if (f.size() % 2) return false;
        for (size_t i = 0; i < f.size(); i += 2) {
            bool found = false;
            for (const AceFlag& a : kAceFlags)
                if (f.substr(i, 2) == a.letters) {
                    flags |= a.flag;
                    found = true;
                }
            if (!found) return false;
        }
        DWORD mask;
        if (!parseRights(fields[2], mask)) return false;
        const std::vector<BYTE> sid = sidFromText(fields[5]);
        if (sid.empty()) return false;
        const WORD size = WORD(8 + sid.size());
        const size_t at = entries.size();
        entries.resize(at + size);
        entries[at] = type;
        entries[at + 1] = flags;
        std::memcpy(&entries[at + 2], &size, 2);
        std::memcpy(&entries[at + 4], &mask, 4);
        std::memcpy(&entries[at + 8], sid.data(), sid.size());
        ++count;
    }
    if (sizeof(ACL) + entries.size() > 0xFFFC) return false;
    ACL head{ACL_REVISION, 0, WORD(sizeof(ACL) + entries.size()), count, 0};
    acl.resize(sizeof head);
    std::memcpy(acl.data(), &head, sizeof head);
    acl.insert(acl.end(), entries.begin(), entries.end());
    return true;
}

// The start of the next part ("O:", "G:", "D:" or "S:") after `from`, or the end.
size_t nextPart(std::u16string_view text, size_t from) {
    int depth = 0;
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == u'(') ++depth;
        else if (text[i] == u')') --depth;
        else if (depth == 0 && i + 1 < text.size() && text[i + 1] == u':' &&
                 (text[i] == u'O' || text[i] == u'G' || text[i] == u'D' || text[i] == u'S'))
            return i;
    }
    return text.size();
}

std::u16string writeAcl(const ACL* acl, WORD control) {
    std::u16string out;
    if (control & SE_DACL_PROTECTED) out += u"P";
    if (control & SE_DACL_AUTO_INHERIT_REQ) out += u"AR";
    if (control & SE_DACL_AUTO_INHERITED) out += u"AI";
    if (!acl) return out + u"NO_ACCESS_CONTROL";
    const BYTE* at = reinterpret_cast<const BYTE*>(acl) + sizeof(ACL);
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        ACE_HEADER head;
        std::memcpy(&head, at, sizeof head);
        if (head.AceType == ACCESS_ALLOWED_ACE_TYPE || head.AceType == ACCESS_DENIED_ACE_TYPE) {
            DWORD mask;
            std::memcpy(&mask, at + 4, 4);
            out += head.AceType == ACCESS_ALLOWED_ACE_TYPE ? u"(A;" : u"(D;";
            for (const AceFlag& a : kAceFlags)
                if (head.AceFlags & a.flag) out += a.letters;
            out += u";" + writeRights(mask) + u";;;" + sidName(at + 8) + u")";
        }
        at += head.AceSize;
    }
    return out;
}

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

LPWSTR localText(const std::u16string& text, PULONG length) {
    auto* out = static_cast<WCHAR*>(LocalAlloc(LMEM_FIXED, (text.size() + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    if (length) *length = ULONG(text.size() + 1);
    return out;
}

}  // namespace

std::vector<BYTE> sidFromText(std::u16string_view text) {
    for (const Alias& a : aliases())
        if (text == a.name) return sidOf(a.authority, a.rids);
    if (!text.starts_with(u"S-1-")) return {};
    text.remove_prefix(4);
    std::vector<std::u16string_view> parts;
    for (size_t at = 0;;) {
        const size_t dash = text.find(u'-', at);
        parts.push_back(text.substr(at, dash == std::u16string_view::npos ? std::u16string_view::npos : dash - at));
        if (dash == std::u16string_view::npos) break;
        at = dash + 1;
    }
    if (parts.size() < 2 || parts.size() > 16) return {};
    unsigned long long authority;
    if (!decimal(parts[0], 0xFFFFFFFFFFFFull, authority)) return {};
    std::vector<DWORD> rids;
    for (size_t i = 1; i < parts.size(); ++i) {
        unsigned long long rid;
        if (!decimal(parts[i], 0xFFFFFFFFull, rid)) return {};
        rids.push_back(DWORD(rid));
    }
    std::vector<BYTE> sid = sidOf(0, rids);
    for (int i = 0; i < 6; ++i) sid[2 + i] = BYTE(authority >> (8 * (5 - i)));
    return sid;
}

std::u16string sidText(const BYTE* sid) {
    unsigned long long authority = 0;
    for (int i = 0; i < 6; ++i) authority = (authority << 8) | sid[2 + i];
    std::string out = "S-1-" + std::to_string(authority);
    for (BYTE i = 0; i < sid[1]; ++i) {
        DWORD rid;
        std::memcpy(&rid, sid + 8 + 4 * i, 4);
        out += "-" + std::to_string(rid);
    }
    return std::u16string(out.begin(), out.end());
}

std::u16string sidName(const BYTE* sid) {
    const size_t n = 8 + 4 * size_t(sid[1]);
    for (const Alias& a : aliases()) {
        const std::vector<BYTE> s = sidOf(a.authority, a.rids);
        if (s.size() == n && std::memcmp(s.data(), sid, n) == 0) return a.name;
    }
    return sidText(sid);
}

}  // namespace plat::security

using namespace plat::security;

extern "C" {

WINBASEAPI BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
    if (!StringSid || !IsValidSid(Sid)) return fail(ERROR_INVALID_SID);
    *StringSid = localText(sidText(static_cast<const BYTE*>(Sid)), nullptr);
    return *StringSid ? TRUE : fail(ERROR_NOT_ENOUGH_MEMORY);
}

WINBASEAPI BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid) {
    if (!StringSid || !Sid) return fail(ERROR_INVALID_PARAMETER);
    *Sid = nullptr;
    const std::vector<BYTE> sid = sidFromText(StringSid);
    if (sid.empty()) return fail(ERROR_INVALID_SID);
    void* block = LocalAlloc(LMEM_FIXED, sid.size());
    if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
    std::memcpy(block, sid.data(), sid.size());
    *Sid = block;
    return TRUE;
}

WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                           DWORD StringSDRevision,
                                                                           PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                           PULONG SecurityDescriptorSize) {
    if (!StringSecurityDescriptor || !SecurityDescriptor || StringSDRevision != SDDL_REVISION_1)
        return fail(ERROR_INVALID_PARAMETER);
    *SecurityDescriptor = nullptr;
    std::u16string_view text(StringSecurityDescriptor);
    std::vector<BYTE> owner, group, dacl;
    bool daclPresent = false, seen[4] = {};
    WORD control = 0;
    if (text.empty()) return fail(ERROR_INVALID_PARAMETER);
    for (size_t at = 0; at < text.size();) {
        if (at + 1 >= text.size() || text[at + 1] != u':') return fail(ERROR_INVALID_PARAMETER);
        const char16_t kind = text[at];
        const size_t end = nextPart(text, at + 2);
        const std::u16string_view body = text.substr(at + 2, end - at - 2);
        const int slot = kind == u'O' ? 0 : kind == u'G' ? 1 : kind == u'D' ? 2 : 3;
        if (seen[slot]) return fail(ERROR_INVALID_PARAMETER);
        seen[slot] = true;
        if (kind == u'O' || kind == u'G') {
            std::vector<BYTE>& sid = kind == u'O' ? owner : group;
            sid = sidFromText(body);
            if (sid.empty()) return fail(ERROR_INVALID_PARAMETER);
        } else if (kind == u'D') {
            daclPresent = true;
            if (!parseAcl(body, dacl, control)) return fail(ERROR_INVALID_PARAMETER);
        } else {
            return fail(ERROR_INVALID_PARAMETER);  // audit lists are the system's, not kept here
        }
        at = end;
    }
    DWORD size = 0;
    void* made = selfRelative(control, owner, group, dacl, daclPresent, &size);
    if (!made) return FALSE;
    *SecurityDescriptor = made;
    if (SecurityDescriptorSize) *SecurityDescriptorSize = size;
    return TRUE;
}

WINBASEAPI BOOL WINAPI ConvertSecurityDescriptorToStringSecurityDescriptorW(
    PSECURITY_DESCRIPTOR SecurityDescriptor, DWORD RequestedStringSDRevision, SECURITY_INFORMATION SecurityInformation,
    LPWSTR* StringSecurityDescriptor, PULONG StringSecurityDescriptorLen) {
    if (!StringSecurityDescriptor || RequestedStringSDRevision != SDDL_REVISION_1) return fail(ERROR_INVALID_PARAMETER);
    *StringSecurityDescriptor = nullptr;
    DescriptorParts parts;
    if (!readDescriptor(SecurityDescriptor, 0, parts)) return fail(ERROR_INVALID_SECURITY_DESCR);
    std::u16string out;
    if ((SecurityInformation & OWNER_SECURITY_INFORMATION) && parts.owner) out += u"O:" + sidName(parts.owner);
    if ((SecurityInformation & GROUP_SECURITY_INFORMATION) && parts.group) out += u"G:" + sidName(parts.group);
    if ((SecurityInformation & DACL_SECURITY_INFORMATION) && parts.daclPresent)
        out += u"D:" + writeAcl(parts.dacl, parts.control);
    *StringSecurityDescriptor = localText(out, StringSecurityDescriptorLen);
    return *StringSecurityDescriptor ? TRUE : fail(ERROR_NOT_ENOUGH_MEMORY);
}

}  // extern "C"
