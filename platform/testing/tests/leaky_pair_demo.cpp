// Two cases of which the second leaves state behind that the first cannot stand: in the order
// written, alone, or one process a case, both pass; only a run that puts them the other way
// round finds the leak. The runner's shuffle must find it, and its seed must bring it back.
#include <gtest/gtest.h>

namespace {

int g_leftBehind = 0;

TEST(LeakyPair, ExpectsNothingLeftBehind) {
    EXPECT_EQ(g_leftBehind, 0) << "the other case ran first in this process";
}

TEST(LeakyPair, LeavesStateBehind) {
    g_leftBehind = 1;
    SUCCEED();
}

}  // namespace
