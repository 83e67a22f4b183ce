// The list classes over their fixed buffer, and the driver-file reads: the PPD's product name
// and the core's installed-option data.
#include <windows.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ps_core_fixture.h"
#include "ps_driverfiles.h"
#include "ps_stringlist.h"

namespace {

using pstest::PsCore;

TEST(Lists, StringAndPairCases) {
    StringList one;
    ASSERT_TRUE(one.Add("a"));
    EXPECT_EQ(std::string(one.Buffer(), 3), std::string("a\0\0", 3));
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(one.GetAt(1), nullptr);
    EXPECT_STREQ(one.GetAt(0), "a");

    StringList moved("abc\0next\0\0");
    const char* before = moved.GetAt(1);
    ASSERT_TRUE(moved.Replace("abc", "abcdefghij"));
    EXPECT_STREQ(moved.GetAt(0), "abcdefghij");
    EXPECT_EQ(moved.GetAt(1), before + 7) << "the following text moves by 7 bytes";
    EXPECT_STREQ(moved.GetAt(1), "next");

    struct Case {
        const char* list;
        char separator;
        const char* key;
        const char* value;  // null: none
    };
    const Case cases[] = {
        {"Duplex\0None\0Collate\0True\0\0", 0, "Collate", "True"},
        {"Duplex\0None\0Collate\0True\0\0", 0, "None", nullptr},
        {"Duplex\0None\0Collate\0True\0\0", 0, "Duplex", "None"},
        {"UserID=abc\0\0", '=', "UserID", "abc"},
        {"UserID=abc\0\0", '=', "User", nullptr},
    };
    for (const Case& c : cases) {
        PairList pairs(c.list, c.separator);
        const char* got = pairs.ValueOf(c.key);
        if (c.value) {
            EXPECT_STREQ(got, c.value) << c.key;
        } else {
            EXPECT_EQ(got, nullptr) << c.key;
        }
    }
    PairList equals("UserID=abc\0\0", '=');
    EXPECT_TRUE(equals.Contains("UserID"));

    // A list that would not fit stays as it was.
    StringList full;
    const std::string big(2040, 'x');
    ASSERT_TRUE(full.Add(big.c_str()));
    EXPECT_FALSE(full.Add("more than fits"));
    EXPECT_EQ(full.Count(), 1);
}

TEST(Lists, FeatureKeywordWalk) {
    const char data[] = "TZHardDisk\0True\0\nTZForceMono\0True\0\nInstalledMemory\0" "256Meg\0\n\0";
    const BYTE* bytes = reinterpret_cast<const BYTE*>(data);
    EXPECT_STREQ(FindFeatureKeywordEntry(bytes, sizeof data, "InstalledMemory"), "256Meg");
    EXPECT_STREQ(FindFeatureKeywordEntry(bytes, sizeof data, "TZHardDisk"), "True");
    EXPECT_EQ(FindFeatureKeywordEntry(bytes, sizeof data, "TZPunch"), nullptr);
    // Cut before the last line feed: that entry is not whole.
    EXPECT_EQ(FindFeatureKeywordEntry(bytes, sizeof data - 3, "InstalledMemory"), nullptr);
    EXPECT_EQ(FindFeatureKeywordEntry(bytes, 5, "TZHardDisk"), nullptr);
}

using pstest::DriverFiles;

TEST_F(DriverFiles, ProductOfTheM714ePpdAndTheForcedMonoEntry) {
    char product[65] = {};
    DWORD size = sizeof product;
    ASSERT_TRUE(GetPpdProduct(printer, product, &size));
    EXPECT_STREQ(product, "M714e");
    EXPECT_EQ(size, 5u);
    char tiny[4] = {};
    size = sizeof tiny;
    EXPECT_FALSE(GetPpdProduct(printer, tiny, &size));

    const char data[] = "TZHardDisk\0True\0\nTZForceMono\0True\0\n\0";
    const DWORD bytes = sizeof data;
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeywordSize")), REG_DWORD,
                              reinterpret_cast<BYTE*>(const_cast<DWORD*>(&bytes)), 4),
              DWORD(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(WTEXT("FeatureKeyword")), REG_BINARY,
                              reinterpret_cast<BYTE*>(const_cast<char*>(data)), bytes),
              DWORD(ERROR_SUCCESS));
    EXPECT_TRUE(FeatureKeywordHasEntry(printer, "TZHardDisk"));
    EXPECT_FALSE(FeatureKeywordHasEntry(printer, "TZForceMono")) << "never, even when listed";
    char option[64] = {};
    EXPECT_TRUE(GetFeatureKeywordValue(printer, "TZHardDisk", option, sizeof option));
    EXPECT_STREQ(option, "True");
}

}  // namespace
