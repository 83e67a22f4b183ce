// GroupMembership: whether the calling thread's effective token (an impersonating thread is
// judged as its client) belongs to one of a list of groups given by name; each group's SID is
// looked up once and kept in the registry data cache, as domain look-ups can be slow.
#pragma once

#include <vector>

#include "ByteBuffer.h"

class SETUPCORE_API GroupMembership {
public:
    GroupMembership();
    virtual ~GroupMembership();

    // Splits at commas and semicolons, trims and upper-cases each piece, drops empty ones; the
    // number of groups.
    int SetGroupList(CXString& list);
    // 1 when the caller is in one of the groups; ExceptionGroupMembershipFailure when the
    // membership cannot be asked.
    BOOL IsUserInGroup();
    // The group's SID from the cache or the account database; a user or computer account is no
    // group. With toCache the SID found is kept in the cache.
    bool LookupGroupSidFromName(const CXString& name, ByteBuffer& sid, bool toCache);

    // The names of the list, as kept.
    std::vector<CXString> GetGroupNames() const;

private:
    struct Group {
        CXString name;
        ByteBuffer sid;
        bool lookupFailed;
    };
    bool ReadSidFromCache(const CXString& name, ByteBuffer& sid);
    void WriteSidToCache(const CXString& name, const ByteBuffer& sid);

    CXString m_cacheName;
    std::vector<Group> m_groups;
};
