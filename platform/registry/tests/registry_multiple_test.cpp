// Several values in one query, and a key deleted with its whole subtree.
#include <shlwapi.h>

#include "reg_test_util.h"

namespace {

using namespace regtest;

class MultipleValues : public ScratchKey {};

TEST_F(MultipleValues, OneQueryFillsEveryEntry) {
    ASSERT_EQ(set(key, u"a", REG_DWORD, dwordBytes(7)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"b", REG_SZ, wbytes(u"text")), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"c", REG_BINARY, {}), ERROR_SUCCESS);
    char16_t a[] = u"a", b[] = u"b", c[] = u"c";
    VALENTW entries[3] = {{a, 0, 0, 0}, {b, 0, 0, 0}, {c, 0, 0, 0}};
    DWORD size = 0;
    EXPECT_EQ(RegQueryMultipleValuesW(key, entries, 3, nullptr, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u + 10u);
    std::vector<BYTE> buffer(size - 1);
    DWORD shortSize = DWORD(buffer.size());
    EXPECT_EQ(RegQueryMultipleValuesW(key, entries, 3, reinterpret_cast<LPWSTR>(buffer.data()), &shortSize), ERROR_MORE_DATA);
    EXPECT_EQ(entries[0].ve_valueptr, 0u);  // nothing filled in for a short buffer
    buffer.resize(size);
    ASSERT_EQ(RegQueryMultipleValuesW(key, entries, 3, reinterpret_cast<LPWSTR>(buffer.data()), &size), ERROR_SUCCESS);
    EXPECT_EQ(entries[0].ve_type, DWORD(REG_DWORD));
    EXPECT_EQ(*reinterpret_cast<const DWORD*>(entries[0].ve_valueptr), 7u);
    EXPECT_EQ(entries[1].ve_valuelen, 10u);
    EXPECT_EQ(entries[1].ve_valueptr, entries[0].ve_valueptr + 4);
    EXPECT_EQ(entries[2].ve_valuelen, 0u);

    char16_t missing[] = u"missing";
    VALENTW withMissing[2] = {{a, 0, 0, 0}, {missing, 0, 0, 0}};
    EXPECT_EQ(RegQueryMultipleValuesW(key, withMissing, 2, reinterpret_cast<LPWSTR>(buffer.data()), &size),
              ERROR_CANTREAD);
}

TEST_F(MultipleValues, TreesAreDeletedWhole) {
    HKEY deep = sub(u"top\\middle\\bottom");
    ASSERT_EQ(set(deep, u"v", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    RegCloseKey(deep);
    EXPECT_EQ(SHDeleteKeyW(key, u"top"), DWORD(ERROR_SUCCESS));
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"top", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SHDeleteKeyW(key, u"top"), DWORD(ERROR_FILE_NOT_FOUND));
}

}  // namespace
