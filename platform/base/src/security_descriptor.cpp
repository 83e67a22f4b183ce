// Access lists and security descriptors in their Windows layout, the access check, and the
// host access bits a new file takes from its descriptor.
#include <algorithm>
#include <cstring>
#include <vector>

#include "security_internal.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/memory.h"
#include "win/process.h"
#include "win/security.h"

namespace plat::security {

namespace {

constexpr size_t kSidHead = 8;
constexpr size_t kAceSidAt = 8;  // where an allow or deny entry's SID starts
constexpr size_t kMaxAcl = 0xFFFF;

DWORD sidBytes(const void* sid) { return DWORD(kSidHead + 4 * static_cast<const BYTE*>(sid)[1]); }

BOOL fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

bool knownAceType(BYTE type) { return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE; }

// The entry at index, or null; the list is taken as whole.
BYTE* aceAt(ACL* acl, DWORD index) {
    BYTE* at = reinterpret_cast<BYTE*>(acl) + sizeof(ACL);
    for (DWORD i = 0; i < index; ++i) at += reinterpret_cast<ACE_HEADER*>(at)->AceSize;
    return at;
}

// The bytes the list's entries take, header included.
size_t aclBytesInUse(ACL* acl) {
    return size_t(aceAt(acl, acl->AceCount) - reinterpret_cast<BYTE*>(acl));
}

// The bound of a block LocalAlloc handed out, or 0 for memory it did not.
size_t localBound(const void* p) {
    const DWORD saved = GetLastError();
    const size_t n = LocalSize(const_cast<void*>(p));
    SetLastError(saved);
    return n;
}

BOOL addEntry(PACL acl, DWORD revision, BYTE type, DWORD flags, DWORD mask, PSID sid) {
    if (!acl || !wholeAcl(acl, acl->AclSize) || !sid || !IsValidSid(sid) || (flags & ~DWORD(VALID_INHERIT_FLAGS)))
        return fail(ERROR_INVALID_PARAMETER);
    if (revision < ACL_REVISION || revision > ACL_REVISION_DS) return fail(ERROR_REVISION_MISMATCH);
    const size_t used = aclBytesInUse(acl);
    const size_t size = kAceSidAt + sidBytes(sid);
    if (used + size > acl->AclSize) return fail(ERROR_ALLOTTED_SPACE_EXCEEDED);
    BYTE* at = reinterpret_cast<BYTE*>(acl) + used;
    ACE_HEADER head{type, BYTE(flags), WORD(size)};
    std::memcpy(at, &head, sizeof head);
    std::memcpy(at + 4, &mask, 4);
    std::memcpy(at + kAceSidAt, sid, sidBytes(sid));
    acl->AceCount++;
    acl->AclRevision = BYTE(std::max<DWORD>(acl->AclRevision, revision));
    return TRUE;
}

SECURITY_DESCRIPTOR* absoluteForWriting(PSECURITY_DESCRIPTOR sd) {
    auto* d = static_cast<SECURITY_DESCRIPTOR*>(sd);
    if (!d || d->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    if (d->Control & SE_SELF_RELATIVE) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);  // a stored form is changed by making it anew
        return nullptr;
    }
    return d;
}

const BYTE* asBytes(const void* p) { return static_cast<const BYTE*>(p); }

std::vector<BYTE> copyOf(const void* p, size_t n) {
    return p ? std::vector<BYTE>(asBytes(p), asBytes(p) + n) : std::vector<BYTE>();
}

bool sameSid(const BYTE* a, const BYTE* b) {
    return a && b && sidBytes(a) == sidBytes(b) && std::memcmp(a, b, sidBytes(a)) == 0;
}

// The token's SIDs: its user, and each group with whether it counts for allow entries (enabled)
// or only for deny entries.
struct TokenSid {
    std::vector<BYTE> sid;
    bool allows;
};
std::vector<TokenSid> tokenSids(HANDLE token) {
    std::vector<TokenSid> out{{userSid(), true}};
    for (const Group& g : tokenGroups(tokenAdmin(token))) {
        std::vector<BYTE> sid(kSidHead + 4 * g.rids.size());
        sid[0] = 1;
        sid[1] = BYTE(g.rids.size());
        sid[7] = g.authority;
        std::memcpy(sid.data() + kSidHead, g.rids.data(), 4 * g.rids.size());
        out.push_back({std::move(sid), (g.attributes & SE_GROUP_ENABLED) != 0});
    }
    return out;
}

}  // namespace

