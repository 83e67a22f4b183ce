// ownerstamp bound by name from ownerstamp.so: owner items from texts and from the logged-on
// user and computer, the checks with their masks and maxima, host name, host address and N-up
// items, and the buffer rule. Expected base-85 texts were computed with Python's a85encode.
#include "ownerstamp.h"

#include <gtest/gtest.h>
#include <winreg.h>

#include <cstdlib>
#include <string>

#include "test_modules.h"

namespace {

// Three double-byte characters of code page 932.
const char kSjis[] = "\x93\xfa\x96\x7b\x8c\xea";

class OwnerStamp : public m714e::test::BoundModule {
protected:
    void SetUp() override {
        load(u"ownerstamp.dll");
        bind(fromText, "DHGetZJCLStringOfJobOwnerFromInputExA");
        bind(fromTextW, "DHGetZJCLStringOfJobOwnerFromInputExW");
        bind(fromTextIp, "DHGetZJCLStringOfJobOwnerFromInputWithIPExA");
        bind(fromUser, "DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIPEx");
        bind(check, "DHIsValidJobOwnerStringCodeAndLengthExA");
        bind(checkW, "DHIsValidJobOwnerStringCodeAndLengthExW");
        bind(nup, "DHGetZJCLStringOfNup");
        bind(hostAddress, "DHGetZJCLStringOfHostAddress");
        bind(hostName, "DHGetZJCLStringOfHostNameEx");
    }
    // The item, or "!" and the code when the call failed.
    template <class Call>
    static std::string item(Call call) {
        char out[80] = {};
        WORD len = sizeof out;
        SHORT code = 0;  // callers clear it: a clean host-name item does not write it
        if (!call(out, &len, &code)) return "!" + std::to_string(code);
        EXPECT_EQ(len, std::string(out).size());
        return code ? std::string(out) + "#" + std::to_string(code) : std::string(out);
    }
    std::string owner(WORD kind, const char* text, WORD column = 0, WORD row = 0, WORD mask = 0,
                      const char* address = nullptr) {
        return item([&](char* o, WORD* l, SHORT* c) {
            return address ? fromTextIp(kind, text, column, row, o, address, l, mask, c)
                           : fromText(kind, text, column, row, o, l, mask, c);
        });
    }
    std::string ownerOfUser(WORD kind, WORD mask = 0, const char* address = nullptr) {
        return item([&](char* o, WORD* l, SHORT* c) { return fromUser(kind, 2, 0, o, address, l, mask, c); });
    }
    SHORT checkCode(WORD kind, const char* text, WORD mask = 0) {
        SHORT code = -1;
        BOOL ok = check(kind, text, mask, &code);
        EXPECT_EQ(ok, code == 0) << text;
        return code;
    }

