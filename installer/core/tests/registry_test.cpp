// RegistryKey and batches: the typed-value table read back raw, defaults, walks, renames,
// deletes, handle ownership, and batches read in one query.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include <vector>

#include "RegistryKey.h"
#include "ZantoException.h"

namespace {

WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }

const WCHAR* const kKey = WTEXT("Software\\Zanto\\Test");

// A fresh key under HKCU per case, its whole tree removed at the end.
class Registry : public ::testing::Test {
protected:
    void SetUp() override {
        RegistryKey created = RegistryKey::CreateRegistryKey(root, kKey, KEY_ALL_ACCESS);
        key = std::make_unique<RegistryKey>(created);
    }
    void TearDown() override {
        key.reset();
        (void)SHDeleteKeyW(HKEY_CURRENT_USER, kKey);
    }
    // The stored type and bytes of a value, read past the class.
    std::pair<DWORD, std::vector<BYTE>> raw(const WCHAR* name) {
        HKEY h = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), ERROR_SUCCESS);
        DWORD type = 0, size = 0;
        EXPECT_EQ(RegQueryValueExW(h, name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        std::vector<BYTE> bytes(size);
        EXPECT_EQ(RegQueryValueExW(h, name, nullptr, &type, bytes.data(), &size), ERROR_SUCCESS);
        RegCloseKey(h);
        return {type, bytes};
    }
    void putRaw(const WCHAR* name, DWORD type, std::vector<BYTE> bytes) {
        HKEY h = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &h), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(h, name, 0, type, bytes.data(), DWORD(bytes.size())), ERROR_SUCCESS);
        RegCloseKey(h);
    }
    RegistryKey root{HKEY_CURRENT_USER, false};
    std::unique_ptr<RegistryKey> key;
};

TEST_F(Registry, TypedValuesAreStoredAsTheTableSays) {
    key->SetStringValue(WTEXT("text"), WTEXT("xy"));
    key->SetStringValue(WTEXT("empty"), CXString());
    key->SetBooleanValue(WTEXT("yes"), true);
    key->SetBooleanValue(WTEXT("no"), false);
    key->SetLongValue(WTEXT("long"), -2);
    key->SetBytesValue(WTEXT("bytes"), ByteBuffer(3, 0xAB));
    struct Case {
        const WCHAR* name;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    const Case cases[] = {
        {WTEXT("text"), REG_SZ, {'x', 0, 'y', 0}},
        {WTEXT("empty"), REG_SZ, {}},
        {WTEXT("yes"), REG_BINARY, {1}},
        {WTEXT("no"), REG_BINARY, {0}},
        {WTEXT("long"), REG_DWORD, {0xFE, 0xFF, 0xFF, 0xFF}},
        {WTEXT("bytes"), REG_BINARY, {0xAB, 0xAB, 0xAB}},
    };
    for (const Case& c : cases) {
        const auto [type, bytes] = raw(c.name);
        EXPECT_EQ(type, c.type) << text(CXString(c.name)).size();
        EXPECT_EQ(bytes, c.bytes);
    }
    EXPECT_EQ(text(key->GetStringValue(WTEXT("text"), WTEXT("default"))), WString(WTEXT("xy")));
    EXPECT_TRUE(key->GetStringValue(WTEXT("empty"), WTEXT("default")).IsEmpty());
    EXPECT_TRUE(key->GetBooleanValue(WTEXT("yes"), false));
    EXPECT_FALSE(key->GetBooleanValue(WTEXT("no"), true));
    EXPECT_EQ(key->GetLongValue(WTEXT("long"), 7), -2);
    EXPECT_EQ(key->GetBytesValue(WTEXT("bytes"), ByteBuffer()), ByteBuffer(3, 0xAB));
}

TEST_F(Registry, ReadersTakeTheBytesWhateverTheirType) {
    putRaw(WTEXT("dword256"), REG_DWORD, {0x00, 0x01, 0x00, 0x00});
    putRaw(WTEXT("two"), REG_BINARY, {1, 2});
    putRaw(WTEXT("none"), REG_BINARY, {});
    putRaw(WTEXT("terminated"), REG_SZ, {'x', 0, 'y', 0, 0, 0});
    EXPECT_FALSE(key->GetBooleanValue(WTEXT("dword256"), true));  // its first byte is 0
    EXPECT_EQ(key->GetLongValue(WTEXT("dword256"), 0), 256);
    EXPECT_THROW((void)key->GetLongValue(WTEXT("two"), 0), ExceptionNotEnoughBytesForDesiredDataType);
    EXPECT_EQ(key->GetLongValue(WTEXT("none"), 9), 9);
    EXPECT_EQ(key->GetLongValue(WTEXT("missing"), 5), 5);
    EXPECT_TRUE(key->GetBooleanValue(WTEXT("missing"), true));
    EXPECT_EQ(text(key->GetStringValue(WTEXT("missing"), WTEXT("d"))), WString(WTEXT("d")));
    EXPECT_EQ(text(key->GetStringValue(WTEXT("terminated"), WTEXT("d"))), WString(WTEXT("xy")));
    EXPECT_EQ(key->GetBytesValue(WTEXT("missing"), ByteBuffer(1, 7)), ByteBuffer(1, 7));
    EXPECT_TRUE(key->GetBytesValue(WTEXT("none"), ByteBuffer(1, 7)).empty());
}

TEST_F(Registry, KeysWalksRenamesAndDeletes) {
    EXPECT_EQ(RegistryKey::OpenRegistryKey(*key, WTEXT("absent"), KEY_READ), nullptr);
    CXString error(WTEXT("stale"));
    auto child = RegistryKey::CreateRegistryKey(*key, WTEXT("child\\grandchild"), KEY_ALL_ACCESS, error);
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(error.IsEmpty());
    EXPECT_TRUE(child->IsKeyValid());
    child.reset();
    RegistryKey other = RegistryKey::CreateRegistryKey(*key, WTEXT("other"), KEY_ALL_ACCESS);
    EXPECT_TRUE(other.IsKeyValid());
    key->SetLongValue(WTEXT("a"), 1);
    key->SetLongValue(WTEXT("b"), 2);
    EXPECT_EQ(key->GetCountOfSubKeys(), 2u);
    EXPECT_EQ(key->GetCountOfValues(), 2u);
    std::vector<CXString> names{CXString(WTEXT("old"))};
    key->EnumValueNames(names);
    ASSERT_EQ(names.size(), 2u);
    key->EnumKeyNames(names);
    ASSERT_EQ(names.size(), 2u);

    EXPECT_TRUE(key->RenameValue(WTEXT("a"), WTEXT("renamed")));
    EXPECT_FALSE(key->DoesValueExist(WTEXT("a")));
    EXPECT_EQ(key->GetLongValue(WTEXT("renamed"), 0), 1);
    EXPECT_FALSE(key->RenameValue(WTEXT("missing"), WTEXT("x")));
    EXPECT_EQ(key->DeleteValue(WTEXT("b")), ERROR_SUCCESS);
    EXPECT_EQ(key->DeleteValue(WTEXT("b")), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(key->DeleteKey(WTEXT("child")), ERROR_SUCCESS);  // it has a subkey
    EXPECT_EQ(key->DeleteKeyAndSubkeys(WTEXT("child")), ERROR_SUCCESS);
    EXPECT_EQ(key->DeleteKey(WTEXT("other")), ERROR_SUCCESS);
    EXPECT_EQ(key->GetCountOfSubKeys(), 0u);

    RegistryKey null(nullptr, false);
    EXPECT_FALSE(null.IsKeyValid());
    EXPECT_EQ(null.GetCountOfValues(), 0u);
    null.EnumKeyNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(Registry, CopiesHandTheHandleOverAndCloseItOnce) {
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &h), ERROR_SUCCESS);
    auto first = std::make_unique<RegistryKey>(h, true);
    {
        RegistryKey second(*first);
        RegistryKey third(nullptr, false);
        third = second;
        EXPECT_TRUE(first->IsKeyValid());  // the old owners still see the handle
    }
    // The last owner closed it; destroying the first copy must not close it again, not even a
    // key opened since that reuses the value.
    HKEY later = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ | KEY_WRITE, &later), ERROR_SUCCESS);
    first.reset();
    const BYTE one = 1;
    EXPECT_EQ(RegSetValueExW(later, WTEXT("still open"), 0, REG_BINARY, &one, 1), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(later), ERROR_SUCCESS);
}