bool wholeSid(const void* sid, size_t avail) {
    if (!sid || avail < kSidHead) return false;
    const BYTE* s = asBytes(sid);
    return s[0] == 1 && s[1] <= 15 && avail >= sidBytes(s);
}

bool wholeAcl(const ACL* acl, size_t avail) {
    if (!acl || avail < sizeof(ACL) || acl->AclSize < sizeof(ACL) || acl->AclSize > avail) return false;
    if (acl->AclRevision < ACL_REVISION || acl->AclRevision > ACL_REVISION_DS) return false;
    size_t at = sizeof(ACL);
    const BYTE* base = reinterpret_cast<const BYTE*>(acl);
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        if (at + sizeof(ACE_HEADER) > acl->AclSize) return false;
        ACE_HEADER head;
        std::memcpy(&head, base + at, sizeof head);
        if (head.AceSize < sizeof(ACE_HEADER) || at + head.AceSize > acl->AclSize) return false;
        if (knownAceType(head.AceType) &&
            (head.AceSize < kAceSidAt || !wholeSid(base + at + kAceSidAt, head.AceSize - kAceSidAt)))
            return false;
        at += head.AceSize;
    }
    return true;
}

bool readDescriptor(const void* descriptor, size_t limit, DescriptorParts& out) {
    if (!descriptor) return false;
    if (limit == 0) limit = localBound(descriptor);
    const BYTE* d = asBytes(descriptor);
    if (limit != 0 && limit < 4) return false;
    if (d[0] != SECURITY_DESCRIPTOR_REVISION) return false;
    WORD control;
    std::memcpy(&control, d + 2, 2);
    out = DescriptorParts{};
    out.control = control;
    out.daclPresent = control & SE_DACL_PRESENT;
    if (control & SE_SELF_RELATIVE) {
        SECURITY_DESCRIPTOR_RELATIVE head;
        if (limit != 0 && limit < sizeof head) return false;
        std::memcpy(&head, d, sizeof head);
        // Without a bound the parts are read as far as each says, as Windows reads them.
        const size_t bound = limit != 0 ? limit : sizeof head + 0x40000;
        auto part = [&](DWORD offset) -> const BYTE* {
            return offset >= sizeof head && offset < bound ? d + offset : nullptr;
        };
        if (head.Owner && !(out.owner = part(head.Owner))) return false;
        if (head.Group && !(out.group = part(head.Group))) return false;
        if (out.owner && !wholeSid(out.owner, bound - head.Owner)) return false;
        if (out.group && !wholeSid(out.group, bound - head.Group)) return false;
        if ((control & SE_DACL_PRESENT) && head.Dacl) {
            const BYTE* p = part(head.Dacl);
            if (!p || !wholeAcl(reinterpret_cast<const ACL*>(p), bound - head.Dacl)) return false;
            out.dacl = reinterpret_cast<const ACL*>(p);
        }
        if ((control & SE_SACL_PRESENT) && head.Sacl) {
            const BYTE* p = part(head.Sacl);
            if (!p || !wholeAcl(reinterpret_cast<const ACL*>(p), bound - head.Sacl)) return false;
            out.sacl = reinterpret_cast<const ACL*>(p);
        }
        return true;
    }
    if (limit != 0 && limit < sizeof(SECURITY_DESCRIPTOR)) return false;
    SECURITY_DESCRIPTOR abs;
    std::memcpy(&abs, d, sizeof abs);
    out.owner = asBytes(abs.Owner);
    out.group = asBytes(abs.Group);
    if (out.owner && !wholeSid(out.owner, kSidHead + 4 * 15)) return false;
    if (out.group && !wholeSid(out.group, kSidHead + 4 * 15)) return false;
    if (control & SE_DACL_PRESENT) {
        out.dacl = abs.Dacl;
        if (out.dacl && !wholeAcl(out.dacl, out.dacl->AclSize)) return false;
    }
    if (control & SE_SACL_PRESENT) {
        out.sacl = abs.Sacl;
        if (out.sacl && !wholeAcl(out.sacl, out.sacl->AclSize)) return false;
    }
    return true;
}

