// GUID text round trips and the handle table's basic contract.
#include <windows.h>

#include <gtest/gtest.h>

#include "win/plat.h"

TEST(Guid, ParsesAndFormatsBracedText) {
    struct Case {
        const char16_t* text;
        HRESULT hr;
        const char16_t* formatted;
    } cases[] = {
        {u"{59BD95E4-3980-4eda-A822-2843AC6A4E2A}", S_OK, u"{59BD95E4-3980-4EDA-A822-2843AC6A4E2A}"},
        {u"{38b94a1d-5d81-420b-3adb-e9c003dd4049}", S_OK, u"{38B94A1D-5D81-420B-3ADB-E9C003DD4049}"},
        {u"{00000000-0000-0000-0000-000000000000}", S_OK, u"{00000000-0000-0000-0000-000000000000}"},
        {u"59BD95E4-3980-4eda-A822-2843AC6A4E2A", CO_E_CLASSSTRING, nullptr},
        {u"{59BD95E4-3980-4eda-A822-2843AC6A4E2}", CO_E_CLASSSTRING, nullptr},
        {u"{59BD95E4-3980-4eda-A822-2843AC6A4E2AX}", CO_E_CLASSSTRING, nullptr},
        {u"{59BD95G4-3980-4eda-A822-2843AC6A4E2A}", CO_E_CLASSSTRING, nullptr},
        {u"{59BD95E4+3980-4eda-A822-2843AC6A4E2A}", CO_E_CLASSSTRING, nullptr},
        {u"", CO_E_CLASSSTRING, nullptr},
    };
    for (const auto& c : cases) {
        GUID g{};
        EXPECT_EQ(CLSIDFromString(c.text, &g), c.hr) << plat::toUtf8(c.text);
        if (c.formatted) {
            WCHAR out[39];
            EXPECT_EQ(StringFromGUID2(g, out, 39), 39);
            EXPECT_EQ(std::u16string(out), std::u16string(c.formatted));
        }
    }
    GUID g{0x59BD95E4, 0x3980, 0x4EDA, {0xA8, 0x22, 0x28, 0x43, 0xAC, 0x6A, 0x4E, 0x2A}};
    WCHAR small[38];
    EXPECT_EQ(StringFromGUID2(g, small, 38), 0);
}

TEST(Handles, CloseTwiceFailsWithInvalidHandle) {
    struct Counted : plat::KernelObject {
        int* closed;
        explicit Counted(int* c) : closed(c) {}
        void onLastHandleClosed() override { ++*closed; }
    };
    int closed = 0;
    HANDLE h = plat::registerHandle(std::make_shared<Counted>(&closed));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_NE(plat::lookupHandleAs<Counted>(h), nullptr);
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(CloseHandle(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(plat::lookupHandle(h), nullptr);
}

TEST(Utf8, BridgesSurrogatePairsAndBadBytes) {
    std::u16string s = u"A\u00e9\u65e5\U0001F600";
    EXPECT_EQ(plat::toUtf8(s), "A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80");
    EXPECT_EQ(plat::fromUtf8("A\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"), s);
    EXPECT_EQ(plat::fromUtf8("\xFF" "a"), std::u16string(u"\uFFFDa"));
    EXPECT_EQ(plat::toUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
}