TEST_F(Registry, BatchesNeedEveryValueAndReadThemInOneQuery) {
    bool flag = true;
    LONG number = 42;
    CXString name(WTEXT("default name"));
    ByteBuffer blob(2, 9);
    RegistryMultiValueOperations batch;
    batch.AddBooleanValueToOperateOn(WTEXT("flag"), &flag);
    batch.AddLongValueToOperateOn(WTEXT("number"), &number);
    batch.AddStringValueToOperateOn(WTEXT("name"), &name);
    batch.AddBytesValueToOperateOn(WTEXT("blob"), &blob);
    batch.AddLongValueToOperateOn(WTEXT("ignored"), nullptr);
    key->SetLongValue(WTEXT("number"), 7);  // one value present, the others missing
    EXPECT_THROW(batch.ReadAllFromRegistry(*key), ExceptionRegistryRequest);
    batch.EnsureAllValuesExist(*key);
    EXPECT_FALSE(key->DoesValueExist(WTEXT("ignored")));
    EXPECT_EQ(key->GetLongValue(WTEXT("number"), 0), 7);  // an existing value keeps its own
    batch.ReadAllFromRegistry(*key);
    EXPECT_EQ(number, 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(text(name), WString(WTEXT("default name")));
    EXPECT_EQ(blob, ByteBuffer(2, 9));

    flag = false;
    number = -1;
    name = WTEXT("changed");
    blob = ByteBuffer(1, 1);
    batch.WriteAllToRegistry(*key);
    flag = true;
    number = 0;
    name.Empty();
    blob.clear();
    batch.ReadAllFromRegistry(*key);
    EXPECT_FALSE(flag);
    EXPECT_EQ(number, -1);
    EXPECT_EQ(text(name), WString(WTEXT("changed")));
    EXPECT_EQ(blob, ByteBuffer(1, 1));

    // A variable bound to a value of another type keeps its content.
    key->SetStringValue(WTEXT("number"), WTEXT("text now"));
    number = 5;
    batch.ReadAllFromRegistry(*key);
    EXPECT_EQ(number, 5);
}

TEST(RegistryDebugText, EntriesDescribeThemselves) {
    const BYTE dword[] = {0x2A, 0, 0, 0};
    WCHAR name[] = {'v', 0};
    VALENTW entry = {name, 4, reinterpret_cast<DWORD_PTR>(dword), REG_DWORD};
    EXPECT_EQ(text(RegistryDataMap::GetValueEntryDebugString(entry)), WString(WTEXT("name:v type:REG_DWORD len:4 data:42")));
    entry.ve_type = 42;
    EXPECT_EQ(text(RegistryDataMap::GetValueEntryDebugString(entry)),
              WString(WTEXT("name:v type:<Unknown Type!> len:4 data:<Interpretation not implemented!>")));
}

}  // namespace