void* selfRelative(SECURITY_DESCRIPTOR_CONTROL control, const std::vector<BYTE>& owner, const std::vector<BYTE>& group,
                   const std::vector<BYTE>& dacl, bool daclPresent, DWORD* size) {
    auto aligned = [](size_t n) { return (n + 3) & ~size_t(3); };
    SECURITY_DESCRIPTOR_RELATIVE head{};
    head.Revision = SECURITY_DESCRIPTOR_REVISION;
    head.Control = WORD((control & ~WORD(SE_SACL_PRESENT | SE_DACL_PRESENT)) | SE_SELF_RELATIVE |
                        (daclPresent ? SE_DACL_PRESENT : 0));
    size_t at = sizeof head;
    if (daclPresent && !dacl.empty()) {
        head.Dacl = DWORD(at);
        at += aligned(dacl.size());
    }
    if (!owner.empty()) {
        head.Owner = DWORD(at);
        at += aligned(owner.size());
    }
    if (!group.empty()) {
        head.Group = DWORD(at);
        at += aligned(group.size());
    }
    auto* block = static_cast<BYTE*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, at));
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::memcpy(block, &head, sizeof head);
    if (head.Dacl) std::memcpy(block + head.Dacl, dacl.data(), dacl.size());
    if (head.Owner) std::memcpy(block + head.Owner, owner.data(), owner.size());
    if (head.Group) std::memcpy(block + head.Group, group.data(), group.size());
    if (size) *size = DWORD(at);
    return block;
}

// Files: the access list's grants to the owner's side (OW, CO, SY, BA, the user) become the
// owner's bits, those to everyone's side (WD, BU, AU, IU) the others'; entries for anybody else
// give nothing on this one-user machine. A deny entry takes away what no earlier entry gave.
bool fileMode(const void* descriptor, mode_t* mode) {
    DescriptorParts parts;
    if (!readDescriptor(descriptor, 0, parts)) return false;
    if (!parts.daclPresent) {
        *mode = 0600;  // no list of its own: the folder's, owner-only under the host root
        return true;
    }
    if (!parts.dacl) {
        *mode = 0666;  // a null list lets everybody in
        return true;
    }
    static const std::vector<std::vector<BYTE>> ownerSide = {
        sidFromText(u"OW"), sidFromText(u"CO"), sidFromText(u"SY"), sidFromText(u"BA"), userSid()};
    static const std::vector<std::vector<BYTE>> otherSide = {sidFromText(u"WD"), sidFromText(u"BU"),
                                                            sidFromText(u"AU"), sidFromText(u"IU")};
    auto bitsOf = [](DWORD mask) {
        DWORD bits = 0;
        if ((mask & FILE_ALL_ACCESS) == FILE_ALL_ACCESS || (mask & GENERIC_ALL)) bits |= 6;
        if (mask & (GENERIC_READ | SYNCHRONIZE | FILE_READ_DATA)) bits |= 4;
        if (mask & (GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA)) bits |= 2;
        if ((mask & (GENERIC_EXECUTE | FILE_EXECUTE)) && (mask & FILE_ALL_ACCESS) != FILE_ALL_ACCESS) bits |= 1;
        return bits;
    };
    DWORD granted[2] = {0, 0}, denied[2] = {0, 0};
    auto* acl = const_cast<ACL*>(parts.dacl);
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        const BYTE* ace = aceAt(acl, i);
        const auto* head = reinterpret_cast<const ACE_HEADER*>(ace);
        if (!knownAceType(head->AceType) || (head->AceFlags & INHERIT_ONLY_ACE)) continue;
        DWORD mask;
        std::memcpy(&mask, ace + 4, 4);
        const BYTE* sid = ace + kAceSidAt;
        for (int side = 0; side < 2; ++side)
            for (const auto& s : side == 0 ? ownerSide : otherSide) {
                if (!sameSid(sid, s.data())) continue;
                if (head->AceType == ACCESS_ALLOWED_ACE_TYPE)
                    granted[side] |= bitsOf(mask) & ~denied[side];
                else
                    denied[side] |= bitsOf(mask) & ~granted[side];
            }
    }
    *mode = mode_t((granted[0] << 6) | (granted[1] << 3) | granted[1]);
    return true;
}

}  // namespace plat::security

using namespace plat::security;

