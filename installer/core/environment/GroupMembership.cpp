// GroupMembership over the account database, the token membership test and DataCache.
#include "GroupMembership.h"

#include "DataCache.h"
#include "ZantoException.h"
#include "ZantoUtilities.h"

namespace {

const unsigned long kCacheSeed = 0xFFFFFFFF;

// Accounts that are no group: their SID never answers a membership.
bool isGroupKind(SID_NAME_USE use) {
    return use != SidTypeUser && use != SidTypeDeletedAccount && use != SidTypeInvalid && use != SidTypeComputer;
}

}  // namespace

GroupMembership::GroupMembership() : m_cacheName(WTEXT("Groups")) {}
GroupMembership::~GroupMembership() = default;

int GroupMembership::SetGroupList(CXString& list) {
    m_groups.clear();
    CXString separated = list;
    separated.Replace(WCHAR(';'), WCHAR(','));
    for (CXString piece : ZantoUtilities::parseCharacterSeparatedStrings(separated, WCHAR(','), true, true)) {
        piece.MakeUpper();
        m_groups.push_back(Group{piece, ByteBuffer(), false});
    }
    return int(m_groups.size());
}

std::vector<CXString> GroupMembership::GetGroupNames() const {
    std::vector<CXString> names;
    for (const Group& g : m_groups) names.push_back(g.name);
    return names;
}

BOOL GroupMembership::IsUserInGroup() {
    for (Group& g : m_groups) {
        if (g.lookupFailed) continue;
        if (g.sid.empty() && !LookupGroupSidFromName(g.name, g.sid, true)) {
            g.lookupFailed = true;
            continue;
        }
        BOOL member = FALSE;
        if (!CheckTokenMembership(nullptr, g.sid.data(), &member))
            ZANTO_THROW(ExceptionGroupMembershipFailure, "GroupMembership::IsUserInGroup", CXString());
        if (member) return TRUE;
    }
    return FALSE;
}

bool GroupMembership::LookupGroupSidFromName(const CXString& name, ByteBuffer& sid, bool toCache) {
    sid.clear();
    if (name.IsEmpty()) return false;
    if (ReadSidFromCache(name, sid)) return true;
    DWORD sidSize = 0, domainSize = 0;
    SID_NAME_USE use = SidTypeUnknown;
    if (LookupAccountNameW(nullptr, name, nullptr, &sidSize, nullptr, &domainSize, &use) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || sidSize == 0)
        return false;
    sid.assign(sidSize, 0);
    std::vector<WCHAR> domain(domainSize + 1, 0);
    domainSize = DWORD(domain.size());
    if (!LookupAccountNameW(nullptr, name, sid.data(), &sidSize, domain.data(), &domainSize, &use) || !isGroupKind(use))
        sid.clear();
    if (toCache && !sid.empty()) {
        WriteSidToCache(name, sid);
        return true;
    }
    return false;
}

bool GroupMembership::ReadSidFromCache(const CXString& name, ByteBuffer& sid) {
    sid.clear();
    DataCache cache(m_cacheName, kCacheSeed);
    const ByteBuffer record = cache.GetCachedBytesValue(name, nullptr);
    if (record.empty()) return false;
    const unsigned char* cursor = record.data();
    DWORD remaining = DWORD(record.size());
    const CXString stored = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
    sid = ByteBuffer::WalkBufferToGetCountedBytes(cursor, remaining);
    // A record kept for a name spelt otherwise is not this group's.
    if (sid.empty() || stored.Compare(name) != 0) {
        sid.clear();
        return false;
    }
    return true;
}

void GroupMembership::WriteSidToCache(const CXString& name, const ByteBuffer& sid) {
    ByteBuffer record = ByteBuffer::createCountedStringFormatFromString(name);
    record.append(ByteBuffer::createCountedBytesFormat(sid));
    DataCache cache(m_cacheName, kCacheSeed);
    (void)cache.SetCachedValue(name, record, false);
}
