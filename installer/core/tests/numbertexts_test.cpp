// Number formatting with language texts: a comma decimal point and a blank thousands separator
// are taken, and an integer format that would read a second argument is refused for "%d".
#include <gtest/gtest.h>

#include "Number.h"
#include "setupcore_test_helpers.h"

using namespace setupcore_test;

namespace {

TEST(NumberLanguageTexts, TakesSafeTextsAndRefusesOthers) {
    // The program's texts (numbertexts_resources.rc): decimal point ",", separator " ",
    // integer format "%d%s" (refused), negative-zero format "(-%d)".
    EXPECT_EQ(text(Number(1234567.25).GetStringValue(2, 0.499999, true, false)), WString(WTEXT("1 234 567,25")));
    EXPECT_EQ(text(Number(-0.5).GetStringValue(1, 0.499999, false, false)), WString(WTEXT("(-0),5")));
    EXPECT_DOUBLE_EQ(Number(CXString(WTEXT("12,5"))).GetDoubleValue(), 12.5);
    EXPECT_DOUBLE_EQ(Number(CXString(WTEXT("12.5"))).GetDoubleValue(), 12.5);
}

}  // namespace