    PFN_DHGetZJCLStringOfJobOwnerFromInputExA fromText = nullptr;
    PFN_DHGetZJCLStringOfJobOwnerFromInputExW fromTextW = nullptr;
    PFN_DHGetZJCLStringOfJobOwnerFromInputWithIPExA fromTextIp = nullptr;
    PFN_DHGetZJCLStringOfJobOwnerStringFromUserHostNameWithIPEx fromUser = nullptr;
    PFN_DHIsValidJobOwnerStringCodeAndLengthExA check = nullptr;
    PFN_DHIsValidJobOwnerStringCodeAndLengthExW checkW = nullptr;
    PFN_DHGetZJCLStringOfNup nup = nullptr;
    PFN_DHGetZJCLStringOfHostAddress hostAddress = nullptr;
    PFN_DHGetZJCLStringOfHostNameEx hostName = nullptr;
};

TEST_F(OwnerStamp, OwnerItemsFromTexts) {
    struct Case {
        WORD kind;
        const char* text;
        WORD column, row, mask;
        const char* address;
        std::string expected;
    } cases[] = {
        {1, "abc", 0, 0, 0, nullptr, "@JOAU=@abc"},
        {5, "abc", 0, 0, 0, nullptr, "@JOAU=abc"},
        {2, "abc", 0, 0, 0, nullptr, "@JOAU=$@:E^"},
        {3, "abc", 2, 0, 0, nullptr, "@JOAU=#!@:E^"},
        {3, "abc", 100, 11, 0, nullptr, "@JOAU=#r@:E^"},
        {3, "abc", 7, 3, 0, nullptr, "@JOAU=#8@:E^"},     // 32 + 21 + 3
        {3, "abc", 9, 200, 0, nullptr, "@JOAU=#q@:E^"},   // other column 4, other row 11
        // 25 bytes are cut to 24, which encode to 30 characters.
        {2, "abcdefghijklmnopqrstuvwxy", 0, 0, 0, nullptr, "@JOAU=$@:E_WAS,RgBkhF\"D/O92EH6,BF`qtR"},
        {4, "bob", 1, 1, 0, "~C0A8010A", "@JOAU=#'@W,_)6SLec0JP7I"},
        {1, "   ", 0, 0, 0, nullptr, "@JOAU=@UnknownUser"},
        {1, "", 0, 0, 0, nullptr, "@JOAU=@UnknownUser"},
        {1, "a\tb", 0, 0, 0, nullptr, "@JOAU=@UnknownUser"},
        {1, "a\"b", 0, 0, 0, nullptr, "@JOAU=@a\"b"},  // printable: the wrapper quotes it later
        {1, kSjis, 0, 0, 0, nullptr, std::string("@JOAU=@") + kSjis},
        {1, kSjis, 0, 0, 0x01, nullptr, "@JOAU=@UnknownUser"},
        {1, "\xb1\xb2", 0, 0, 0x08, nullptr, "@JOAU=@\xb1\xb2"},  // half-width katakana
        {1, "caf\xe9", 0, 0, 0x02, nullptr, "@JOAU=@caf\xe9"},
        {1, "caf\xe9", 0, 0, 0x01, nullptr, "@JOAU=@UnknownUser"},
        {1, "a\x01", 0, 0, 0xFFFF, nullptr, "@JOAU=@a\x01"},  // unchecked
        {7, "abc", 0, 0, 0, nullptr, "!9"},
        // Unchecked texts and address texts that do not fit the owner room are refused.
        {1, "0123456789012345678901234567890123456789", 0, 0, 0xFFFF, nullptr, "!9"},
        {4, "bob", 0, 0, 0, "~0123456789012345678901234567890123", "!9"},
    };
    for (const Case& c : cases) EXPECT_EQ(owner(c.kind, c.text, c.column, c.row, c.mask, c.address), c.expected) << c.text;

    char out[80];
    WORD len = sizeof out;
    SHORT code = -1;
    EXPECT_FALSE(fromText(1, nullptr, 0, 0, out, &len, 0, &code));
    EXPECT_EQ(code, kOwnerBadArgument);
    EXPECT_TRUE(fromTextW(1, u"Zo\u00eb", 0, 0, out, &len, 0x02, &code));
    EXPECT_STREQ(out, "@JOAU=@Zo\xeb");
}

TEST_F(OwnerStamp, BufferRule) {
    char out[80];
    WORD len = 0;
    SHORT code = -1;
    EXPECT_FALSE(fromText(1, "abc", 0, 0, out, &len, 0, &code));
    EXPECT_EQ(code, kOwnerBufferSmall);
    EXPECT_EQ(len, 11);  // "@JOAU=@abc" and its zero byte
    len = 9;
    EXPECT_FALSE(nup(6, out, &len, &code));  // "@NLPP=N16" needs 10
    EXPECT_EQ(code, kOwnerBufferSmall);
    EXPECT_EQ(len, 10);
    len = 11;
    EXPECT_TRUE(fromText(1, "abc", 0, 0, out, &len, 0, &code));
    EXPECT_EQ(len, 10);
    EXPECT_STREQ(out, "@JOAU=@abc");
    len = 11;
    EXPECT_FALSE(fromText(1, "abc", 0, 0, nullptr, &len, 0, &code));
    EXPECT_EQ(code, kOwnerBadArgument);
}

TEST_F(OwnerStamp, ChecksHoldTheMaximaAndMasks) {
    const std::string x(40, 'x');
    for (auto [kind, n] : {std::pair{1, 31}, {2, 24}, {3, 24}, {4, 15}, {255, 15}, {5, 32}, {32, 32}}) {
        EXPECT_EQ(checkCode(WORD(kind), x.substr(0, size_t(n)).c_str()), kOwnerDone) << kind;
        EXPECT_EQ(checkCode(WORD(kind), x.substr(0, size_t(n) + 1).c_str()), kOwnerTooLong) << kind;
    }
    EXPECT_EQ(checkCode(6, "abc"), kOwnerBadArgument);
    EXPECT_EQ(checkCode(1, nullptr), kOwnerBadArgument);
    EXPECT_EQ(checkCode(1, ""), kOwnerBadCharacter);
    EXPECT_EQ(checkCode(1, "  "), kOwnerBadCharacter);
    EXPECT_EQ(checkCode(1, "\x81\x40\x81\x40"), kOwnerBadCharacter);  // double-byte blanks
    EXPECT_EQ(checkCode(1, "a\rb"), kOwnerBadCharacter);
    EXPECT_EQ(checkCode(1, "a\x1b"), kOwnerBadCharacter);
    EXPECT_EQ(checkCode(1, kSjis), kOwnerDone);
    EXPECT_EQ(checkCode(1, kSjis, 0x01), kOwnerBadCharacter);
    EXPECT_EQ(checkCode(1, "\x93\x30"), kOwnerBadCharacter);  // trail byte out of range
    EXPECT_EQ(checkCode(1, "a\x7f", 0x04), kOwnerDone);
    EXPECT_EQ(checkCode(1, "a\x7f", 0x02), kOwnerBadCharacter);
    EXPECT_EQ(checkCode(1, "a\x01", 0xFFFF), kOwnerDone);

    SHORT code = -1;
    EXPECT_TRUE(checkW(1, u"\u65e5\u672c", 0, &code) || GetACP() != 932);
    EXPECT_FALSE(checkW(1, u"a\u0007", 0, &code));
    EXPECT_EQ(code, kOwnerBadCharacter);
}

TEST_F(OwnerStamp, NupItems) {
    const char* codes[] = {"1", "N2", "N4", "N6", "N8", "N9", "N16", "P2", "P4", "P8", "P9", "P16", "N32", "P3"};
    for (WORD k = 0; k < 14; ++k)
        EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return nup(k, o, l, c); }), std::string("@NLPP=") + codes[k]);
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return nup(14, o, l, c); }), "!4");
}