extern "C" {

WINBASEAPI BOOL WINAPI CopySid(DWORD nDestinationSidLength, PSID pDestinationSid, PSID pSourceSid) {
    if (!IsValidSid(pSourceSid) || !pDestinationSid) return fail(ERROR_INVALID_PARAMETER);
    if (nDestinationSidLength < sidBytes(pSourceSid)) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memmove(pDestinationSid, pSourceSid, sidBytes(pSourceSid));
    return TRUE;
}

WINBASEAPI BOOL WINAPI InitializeAcl(PACL pAcl, DWORD nAclLength, DWORD dwAclRevision) {
    if (!pAcl || nAclLength < sizeof(ACL) || nAclLength > kMaxAcl) return fail(ERROR_INVALID_PARAMETER);
    if (dwAclRevision < ACL_REVISION || dwAclRevision > ACL_REVISION_DS) return fail(ERROR_INVALID_PARAMETER);
    pAcl->AclRevision = BYTE(dwAclRevision);
    pAcl->Sbz1 = 0;
    pAcl->AclSize = WORD(nAclLength & ~DWORD(3));  // whole DWORDs, as Windows keeps them
    pAcl->AceCount = 0;
    pAcl->Sbz2 = 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI IsValidAcl(PACL pAcl) { return pAcl && wholeAcl(pAcl, pAcl->AclSize); }

WINBASEAPI BOOL WINAPI AddAccessAllowedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
    return addEntry(pAcl, dwAceRevision, ACCESS_ALLOWED_ACE_TYPE, 0, AccessMask, pSid);
}
WINBASEAPI BOOL WINAPI AddAccessAllowedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask,
                                            PSID pSid) {
    return addEntry(pAcl, dwAceRevision, ACCESS_ALLOWED_ACE_TYPE, AceFlags, AccessMask, pSid);
}
WINBASEAPI BOOL WINAPI AddAccessDeniedAce(PACL pAcl, DWORD dwAceRevision, DWORD AccessMask, PSID pSid) {
    return addEntry(pAcl, dwAceRevision, ACCESS_DENIED_ACE_TYPE, 0, AccessMask, pSid);
}
WINBASEAPI BOOL WINAPI AddAccessDeniedAceEx(PACL pAcl, DWORD dwAceRevision, DWORD AceFlags, DWORD AccessMask,
                                           PSID pSid) {
    return addEntry(pAcl, dwAceRevision, ACCESS_DENIED_ACE_TYPE, AceFlags, AccessMask, pSid);
}

