// Values: every type round-trips as the bytes given, buffer sizing, typed reads and names.
#include "reg_test_util.h"

using namespace regtest;

namespace {

struct TypeCase {
    const char* label;
    DWORD type;
    Bytes data;
};
void PrintTo(const TypeCase& c, std::ostream* os) { *os << c.label; }

Bytes qwordBytes(uint64_t v) {
    Bytes b(8);
    std::memcpy(b.data(), &v, 8);
    return b;
}

const TypeCase kTypes[] = {
    {"none_empty", REG_NONE, {}},
    {"none_bytes", REG_NONE, {1, 2, 3}},
    {"sz_terminated", REG_SZ, wbytes(u"Hello wörld")},
    {"sz_unterminated", REG_SZ, wbytes(u"abc", false)},
    {"sz_empty", REG_SZ, {}},
    {"expand_sz", REG_EXPAND_SZ, wbytes(u"%SystemRoot%\\x")},
    {"binary_with_zeros", REG_BINARY, {0, 0xFF, 0, 0x80, 0}},
    {"dword", REG_DWORD, dwordBytes(0xDEADBEEF)},
    {"dword_big_endian", REG_DWORD_BIG_ENDIAN, {0x12, 0x34, 0x56, 0x78}},
    {"multi_sz", REG_MULTI_SZ, wbytes(std::u16string(u"one\0two\0", 8))},
    {"qword", REG_QWORD, qwordBytes(0x0123456789ABCDEFull)},
    {"odd_type", 0x12345, {9, 8, 7}},
};

class RegTypeRoundTrip : public ScratchKey, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(RegTypeRoundTrip, SetQueryAndEnumGiveBackTheBytes) {
    const TypeCase& c = GetParam();
    ASSERT_EQ(set(key, u"V", c.type, c.data), ERROR_SUCCESS);

    DWORD type = 0xFFFF, cb = 0;
    ASSERT_EQ(RegQueryValueExW(key, u"V", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);  // size only
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(cb, c.data.size());

    Bytes got;
    ASSERT_EQ(query(key, u"v", &got, &type), ERROR_SUCCESS);
    EXPECT_EQ(got, c.data);

    if (!c.data.empty()) {
        Bytes small(c.data.size() - 1, 0xAB);
        cb = DWORD(small.size());
        EXPECT_EQ(RegQueryValueExW(key, u"V", nullptr, &type, small.data(), &cb), ERROR_MORE_DATA);
        EXPECT_EQ(cb, c.data.size());
        EXPECT_EQ(type, c.type);
    }

    WCHAR name[8];
    DWORD cch = 8, etype = 0;
    Bytes edata(c.data.size() + 4, 0xCC);
    cb = DWORD(edata.size());
    ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &etype, edata.data(), &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(name), u"V");
    EXPECT_EQ(cch, 1u);
    EXPECT_EQ(etype, c.type);
    edata.resize(cb);
    EXPECT_EQ(edata, c.data);
}

INSTANTIATE_TEST_SUITE_P(RegAllTypes, RegTypeRoundTrip, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.label); });

using RegValues = ScratchKey;

