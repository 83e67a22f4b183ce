// Keys: creation and opening, names, enumeration, key information, deletion, access rights,
// the predefined roots with the merged classes view, handles and the store on disk.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "reg_test_util.h"

using namespace regtest;

namespace {

std::u16string enumKey(HKEY k, DWORD i, LONG* rc = nullptr) {
    WCHAR name[256];
    DWORD cch = 256;
    LONG r = RegEnumKeyExW(k, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc) *rc = r;
    return r == ERROR_SUCCESS ? std::u16string(name, cch) : std::u16string();
}

std::vector<std::u16string> allSubkeys(HKEY k) {
    std::vector<std::u16string> out;
    LONG rc = ERROR_SUCCESS;
    for (DWORD i = 0;; ++i) {
        auto n = enumKey(k, i, &rc);
        if (rc != ERROR_SUCCESS) break;
        out.push_back(n);
    }
    EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
    return out;
}

using RegKeys = ScratchKey;

TEST_F(RegKeys, CreateReportsDispositionAndMakesNestedPathsInOneCall) {
    HKEY h = nullptr;
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExW(key, u"A\\B\\C", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &h, &disp),
              ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    ASSERT_EQ(set(h, u"leaf", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_TRUE(exists(key, u"A"));
    EXPECT_TRUE(exists(key, u"A\\B"));

    ASSERT_EQ(RegCreateKeyExW(key, u"a\\b\\c\\", 0, nullptr, 0, KEY_READ, nullptr, &h, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    Bytes got;
    EXPECT_EQ(query(h, u"leaf", &got), ERROR_SUCCESS);
    RegCloseKey(h);

    ASSERT_EQ(RegCreateKeyExW(key, u"A\\New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(h);

    // The plain form opens or creates with full access.
    ASSERT_EQ(RegCreateKeyW(key, u"A\\B\\C", &h), ERROR_SUCCESS);
    EXPECT_EQ(set(h, u"more", REG_DWORD, dwordBytes(2)), ERROR_SUCCESS);
    RegCloseKey(h);
}

TEST_F(RegKeys, BadPathsAndMissingKeys) {
    HKEY h = reinterpret_cast<HKEY>(0x99);
    EXPECT_EQ(RegOpenKeyExW(key, u"Missing", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(RegCreateKeyExW(key, u"\\Lead", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_BAD_PATHNAME);
    std::u16string longest(255, u'k'), tooLong(256, u'k');
    EXPECT_EQ(RegCreateKeyExW(key, tooLong.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_INVALID_PARAMETER);
    ASSERT_EQ(RegCreateKeyExW(key, longest.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_EQ(RegCreateKeyExW(key, u"x", 0, nullptr, 0x100, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(key, u"x", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegKeys, NamesCompareWithoutCaseAndKeepTheirCase) {
    HKEY h = sub(u"MixedCase");
    RegCloseKey(h);
    DWORD disp = 0;
    ASSERT_EQ(RegCreateKeyExW(key, u"MIXEDCASE", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    RegCloseKey(h);
    RegCloseKey(sub(u"Ärger"));
    EXPECT_TRUE(exists(key, u"mixedcase"));
    EXPECT_TRUE(exists(key, u"äRGER"));
    EXPECT_EQ(allSubkeys(key), (std::vector<std::u16string>{u"MixedCase", u"Ärger"}));
}

TEST_F(RegKeys, EnumerationOrderCountsAndKeyInformation) {
    for (auto n : {u"b", u"C", u"a", u"Delta"}) RegCloseKey(sub(n));
    EXPECT_EQ(allSubkeys(key), (std::vector<std::u16string>{u"a", u"b", u"C", u"Delta"}));

    // Values enumerate in the order they were first set.
    ASSERT_EQ(set(key, u"zeta", REG_BINARY, Bytes(40, 1)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"Alpha123", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    ASSERT_EQ(set(key, u"mid", REG_SZ, wbytes(u"x")), ERROR_SUCCESS);
    const char16_t* order[] = {u"zeta", u"Alpha123", u"mid"};
    for (DWORD i = 0; i < 3; ++i) {
        WCHAR name[32];
        DWORD cch = 32;
        ASSERT_EQ(RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name), order[i]);
    }

    DWORD subkeys = 0, maxSub = 0, maxClass = 9, values = 0, maxName = 0, maxData = 0, cchClass = 4;
    WCHAR cls[4] = {u'x'};
    FILETIME ft{};
    ASSERT_EQ(RegQueryInfoKeyW(key, cls, &cchClass, nullptr, &subkeys, &maxSub, &maxClass, &values, &maxName,
                               &maxData, nullptr, &ft),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    EXPECT_EQ(maxSub, 5u);  // "Delta", without the terminator
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(maxName, 8u);  // "Alpha123"
    EXPECT_EQ(maxData, 40u);
    EXPECT_EQ(cchClass, 0u);
    EXPECT_EQ(cls[0], 0);
    EXPECT_NE(ft.dwHighDateTime, 0u);

    WCHAR small[5];
    DWORD cch = 5;  // "Delta" needs six with its terminator
    EXPECT_EQ(RegEnumKeyExW(key, 3, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(RegEnumKeyW(key, 0, small, 5), ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(small), u"a");
    EXPECT_EQ(RegEnumKeyW(key, 4, small, 5), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegKeys, DeleteRules) {
    RegCloseKey(sub(u"Parent\\Child"));
    EXPECT_EQ(RegDeleteKeyW(key, u"Parent"), ERROR_ACCESS_DENIED);  // has a subkey, as Windows refuses
    EXPECT_EQ(RegDeleteKeyW(key, u"Nowhere"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(key, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED);
    ASSERT_EQ(RegDeleteKeyExW(key, u"parent\\CHILD", KEY_WOW64_64KEY, 0), ERROR_SUCCESS);
    EXPECT_FALSE(exists(key, u"Parent\\Child"));
    ASSERT_EQ(RegDeleteKeyW(key, u"Parent"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(key, u"Parent"));

    // A tree goes at once; without a subkey only the contents go.
    HKEY t = sub(u"Tree\\One\\Two");
    ASSERT_EQ(set(t, u"v", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    RegCloseKey(t);
    t = sub(u"Tree");
    ASSERT_EQ(set(t, u"top", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    RegCloseKey(sub(u"Tree\\Three"));
    ASSERT_EQ(RegDeleteTreeW(t, nullptr), ERROR_SUCCESS);
    EXPECT_TRUE(exists(key, u"Tree"));
    EXPECT_TRUE(allSubkeys(t).empty());
    Bytes got;
    EXPECT_EQ(query(t, u"top", &got), ERROR_FILE_NOT_FOUND);
    RegCloseKey(sub(u"Tree\\Again\\Deep"));
    RegCloseKey(t);
    ASSERT_EQ(RegDeleteTreeW(key, u"tree"), ERROR_SUCCESS);
    EXPECT_FALSE(exists(key, u"Tree"));
    EXPECT_EQ(RegDeleteTreeW(key, u"tree"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegKeys, HandleToADeletedKeyFailsWithKeyDeleted) {
    HKEY a = sub(u"Doomed");
    HKEY b = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, u"Doomed", 0, KEY_ALL_ACCESS, &b), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(key, u"Doomed"), ERROR_SUCCESS);
    Bytes got;
    EXPECT_EQ(set(b, u"v", REG_DWORD, dwordBytes(1)), ERROR_KEY_DELETED);
    EXPECT_EQ(query(a, u"v", &got), ERROR_KEY_DELETED);
    LONG rc;
    enumKey(a, 0, &rc);
    EXPECT_EQ(rc, ERROR_KEY_DELETED);
    HKEY c = nullptr;
    EXPECT_EQ(RegCreateKeyExW(a, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &c, nullptr), ERROR_KEY_DELETED);
    // A key of the same name made later is another key.
    RegCloseKey(sub(u"Doomed"));
    EXPECT_EQ(query(a, u"v", &got), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);
}

struct WriteOp {
    const char* label;
    LONG (*run)(HKEY);
};
void PrintTo(const WriteOp& c, std::ostream* os) { *os << c.label; }

const WriteOp kWrites[] = {
    {"set_value", [](HKEY h) { return RegSetValueExW(h, u"v", 0, REG_DWORD, dwordBytes(1).data(), 4); }},
    {"delete_value", [](HKEY h) { return RegDeleteValueW(h, u"existing"); }},
    {"create_subkey",
     [](HKEY h) {
         HKEY n = nullptr;
         return RegCreateKeyExW(h, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &n, nullptr);
     }},
    {"delete_tree_contents", [](HKEY h) { return RegDeleteTreeW(h, nullptr); }},
    {"set_default_value", [](HKEY h) { return RegSetValueW(h, nullptr, REG_SZ, u"x", 0); }},
    {"set_subkey_default", [](HKEY h) { return RegSetValueW(h, u"New", REG_SZ, u"x", 0); }},
};

class RegReadOnlyHandle : public ScratchKey, public ::testing::WithParamInterface<WriteOp> {};

TEST_P(RegReadOnlyHandle, RefusesWrites) {
    ASSERT_EQ(set(key, u"existing", REG_DWORD, dwordBytes(7)), ERROR_SUCCESS);
    for (REGSAM sam : {REGSAM(KEY_READ), REGSAM(GENERIC_READ), REGSAM(KEY_READ | KEY_WOW64_32KEY)}) {
        HKEY ro = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\M714eTest", 0, sam, &ro), ERROR_SUCCESS);
        EXPECT_EQ(GetParam().run(ro), ERROR_ACCESS_DENIED) << std::hex << sam;
        RegCloseKey(ro);
    }
    Bytes got;
    EXPECT_EQ(query(key, u"existing", &got), ERROR_SUCCESS);
    EXPECT_EQ(got, dwordBytes(7));
    EXPECT_FALSE(exists(key, u"New"));
    // The same call through a writable handle works.
    EXPECT_EQ(GetParam().run(key), ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(RegWrites, RegReadOnlyHandle, ::testing::ValuesIn(kWrites),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(RegKeys, AccessRightsOfOpenedHandles) {
    RegCloseKey(sub(u"Existing"));
    HKEY ro = nullptr, h = nullptr, wo = nullptr;
    ASSERT_EQ(RegOpenKeyExW(key, nullptr, 0, KEY_READ, &ro), ERROR_SUCCESS);
    DWORD disp = 0;
    // Opening an existing key through RegCreateKeyEx needs no right to create.
    ASSERT_EQ(RegCreateKeyExW(ro, u"Existing", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, &disp), ERROR_SUCCESS);
    EXPECT_EQ(disp, DWORD(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(set(h, u"v", REG_DWORD, dwordBytes(1)), ERROR_SUCCESS);
    RegCloseKey(h);
    RegCloseKey(ro);

    ASSERT_EQ(RegOpenKeyExW(key, u"Existing", 0, KEY_WRITE, &wo), ERROR_SUCCESS);
    Bytes got;
    EXPECT_EQ(query(wo, u"v", &got), ERROR_ACCESS_DENIED);
    LONG rc;
    enumKey(wo, 0, &rc);
    EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
    EXPECT_EQ(set(wo, u"w", REG_DWORD, dwordBytes(2)), ERROR_SUCCESS);
    RegCloseKey(wo);
}

TEST(RegRoots, CurrentUserIsTheHostUsersKeyUnderUsers) {
    setenv("M714E_USER", "Alice", 1);
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Probe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    HKEY u = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_USERS, u"alice\\Software\\Probe", 0, KEY_READ, &u), ERROR_SUCCESS);
    RegCloseKey(u);

    // The other roots are separate trees.
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_CONFIG, HKEY_CLASSES_ROOT}) {
        EXPECT_EQ(RegOpenKeyExW(root, u"Software\\Probe", 0, KEY_READ, &u), ERROR_FILE_NOT_FOUND);
        ASSERT_EQ(RegSetValueExW(root, u"rootvalue", 0, REG_DWORD, dwordBytes(1).data(), 4), ERROR_SUCCESS);
    }
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"rootvalue", nullptr, nullptr, nullptr, &cb), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current", 0,
                            KEY_READ, &u),
              ERROR_SUCCESS);
    RegCloseKey(u);
}

TEST(RegRoots, PredefinedHandlesAndBadHandles) {
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x1234)), ERROR_INVALID_HANDLE);
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"", 0, KEY_READ, &h), ERROR_SUCCESS);
    EXPECT_NE(h, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(RegFlushKey(h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(h), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(h), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegFlushKey(h), ERROR_INVALID_HANDLE);
    HKEY same = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, nullptr, &same), ERROR_SUCCESS);
    EXPECT_EQ(same, HKEY_CURRENT_USER);
}

// --- The classes view: the user's classes over the machine's ---

class RegClassesRoot : public ::testing::Test {
protected:
    void SetUp() override {
        put(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.both", u"", u"machine");
        put(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.both", u"MachineOnly", u"m");
        put(HKEY_CURRENT_USER, u"Software\\Classes\\.both", u"", u"user");
        put(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.machine", u"", u"m");
        put(HKEY_CURRENT_USER, u"Software\\Classes\\.user", u"", u"u");
    }
    static void put(HKEY root, const char16_t* path, const char16_t* name, const char16_t* text) {
        HKEY h = nullptr;
        ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), ERROR_SUCCESS);
        Bytes b = wbytes(text);
        ASSERT_EQ(RegSetValueExW(h, name, 0, REG_SZ, b.data(), DWORD(b.size())), ERROR_SUCCESS);
        RegCloseKey(h);
    }
    static std::u16string get(HKEY root, const char16_t* path, const char16_t* name) {
        WCHAR buf[64];
        DWORD cb = sizeof(buf);
        if (RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, buf, &cb) != ERROR_SUCCESS) return u"<none>";
        return buf;
    }
    static bool has(HKEY root, const char16_t* path) {
        HKEY h = nullptr;
        LONG rc = RegOpenKeyExW(root, path, 0, KEY_READ, &h);
        if (rc == ERROR_SUCCESS) RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }
};

TEST_F(RegClassesRoot, ReadsLookInTheUsersClassesFirst) {
    EXPECT_EQ(get(HKEY_CLASSES_ROOT, u".both", u""), u"user");
    EXPECT_EQ(get(HKEY_CLASSES_ROOT, u".both", u"MachineOnly"), u"m");
    EXPECT_EQ(get(HKEY_CLASSES_ROOT, u".machine", u""), u"m");
    EXPECT_EQ(get(HKEY_CLASSES_ROOT, u".user", u""), u"u");

    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, nullptr, 0, KEY_READ, &h), ERROR_SUCCESS);
    // Beside the case's keys, the classes a fresh machine registers (the HTML Help control's).
    EXPECT_EQ(allSubkeys(h), (std::vector<std::u16string>{u".both", u".machine", u".user", u"CLSID"}));
    DWORD subkeys = 0;
    ASSERT_EQ(RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subkeys, 4u);
    RegCloseKey(h);

    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u".both", 0, KEY_READ, &h), ERROR_SUCCESS);
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(h, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 2u);  // the default value once, and the machine's other one
    RegCloseKey(h);
}

TEST_F(RegClassesRoot, NewKeysGoToTheMachineUnlessTheirParentIsTheUsers) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".new\\shell", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_TRUE(has(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.new\\shell"));
    EXPECT_FALSE(has(HKEY_CURRENT_USER, u"Software\\Classes\\.new"));

    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u".user\\shell", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(h);
    EXPECT_TRUE(has(HKEY_CURRENT_USER, u"Software\\Classes\\.user\\shell"));
    EXPECT_FALSE(has(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.user"));

    // Values written through the view land in the copy it shows.
    put(HKEY_CLASSES_ROOT, u".both", u"Written", u"w");
    EXPECT_EQ(get(HKEY_CURRENT_USER, u"Software\\Classes\\.both", u"Written"), u"w");
    put(HKEY_CLASSES_ROOT, u".machine", u"Written", u"w");
    EXPECT_EQ(get(HKEY_LOCAL_MACHINE, u"Software\\Classes\\.machine", u"Written"), u"w");

    // Deleting through the view removes the copy it shows, then the one below shows through.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, u".both"), ERROR_SUCCESS);
    EXPECT_EQ(get(HKEY_CLASSES_ROOT, u".both", u""), u"machine");
    ASSERT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u".both"), ERROR_SUCCESS);
    EXPECT_FALSE(has(HKEY_CLASSES_ROOT, u".both"));
}

TEST(RegHandles, ThreadsShareHandlesSafely) {
    HKEY shared = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &shared, nullptr),
              ERROR_SUCCESS);
    constexpr int kThreads = 4, kEach = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, shared] {
            HKEY own = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Threads", 0, KEY_ALL_ACCESS, &own),
                      ERROR_SUCCESS);
            for (int i = 0; i < kEach; ++i) {
                std::u16string name = u"t" + std::u16string(1, char16_t(u'0' + t)) + u"_" +
                                      std::u16string(1, char16_t(u'A' + i % 26)) + char16_t(u'0' + i / 26);
                DWORD v = DWORD(t * 1000 + i);
                ASSERT_EQ(RegSetValueExW(i % 2 ? own : shared, name.c_str(), 0, REG_DWORD,
                                         reinterpret_cast<BYTE*>(&v), 4),
                          ERROR_SUCCESS);
            }
            RegCloseKey(own);
        });
    for (auto& th : threads) th.join();
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(shared, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                               nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, DWORD(kThreads * kEach));
    RegCloseKey(shared);
}

TEST(RegStore, EachHostRootHasItsOwnRegistry) {
    namespace fs = std::filesystem;
    const std::string first = std::getenv("M714E_HOST_ROOT");
    HKEY old = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\First", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &old,
                              nullptr),
              ERROR_SUCCESS);
    const std::string second = first + "/second-root";
    fs::create_directories(second);
    setenv("M714E_HOST_ROOT", second.c_str(), 1);
    HKEY h = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\First", 0, KEY_READ, &h), ERROR_FILE_NOT_FOUND);
    // A handle opened before keeps its own registry.
    EXPECT_EQ(RegSetValueExW(old, u"still", 0, REG_DWORD, dwordBytes(1).data(), 4), ERROR_SUCCESS);
    EXPECT_TRUE(fs::exists(fs::path(second) / "registry.db"));
    setenv("M714E_HOST_ROOT", first.c_str(), 1);
    DWORD cb = 0;
    EXPECT_EQ(RegQueryValueExW(old, u"still", nullptr, nullptr, nullptr, &cb), ERROR_SUCCESS);
    RegCloseKey(old);
}

TEST(RegStore, IsAWalDatabaseWithNamesStoredVerbatim) {
    const char16_t* evil = u"x'); DROP TABLE keys; --";
    HKEY h = nullptr;
    std::u16string path = std::u16string(u"Software\\") + evil;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(h, evil, 0, REG_DWORD, dwordBytes(42).data(), 4), ERROR_SUCCESS);
    RegCloseKey(h);

    // An outside reader of the file sees the WAL journal and the names as given.
    std::string db = std::string(std::getenv("M714E_HOST_ROOT")) + "/registry.db";
    std::string cmd =
        "/usr/bin/python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]);"
        "print(c.execute('PRAGMA journal_mode').fetchone()[0]);"
        "print(sorted(r[0].decode('utf-16-le') for r in c.execute('SELECT name FROM keys')));"
        "print([(r[0].decode('utf-16-le'), r[1]) for r in c.execute('SELECT name, type FROM vals')])\" " +
        db;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof(buf), p)) out.append(buf, n);
    ASSERT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out.rfind("wal\n", 0), 0u) << out;
    EXPECT_NE(out.find("\"x'); DROP TABLE keys; --\""), std::string::npos) << out;
    EXPECT_NE(out.find("(\"x'); DROP TABLE keys; --\", 4)"), std::string::npos) << out;
}

}  // namespace
