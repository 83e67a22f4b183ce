// The groups of a process's token as Windows gives them: a logged-on user's program holds the
// interactive users (S-1-5-4), a process started as one of the machine's services the service
// users (S-1-5-6) instead.
#include <gtest/gtest.h>

#include <windows.h>

#include "test_child.h"

namespace {

struct Membership {
    bool interactive;
    bool service;
};

Membership own() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID interactive = nullptr, service = nullptr;
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_INTERACTIVE_RID, 0, 0, 0, 0, 0, 0, 0, &interactive));
    EXPECT_TRUE(AllocateAndInitializeSid(&nt, 1, SECURITY_SERVICE_RID, 0, 0, 0, 0, 0, 0, 0, &service));
    BOOL i = FALSE, s = FALSE;
    EXPECT_TRUE(CheckTokenMembership(nullptr, interactive, &i));
    EXPECT_TRUE(CheckTokenMembership(nullptr, service, &s));
    FreeSid(interactive);
    FreeSid(service);
    return {i != FALSE, s != FALSE};
}

// The other side of the next case: a process started with M714E_SERVICE=1.
TEST(TokenGroups, ServiceChildChecksItsOwnToken) {
    if (!m714e::test::isChild()) GTEST_SKIP() << "the other process of InteractiveInAProgramServiceInAService";
    const Membership m = own();
    EXPECT_FALSE(m.interactive);
    EXPECT_TRUE(m.service);
}

TEST(TokenGroups, InteractiveInAProgramServiceInAService) {
    if (m714e::test::isChild()) GTEST_SKIP();
    const Membership m = own();
    EXPECT_TRUE(m.interactive);
    EXPECT_FALSE(m.service);
    const pid_t child = m714e::test::spawnChild("TokenGroups.ServiceChildChecksItsOwnToken", {"M714E_SERVICE=1"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child), 0) << "the service's process holds SERVICE and not INTERACTIVE";
}

}  // namespace