TEST_F(RegValues, MissingValuesAndBadArguments) {
    DWORD cb = 4;
    BYTE buf[4];
    EXPECT_EQ(RegQueryValueExW(key, u"absent", nullptr, nullptr, buf, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExW(key, u"absent", nullptr, nullptr, buf, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteValueW(key, u"absent"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueExW(key, u"x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    EXPECT_EQ(RegQueryValueExW(reinterpret_cast<HKEY>(0x1234), u"x", nullptr, nullptr, nullptr, &cb),
              ERROR_INVALID_HANDLE);
    std::u16string tooLong(16384, u'n');
    EXPECT_EQ(set(key, tooLong.c_str(), REG_DWORD, dwordBytes(1)), ERROR_INVALID_PARAMETER);
    tooLong.pop_back();
    EXPECT_EQ(set(key, tooLong.c_str(), REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
}

TEST_F(RegValues, DefaultValueIsTheUnnamedOne) {
    ASSERT_EQ(set(key, nullptr, REG_SZ, wbytes(u"dflt")), ERROR_SUCCESS);
    Bytes got;
    ASSERT_EQ(query(key, u"", &got), ERROR_SUCCESS);
    EXPECT_EQ(got, wbytes(u"dflt"));

    // The non-Ex pair addresses a subkey's default value and creates the subkey.
    ASSERT_EQ(RegSetValueW(key, u"Sub\\Deeper", REG_SZ, u"text", 0), ERROR_SUCCESS);
    WCHAR buf[16];
    LONG cb = sizeof(buf);
    ASSERT_EQ(RegQueryValueW(key, u"Sub\\Deeper", buf, &cb), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(buf), u"text");
    EXPECT_EQ(cb, 10);
    cb = sizeof(buf);
    ASSERT_EQ(RegQueryValueW(key, u"Sub", buf, &cb), ERROR_SUCCESS);  // never set: empty
    EXPECT_EQ(cb, 2);
    EXPECT_EQ(buf[0], 0);
    cb = 4;
    EXPECT_EQ(RegQueryValueW(key, u"Sub\\Deeper", buf, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 10);
    EXPECT_EQ(RegQueryValueW(key, u"Nowhere", buf, &cb), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegValues, NamesCompareWithoutCaseAndKeepTheirFirstCase) {
    ASSERT_EQ(set(key, u"First", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"ÑanDú", REG_DWORD, dwordBytes(2)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"ñANdÚ", REG_DWORD, dwordBytes(3)), ERROR_SUCCESS);  // same value again
    ASSERT_EQ(set(key, u"FIRST", REG_DWORD, dwordBytes(4)), ERROR_SUCCESS);

    Bytes got;
    ASSERT_EQ(query(key, u"ñandú", &got), ERROR_SUCCESS);
    EXPECT_EQ(got, dwordBytes(3));

    const char16_t* expected[] = {u"First", u"ÑanDú"};
    const DWORD data[] = {4, 3};
    for (DWORD i = 0; i < 2; ++i) {
        WCHAR name[16];
        DWORD cch = 16, v = 0, cb = 4;
        ASSERT_EQ(RegEnumValueW(key, i, name, &cch, nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &cb),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name), expected[i]);
        EXPECT_EQ(v, data[i]);
    }
    WCHAR name[16];
    DWORD cch = 16;
    EXPECT_EQ(RegEnumValueW(key, 2, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    ASSERT_EQ(RegDeleteValueW(key, u"first"), ERROR_SUCCESS);
    EXPECT_EQ(query(key, u"First", &got), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegValues, EnumValueReportsShortBuffers) {
    ASSERT_EQ(set(key, u"LongerName", REG_BINARY, Bytes(10, 7)), ERROR_SUCCESS);
    WCHAR name[32];
    DWORD cch = 10;  // no room for the terminator
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    BYTE data[4];
    DWORD cb = sizeof(data), type = 0;
    cch = 32;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, data, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 10u);

    cb = 0;
    cch = 32;
    ASSERT_EQ(RegEnumValueW(key, 0, name, &cch, nullptr, &type, nullptr, &cb), ERROR_SUCCESS);  // size only
    EXPECT_EQ(cb, 10u);
    EXPECT_EQ(cch, 10u);
    EXPECT_EQ(type, DWORD(REG_BINARY));
}

TEST_F(RegValues, ValuesWithQuotesAndWildcardsInNamesStayApart) {
    const char16_t* names[] = {u"a'); DELETE FROM vals; --", u"%", u"_", u"a\"b", u"*"};
    DWORD i = 0;
    for (auto n : names) ASSERT_EQ(set(key, n, REG_DWORD, dwordBytes(i++)), ERROR_SUCCESS);
    i = 0;
    for (auto n : names) {
        Bytes got;
        ASSERT_EQ(query(key, n, &got), ERROR_SUCCESS);
        EXPECT_EQ(got, dwordBytes(i++));
    }
    DWORD count = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(count, 5u);
}

// --- RegGetValue: type filters and the terminator guarantee ---

struct GetCase {
    const char* label;
    DWORD type;
    Bytes stored;
    DWORD flags;
    LONG rc;
    DWORD outType;
    Bytes out;
};
void PrintTo(const GetCase& c, std::ostream* os) { *os << c.label; }

const GetCase kGets[] = {
    {"sz_gets_terminator", REG_SZ, wbytes(u"abc", false), RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, wbytes(u"abc")},
    {"sz_kept_terminator", REG_SZ, wbytes(u"abc"), RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ, wbytes(u"abc")},
    {"sz_odd_bytes", REG_SZ, {'a', 0, 'b'}, RRF_RT_ANY, ERROR_SUCCESS, REG_SZ, {'a', 0, 'b', 0, 0, 0}},
    {"multi_gets_second_null", REG_MULTI_SZ, wbytes(std::u16string(u"a\0b", 3)), RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS,
     REG_MULTI_SZ, wbytes(std::u16string(u"a\0b\0", 4))},
    {"multi_unterminated", REG_MULTI_SZ, wbytes(u"a", false), RRF_RT_REG_MULTI_SZ, ERROR_SUCCESS, REG_MULTI_SZ,
     wbytes(std::u16string(u"a\0", 2))},
    {"dword_refused_as_sz", REG_DWORD, dwordBytes(5), RRF_RT_REG_SZ, ERROR_UNSUPPORTED_TYPE, 0, {}},
    {"sz_refused_as_dword", REG_SZ, wbytes(u"5"), RRF_RT_DWORD, ERROR_UNSUPPORTED_TYPE, 0, {}},
    {"dword", REG_DWORD, dwordBytes(5), RRF_RT_DWORD, ERROR_SUCCESS, REG_DWORD, dwordBytes(5)},
    {"binary4_as_dword", REG_BINARY, {1, 2, 3, 4}, RRF_RT_DWORD, ERROR_SUCCESS, REG_BINARY, {1, 2, 3, 4}},
    {"binary3_as_dword", REG_BINARY, {1, 2, 3}, RRF_RT_DWORD, ERROR_DATATYPE_MISMATCH, 0, {}},
    {"binary3_as_binary", REG_BINARY, {1, 2, 3}, RRF_RT_REG_BINARY, ERROR_SUCCESS, REG_BINARY, {1, 2, 3}},
    {"short_dword", REG_DWORD, {1, 2}, RRF_RT_REG_DWORD, ERROR_DATATYPE_MISMATCH, 0, {}},
    {"qword", REG_QWORD, qwordBytes(7), RRF_RT_QWORD, ERROR_SUCCESS, REG_QWORD, qwordBytes(7)},
    {"none", REG_NONE, {}, RRF_RT_REG_NONE, ERROR_SUCCESS, REG_NONE, {}},
    {"expand_expanded", REG_EXPAND_SZ, wbytes(u"<%M714E_REG_T%>"), RRF_RT_REG_SZ, ERROR_SUCCESS, REG_SZ,
     wbytes(u"<xyz>")},
    {"expand_unknown_kept", REG_EXPAND_SZ, wbytes(u"%NO_SUCH_VAR_M714E%"), RRF_RT_ANY, ERROR_SUCCESS, REG_SZ,
     wbytes(u"%NO_SUCH_VAR_M714E%")},
    {"expand_noexpand", REG_EXPAND_SZ, wbytes(u"%M714E_REG_T%", false), RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
     ERROR_SUCCESS, REG_EXPAND_SZ, wbytes(u"%M714E_REG_T%")},
    {"expand_filter_needs_noexpand", REG_EXPAND_SZ, wbytes(u"x"), RRF_RT_REG_EXPAND_SZ, ERROR_INVALID_PARAMETER, 0,
     {}},
    {"no_type_in_flags", REG_DWORD, dwordBytes(1), RRF_NOEXPAND, ERROR_INVALID_PARAMETER, 0, {}},
};

class RegGetValueFilter : public ScratchKey, public ::testing::WithParamInterface<GetCase> {};

TEST_P(RegGetValueFilter, FiltersTypesAndTerminatesStrings) {
    const GetCase& c = GetParam();
    ASSERT_TRUE(SetEnvironmentVariableW(u"M714E_REG_T", u"xyz"));
    ASSERT_EQ(set(key, u"V", c.type, c.stored), ERROR_SUCCESS);
    DWORD type = 0xFFFF, cb = 0;
    LONG rc = RegGetValueW(key, nullptr, u"V", c.flags, &type, nullptr, &cb);
    ASSERT_EQ(rc, c.rc);
    if (rc != ERROR_SUCCESS) return;
    EXPECT_EQ(cb, c.out.size());  // size-only reads count the terminators added
    Bytes got(cb + 8, 0xCC);
    cb = DWORD(got.size());
    ASSERT_EQ(RegGetValueW(key, nullptr, u"V", c.flags, &type, got.data(), &cb), ERROR_SUCCESS);
    got.resize(cb);
    EXPECT_EQ(type, c.outType);
    EXPECT_EQ(got, c.out);
}

INSTANTIATE_TEST_SUITE_P(RegFilters, RegGetValueFilter, ::testing::ValuesIn(kGets),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegValues, GetValueThroughSubkeyShortBufferAndZeroOnFailure) {
    HKEY s = sub(u"Inner");
    ASSERT_EQ(set(s, u"Name", REG_SZ, wbytes(u"abcdef", false)), ERROR_SUCCESS);
    RegCloseKey(s);

    WCHAR buf[4];
    DWORD cb = sizeof(buf);
    EXPECT_EQ(RegGetValueW(key, u"Inner", u"Name", RRF_RT_REG_SZ, nullptr, buf, &cb), ERROR_MORE_DATA);
    EXPECT_EQ(cb, 14u);  // six characters and the terminator

    std::memset(buf, 0x55, sizeof(buf));
    cb = sizeof(buf);
    EXPECT_EQ(RegGetValueW(key, u"Inner", u"Name", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, nullptr, buf, &cb),
              ERROR_MORE_DATA);
    for (WCHAR c : buf) EXPECT_EQ(c, 0);

    cb = sizeof(buf);
    EXPECT_EQ(RegGetValueW(key, u"Missing", u"Name", RRF_RT_ANY, nullptr, buf, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegGetValueW(key, u"Inner", u"Other", RRF_RT_ANY, nullptr, buf, &cb), ERROR_FILE_NOT_FOUND);
}

}  // namespace
