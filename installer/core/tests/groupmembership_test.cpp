// GroupMembership: the list's groups by name, users in it skipped, SIDs kept in the data cache
// and read from it by the next object, a cached record of another spelling ignored.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdlib.h>

#include "DataCache.h"
#include "GroupMembership.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

TEST(GroupMembership, TheListIsSplitTrimmedAndUpperCased) {
    GroupMembership groups;
    CXString list(WTEXT("administrators , ; Print Operators,,"));
    EXPECT_EQ(groups.SetGroupList(list), 2);
    const std::vector<CXString> names = groups.GetGroupNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(text(names[0]), WString(WTEXT("ADMINISTRATORS")));
    EXPECT_EQ(text(names[1]), WString(WTEXT("PRINT OPERATORS")));
    CXString empty;
    EXPECT_EQ(groups.SetGroupList(empty), 0);
    EXPECT_EQ(groups.IsUserInGroup(), FALSE);
}

TEST(GroupMembership, MembershipFollowsTheTokenAndAUserNameIsNoGroup) {
    setenv("M714E_USER", "Anna", 1);
    struct Case {
        const char* admin;
        const WCHAR* list;
        BOOL member;
    } cases[] = {
        {"1", WTEXT("Administrators"), TRUE},
        {"0", WTEXT("Administrators"), FALSE},
        {"filtered", WTEXT("Administrators"), FALSE},  // a group for deny only
        {"0", WTEXT("Anna"), FALSE},                    // the user's own account
        {"0", WTEXT("Anna; Users"), TRUE},
        {"1", WTEXT("No Such Group"), FALSE},
    };
    for (const Case& c : cases) {
        setenv("M714E_ADMIN", c.admin, 1);
        GroupMembership groups;
        CXString list(c.list);
        groups.SetGroupList(list);
        EXPECT_EQ(groups.IsUserInGroup(), c.member) << c.admin << " " << text(list).size();
    }
    ByteBuffer sid;
    GroupMembership groups;
    EXPECT_FALSE(groups.LookupGroupSidFromName(WTEXT("ANNA"), sid, true)) << "a user is no group";
    EXPECT_TRUE(sid.empty());
}

TEST(GroupMembership, TheSecondObjectReadsTheSidFromTheCache) {
    GroupMembership first;
    ByteBuffer looked;
    ASSERT_TRUE(first.LookupGroupSidFromName(WTEXT("ADMINISTRATORS"), looked, true));
    DataCache cache(WTEXT("Groups"), 0xFFFFFFFF);
    ASSERT_TRUE(cache.DoesCacheExist(WTEXT("ADMINISTRATORS")));

    // A record that names the group so and carries another SID is what the next object takes:
    // it never asks the account database.
    const BYTE users[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x21, 2, 0, 0};  // S-1-5-32-545
    ByteBuffer record = ByteBuffer::createCountedStringFormatFromString(WTEXT("ADMINISTRATORS"));
    record.append(ByteBuffer::createCountedBytesFormat(ByteBuffer(users, sizeof users)));
    ASSERT_TRUE(cache.SetCachedValue(WTEXT("ADMINISTRATORS"), record, false));
    GroupMembership second;
    ByteBuffer cached;
    ASSERT_TRUE(second.LookupGroupSidFromName(WTEXT("ADMINISTRATORS"), cached, true));
    EXPECT_EQ(cached, ByteBuffer(users, sizeof users));

    // A record kept under another spelling of the name is not taken.
    ByteBuffer other = ByteBuffer::createCountedStringFormatFromString(WTEXT("Administrators"));
    other.append(ByteBuffer::createCountedBytesFormat(ByteBuffer(users, sizeof users)));
    ASSERT_TRUE(cache.SetCachedValue(WTEXT("ADMINISTRATORS"), other, false));
    ByteBuffer fresh;
    ASSERT_TRUE(GroupMembership().LookupGroupSidFromName(WTEXT("ADMINISTRATORS"), fresh, true));
    EXPECT_EQ(fresh, looked) << "looked up again";
}

}  // namespace
