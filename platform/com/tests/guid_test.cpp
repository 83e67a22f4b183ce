// New GUIDs: a thousand from UuidCreate are distinct random version-4 UUIDs, CoCreateGuid draws
// on the same source, and the standard text form goes there and back in lower case; malformed
// texts are refused.
#include <windows.h>
#include <objbase.h>
#include <rpc.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

std::u16string text(const UUID& u) {
    RPC_WSTR s = nullptr;
    EXPECT_EQ(UuidToStringW(&u, &s), RPC_S_OK);
    std::u16string out = s ? std::u16string(s) : std::u16string();
    EXPECT_EQ(RpcStringFreeW(&s), RPC_S_OK);
    EXPECT_EQ(s, nullptr);
    return out;
}

}  // namespace

TEST(Guids, AThousandAreDistinctVersionFourUuidsInLowerCaseText) {
    std::set<std::u16string> seen;
    for (int i = 0; i < 1000; ++i) {
        UUID u{};
        ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
        EXPECT_EQ(u.Data3 >> 12, 4) << "version 4";
        EXPECT_EQ(u.Data4[0] >> 6, 2) << "the RFC 4122 variant";
        const std::u16string t = text(u);
        ASSERT_EQ(t.size(), 36u);
        for (size_t k = 0; k < t.size(); ++k) {
            if (k == 8 || k == 13 || k == 18 || k == 23) {
                EXPECT_EQ(t[k], u'-');
            } else {
                EXPECT_TRUE((t[k] >= u'0' && t[k] <= u'9') || (t[k] >= u'a' && t[k] <= u'f')) << k;
            }
        }
        EXPECT_EQ(t[14], u'4');
        UUID back{};
        ASSERT_EQ(UuidFromStringW(const_cast<RPC_WSTR>(t.c_str()), &back), RPC_S_OK);
        EXPECT_EQ(std::memcmp(&back, &u, sizeof u), 0);
        seen.insert(t);
    }
    EXPECT_EQ(seen.size(), 1000u);
    GUID g{}, h{};
    ASSERT_EQ(CoCreateGuid(&g), S_OK);
    ASSERT_EQ(CoCreateGuid(&h), S_OK);
    EXPECT_NE(std::memcmp(&g, &h, sizeof g), 0);
    EXPECT_EQ(g.Data3 >> 12, 4);
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(Guids, TextsAreReadByTheStandardFormOnly) {
    UUID u{};
    ASSERT_EQ(UuidFromStringW(const_cast<RPC_WSTR>(u"6D6ABF26-9F38-11D1-882A-00C04FB961EC"), &u), RPC_S_OK);
    EXPECT_EQ(u.Data1, 0x6D6ABF26u);
    EXPECT_EQ(u.Data2, 0x9F38);
    EXPECT_EQ(u.Data4[7], 0xEC);
    EXPECT_EQ(text(u), u"6d6abf26-9f38-11d1-882a-00c04fb961ec");
    for (const char16_t* bad : {u"{6D6ABF26-9F38-11D1-882A-00C04FB961EC}", u"6D6ABF26-9F38-11D1-882A-00C04FB961E",
                                u"6D6ABF26-9F38-11D1-882A-00C04FB961ECA", u"6D6ABF26x9F38-11D1-882A-00C04FB961EC",
                                u"6D6ABF26-9F38-11D1-882A-00C04FB961EG", u""}) {
        UUID untouched{1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
        EXPECT_EQ(UuidFromStringW(const_cast<RPC_WSTR>(bad), &untouched), RPC_S_INVALID_STRING_UUID);
        EXPECT_EQ(untouched.Data1, 1u);
    }
    UUID nil{1, 2, 3, {}};
    EXPECT_EQ(UuidFromStringW(nullptr, &nil), RPC_S_OK);
    EXPECT_EQ(nil.Data1, 0u);
    EXPECT_EQ(UuidCreate(nullptr), RPC_S_INVALID_ARG);
}