TEST_F(OwnerStamp, OwnerFromUserAndHost) {
    setenv("M714E_USER", "alice", 1);
    setenv("M714E_COMPUTERNAME", "PC1", 1);
    setenv("M714E_HOST_ADDRESSES", "10.0.0.1,192.168.1.10", 1);
    EXPECT_EQ(ownerOfUser(1), "@JOAU=@alice\\PC1");
    EXPECT_EQ(ownerOfUser(5), "@JOAU=alice");
    EXPECT_EQ(ownerOfUser(2), "@JOAU=$@;KXfAR&&!0`");
    // The last address wins, as 8 hexadecimal digits after "~".
    EXPECT_EQ(ownerOfUser(4), "@JOAU=#!@;KXfAR&&!0n)JD5r^PQ0L5");
    setenv("M714E_USER", "averyverylongname", 1);  // 15 bytes or more: no host part
    EXPECT_EQ(ownerOfUser(4), "@JOAU=#!@<Q4&H$3b>H#.D:B5V.,6SLec0JP7I");
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return hostAddress(o, l, c); }), "@HOAD=IC0A8010A");

    setenv("M714E_USER", "bob", 1);
    setenv("M714E_COMPUTERNAME", "", 1);
    setenv("M714E_HOST_ADDRESSES", "", 1);  // the host name does not resolve
    EXPECT_EQ(ownerOfUser(255), "!7");
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return hostAddress(o, l, c); }), "!7");
    EXPECT_EQ(owner(4, "bob", 2, 0), "@JOAU=#!@W,_)+<VdL+<VdL");  // "~" and 8 blanks
    EXPECT_EQ(owner(255, "bob", 2, 0), "!7");
    EXPECT_EQ(ownerOfUser(7), "!9");
}

TEST_F(OwnerStamp, SystemUserFallsBackToTheDefaultUserName) {
    setenv("M714E_USER", "SYSTEM", 1);
    setenv("M714E_COMPUTERNAME", "PC1", 1);
    EXPECT_EQ(ownerOfUser(5), "@JOAU=UnknownUser");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon", 0,
                              nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "DefaultUserName", 0, REG_SZ, reinterpret_cast<const BYTE*>("carol"), 6),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ownerOfUser(5), "@JOAU=carol");
    EXPECT_EQ(ownerOfUser(1), "@JOAU=@carol\\PC1");
}

TEST_F(OwnerStamp, HostNameItem) {
    setenv("M714E_COMPUTERNAME", "PRINTHOST", 1);
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return hostName(32, o, l, 0, c); }), "@CNAM=PRINTHOST");
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return hostName(4, o, l, 0, c); }), "@CNAM=PRINTHOST");
    setenv("M714E_COMPUTERNAME", "PRINT\tHOST", 1);
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return hostName(32, o, l, 0, c); }), "@CNAM=UnknownHost#1");
    EXPECT_EQ(item([&](char* o, WORD* l, SHORT* c) { return hostName(33, o, l, 0, c); }), "!9");
}

// The module's ordinals, from its definition file: the first, a middle and the last bind the
// function their names bind, and none lies past the last.
TEST_F(OwnerStamp, OrdinalsBindTheNamedExports) {
    const struct {
        WORD ordinal;
        const char* name;
    } exports[] = {{1, "DHGetZJCLStringOfHostAddress"},
                   {5, "DHGetZJCLStringOfJobOwnerFromInputExW"},
                   {13, "DHGetZJCLStringOfNup"},
                   {17, "DHIsValidJobOwnerStringCodeAndLengthW"}};
    for (const auto& e : exports) {
        FARPROC byName = GetProcAddress(module, e.name);
        ASSERT_NE(byName, nullptr) << e.name;
        EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(e.ordinal)), byName) << e.name;
    }
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(18)), nullptr);
}

}  // namespace