WINBASEAPI BOOL WINAPI AddAce(PACL pAcl, DWORD dwAceRevision, DWORD dwStartingAceIndex, LPVOID pAceList,
                              DWORD nAceListLength) {
    if (!IsValidAcl(pAcl) || (!pAceList && nAceListLength)) return fail(ERROR_INVALID_PARAMETER);
    if (dwAceRevision < ACL_REVISION || dwAceRevision > ACL_REVISION_DS) return fail(ERROR_INVALID_PARAMETER);
    // The entries given must be whole themselves: count them as a list of that size would.
    DWORD count = 0;
    for (size_t at = 0; at < nAceListLength; ++count) {
        ACE_HEADER head;
        if (at + sizeof head > nAceListLength) return fail(ERROR_INVALID_PARAMETER);
        std::memcpy(&head, asBytes(pAceList) + at, sizeof head);
        if (head.AceSize < sizeof head || at + head.AceSize > nAceListLength) return fail(ERROR_INVALID_PARAMETER);
        at += head.AceSize;
    }
    const size_t used = aclBytesInUse(pAcl);
    if (used + nAceListLength > pAcl->AclSize) return fail(ERROR_ALLOTTED_SPACE_EXCEEDED);
    const DWORD index = std::min<DWORD>(dwStartingAceIndex, pAcl->AceCount);
    BYTE* at = aceAt(pAcl, index);
    BYTE* end = reinterpret_cast<BYTE*>(pAcl) + used;
    std::memmove(at + nAceListLength, at, size_t(end - at));
    std::memcpy(at, pAceList, nAceListLength);
    pAcl->AceCount = WORD(pAcl->AceCount + count);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetAce(PACL pAcl, DWORD dwAceIndex, LPVOID* pAce) {
    if (!IsValidAcl(pAcl) || !pAce || dwAceIndex >= pAcl->AceCount) return fail(ERROR_INVALID_PARAMETER);
    *pAce = aceAt(pAcl, dwAceIndex);
    return TRUE;
}

WINBASEAPI BOOL WINAPI DeleteAce(PACL pAcl, DWORD dwAceIndex) {
    if (!IsValidAcl(pAcl) || dwAceIndex >= pAcl->AceCount) return fail(ERROR_INVALID_PARAMETER);
    BYTE* at = aceAt(pAcl, dwAceIndex);
    const WORD size = reinterpret_cast<ACE_HEADER*>(at)->AceSize;
    BYTE* end = reinterpret_cast<BYTE*>(pAcl) + aclBytesInUse(pAcl);
    std::memmove(at, at + size, size_t(end - at - size));
    std::memset(end - size, 0, size);
    pAcl->AceCount--;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetAclInformation(PACL pAcl, LPVOID pAclInformation, DWORD nAclInformationLength,
                                         ACL_INFORMATION_CLASS dwAclInformationClass) {
    if (!IsValidAcl(pAcl) || !pAclInformation) return fail(ERROR_INVALID_PARAMETER);
    if (dwAclInformationClass == AclSizeInformation) {
        if (nAclInformationLength < sizeof(ACL_SIZE_INFORMATION)) return fail(ERROR_INSUFFICIENT_BUFFER);
        ACL_SIZE_INFORMATION info{pAcl->AceCount, DWORD(aclBytesInUse(pAcl)), 0};
        info.AclBytesFree = pAcl->AclSize - info.AclBytesInUse;
        std::memcpy(pAclInformation, &info, sizeof info);
        return TRUE;
    }
    if (dwAclInformationClass == AclRevisionInformation) {
        if (nAclInformationLength < sizeof(DWORD)) return fail(ERROR_INSUFFICIENT_BUFFER);
        const DWORD revision = pAcl->AclRevision;
        std::memcpy(pAclInformation, &revision, sizeof revision);
        return TRUE;
    }
    return fail(ERROR_INVALID_PARAMETER);
}

WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
    if (!pSecurityDescriptor) return fail(ERROR_INVALID_PARAMETER);
    if (dwRevision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION);
    std::memset(pSecurityDescriptor, 0, sizeof(SECURITY_DESCRIPTOR));
    static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

WINBASEAPI BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    DescriptorParts parts;
    if (readDescriptor(pSecurityDescriptor, 0, parts)) return TRUE;
    return fail(ERROR_INVALID_SECURITY_DESCR);
}

WINBASEAPI DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
    DescriptorParts parts;
    if (!readDescriptor(pSecurityDescriptor, 0, parts)) return 0;
    const BYTE* base = asBytes(pSecurityDescriptor);
    if (parts.control & SE_SELF_RELATIVE) {
        size_t end = sizeof(SECURITY_DESCRIPTOR_RELATIVE);
        auto reach = [&](const BYTE* p, size_t n) {
            if (p) end = std::max(end, size_t(p - base) + n);
        };
        reach(parts.owner, parts.owner ? sidBytes(parts.owner) : 0);
        reach(parts.group, parts.group ? sidBytes(parts.group) : 0);
        reach(reinterpret_cast<const BYTE*>(parts.dacl), parts.dacl ? parts.dacl->AclSize : 0);
        reach(reinterpret_cast<const BYTE*>(parts.sacl), parts.sacl ? parts.sacl->AclSize : 0);
        return DWORD(end);
    }
    size_t n = sizeof(SECURITY_DESCRIPTOR);
    if (parts.owner) n += sidBytes(parts.owner);
    if (parts.group) n += sidBytes(parts.group);
    if (parts.dacl) n += parts.dacl->AclSize;
    if (parts.sacl) n += parts.sacl->AclSize;
    return DWORD(n);
}

WINBASEAPI BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                    PSECURITY_DESCRIPTOR_CONTROL pControl, LPDWORD lpdwRevision) {
    if (!pSecurityDescriptor || !pControl || !lpdwRevision) return fail(ERROR_INVALID_PARAMETER);
    const auto* d = static_cast<const SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
    *lpdwRevision = d->Revision;
    *pControl = d->Control;
    return d->Revision == SECURITY_DESCRIPTOR_REVISION ? TRUE : fail(ERROR_UNKNOWN_REVISION);
}

WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent,
                                                 PACL pDacl, BOOL bDaclDefaulted) {
    SECURITY_DESCRIPTOR* d = absoluteForWriting(pSecurityDescriptor);
    if (!d) return FALSE;
    d->Control &= ~WORD(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    if (bDaclPresent) {
        d->Control |= SE_DACL_PRESENT;
        if (bDaclDefaulted) d->Control |= SE_DACL_DEFAULTED;
        d->Dacl = pDacl;
    } else {
        d->Dacl = nullptr;
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner,
                                                  BOOL bOwnerDefaulted) {
    SECURITY_DESCRIPTOR* d = absoluteForWriting(pSecurityDescriptor);
    if (!d) return FALSE;
    d->Owner = pOwner;
    d->Control = WORD(bOwnerDefaulted ? d->Control | SE_OWNER_DEFAULTED : d->Control & ~WORD(SE_OWNER_DEFAULTED));
    return TRUE;
}

WINBASEAPI BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup,
                                                  BOOL bGroupDefaulted) {
    SECURITY_DESCRIPTOR* d = absoluteForWriting(pSecurityDescriptor);
    if (!d) return FALSE;
    d->Group = pGroup;
    d->Control = WORD(bGroupDefaulted ? d->Control | SE_GROUP_DEFAULTED : d->Control & ~WORD(SE_GROUP_DEFAULTED));
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent,
                                                 PACL* pDacl, LPBOOL lpbDaclDefaulted) {
    DescriptorParts parts;
    if (!lpbDaclPresent || !pDacl || !lpbDaclDefaulted) return fail(ERROR_INVALID_PARAMETER);
    if (!readDescriptor(pSecurityDescriptor, 0, parts)) return fail(ERROR_INVALID_SECURITY_DESCR);
    *lpbDaclPresent = parts.daclPresent;
    *pDacl = const_cast<ACL*>(parts.dacl);
    *lpbDaclDefaulted = (parts.control & SE_DACL_DEFAULTED) != 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                                  LPBOOL lpbOwnerDefaulted) {
    DescriptorParts parts;
    if (!pOwner || !lpbOwnerDefaulted) return fail(ERROR_INVALID_PARAMETER);
    if (!readDescriptor(pSecurityDescriptor, 0, parts)) return fail(ERROR_INVALID_SECURITY_DESCR);
    *pOwner = const_cast<BYTE*>(parts.owner);
    *lpbOwnerDefaulted = (parts.control & SE_OWNER_DEFAULTED) != 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pGroup,
                                                  LPBOOL lpbGroupDefaulted) {
    DescriptorParts parts;
    if (!pGroup || !lpbGroupDefaulted) return fail(ERROR_INVALID_PARAMETER);
    if (!readDescriptor(pSecurityDescriptor, 0, parts)) return fail(ERROR_INVALID_SECURITY_DESCR);
    *pGroup = const_cast<BYTE*>(parts.group);
    *lpbGroupDefaulted = (parts.control & SE_GROUP_DEFAULTED) != 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI MakeSelfRelativeSD(PSECURITY_DESCRIPTOR pAbsoluteSecurityDescriptor,
                                          PSECURITY_DESCRIPTOR pSelfRelativeSecurityDescriptor,
                                          LPDWORD lpdwBufferLength) {
    DescriptorParts parts;
    if (!lpdwBufferLength) return fail(ERROR_INVALID_PARAMETER);
    if (!readDescriptor(pAbsoluteSecurityDescriptor, 0, parts)) return fail(ERROR_INVALID_SECURITY_DESCR);
    if (parts.control & SE_SELF_RELATIVE) return fail(ERROR_BAD_DESCRIPTOR_FORMAT);
    DWORD size = 0;
    void* made = selfRelative(parts.control, copyOf(parts.owner, parts.owner ? sidBytes(parts.owner) : 0),
                              copyOf(parts.group, parts.group ? sidBytes(parts.group) : 0),
                              copyOf(parts.dacl, parts.dacl ? parts.dacl->AclSize : 0), parts.daclPresent, &size);
    if (!made) return FALSE;
    const bool fits = pSelfRelativeSecurityDescriptor && *lpdwBufferLength >= size;
    if (fits) std::memcpy(pSelfRelativeSecurityDescriptor, made, size);
    LocalFree(made);
    *lpdwBufferLength = size;
    return fits ? TRUE : fail(ERROR_INSUFFICIENT_BUFFER);
}

WINBASEAPI void WINAPI MapGenericMask(PDWORD AccessMask, PGENERIC_MAPPING GenericMapping) {
    if (!AccessMask || !GenericMapping) return;
    DWORD m = *AccessMask;
    if (m & GENERIC_READ) m |= GenericMapping->GenericRead;
    if (m & GENERIC_WRITE) m |= GenericMapping->GenericWrite;
    if (m & GENERIC_EXECUTE) m |= GenericMapping->GenericExecute;
    if (m & GENERIC_ALL) m |= GenericMapping->GenericAll;
    *AccessMask = m & ~DWORD(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
}

WINBASEAPI BOOL WINAPI AccessCheck(PSECURITY_DESCRIPTOR pSecurityDescriptor, HANDLE ClientToken,
                                   DWORD DesiredAccess, PGENERIC_MAPPING GenericMapping,
                                   PPRIVILEGE_SET PrivilegeSet, LPDWORD PrivilegeSetLength, LPDWORD GrantedAccess,
                                   LPBOOL AccessStatus) {
    if (!GenericMapping || !GrantedAccess || !AccessStatus) return fail(ERROR_INVALID_PARAMETER);
    if (!isToken(ClientToken)) return fail(ERROR_INVALID_HANDLE);
    DescriptorParts parts;
    if (!readDescriptor(pSecurityDescriptor, 0, parts)) return fail(ERROR_INVALID_SECURITY_DESCR);
    if (!parts.owner || !parts.group) return fail(ERROR_INVALID_SECURITY_DESCR);  // as Windows asks
    if (PrivilegeSet && PrivilegeSetLength) {
        if (*PrivilegeSetLength < sizeof(PRIVILEGE_SET)) {
            *PrivilegeSetLength = sizeof(PRIVILEGE_SET);
            return fail(ERROR_INSUFFICIENT_BUFFER);
        }
        PrivilegeSet->PrivilegeCount = 0;
        PrivilegeSet->Control = 0;
    }
    const bool maximum = DesiredAccess & MAXIMUM_ALLOWED;
    DWORD desired = DesiredAccess & ~DWORD(MAXIMUM_ALLOWED);
    MapGenericMask(&desired, GenericMapping);
    const std::vector<TokenSid> sids = tokenSids(ClientToken);
    auto holds = [&](const BYTE* sid, bool forAllow) {
        for (const TokenSid& t : sids)
            if ((t.allows || !forAllow) && sameSid(t.sid.data(), sid)) return true;
        return false;
    };
    DWORD granted = 0, denied = 0;
    // The owner may always read and change the list, so that a list that locks everybody out can
    // be mended.
    if (parts.owner && holds(parts.owner, true)) granted |= READ_CONTROL | WRITE_DAC;
    if (!parts.dacl) {
        granted = maximum ? GenericMapping->GenericAll | desired : desired;
    } else {
        const std::vector<BYTE> ownerRights = sidFromText(u"OW");
        auto* acl = const_cast<ACL*>(parts.dacl);
        for (DWORD i = 0; i < acl->AceCount; ++i) {
            const BYTE* ace = aceAt(acl, i);
            const auto* head = reinterpret_cast<const ACE_HEADER*>(ace);
            if (!knownAceType(head->AceType) || (head->AceFlags & INHERIT_ONLY_ACE)) continue;
            DWORD mask;
            std::memcpy(&mask, ace + 4, 4);
            MapGenericMask(&mask, GenericMapping);
            const BYTE* sid = ace + kAceSidAt;
            const bool allow = head->AceType == ACCESS_ALLOWED_ACE_TYPE;
            const bool applies = holds(sid, allow) || (sameSid(sid, ownerRights.data()) && parts.owner &&
                                                       holds(parts.owner, allow));
            if (!applies) continue;
            if (allow)
                granted |= mask & ~denied;
            else
                denied |= mask & ~granted;
        }
    }
    const DWORD answer = maximum ? granted : (granted & desired);
    const bool ok = maximum ? (answer != 0 && (granted & desired) == desired) : answer == desired && desired != 0;
    *AccessStatus = ok;
    *GrantedAccess = ok ? answer : 0;
    SetLastError(ok ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
    return TRUE;
}

}  // extern "C"
