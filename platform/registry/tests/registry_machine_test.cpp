// The machine's keys are written only by an elevated administrator ($M714E_ADMIN) or by the
// platform's services acting as the system; everyone reads them, and the user's keys are the
// user's whatever the setting. A new store starts with the values every Windows machine
// carries, once: what is changed or deleted afterwards stays so in every process.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "reg_system.h"
#include "reg_test_util.h"
#include "test_child.h"
#include "win/plat.h"

namespace {

class MachineKeys : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("M714E_ADMIN");
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override {
        unsetenv("M714E_ADMIN");
        (void)RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine");  // the case's host root goes anyway
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\M714eUser");
    }
};

TEST_F(MachineKeys, OnlyAnElevatedAdministratorWritesThem) {
    const struct {
        const char* setting;  // null: not set
        bool writes;
    } settings[] = {{nullptr, true}, {"1", true}, {"filtered", false}, {"0", false}};
    for (const auto& s : settings) {
        SCOPED_TRACE(s.setting ? s.setting : "unset");
        if (s.setting) setenv("M714E_ADMIN", s.setting, 1);
        const LSTATUS write = s.writes ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        const DWORD one = 1;
        EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
                  write);
        EXPECT_EQ(RegDeleteValueW(HKEY_LOCAL_MACHINE, u"WriteCheck"), s.writes ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);

        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine", 0, KEY_SET_VALUE, &key), write);
        if (key) RegCloseKey(key), key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine\\New", 0, nullptr, 0, KEY_READ, nullptr,
                                  &key, nullptr),
                  write);
        if (key) RegCloseKey(key), key = nullptr;
        EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine\\New"),
                  s.writes ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);

        // Reading is everyone's; MAXIMUM_ALLOWED gives a reader only the reading rights.
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine", 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD values = 99;
        EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                                   nullptr, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine", 0, MAXIMUM_ALLOWED, &key), ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), write);
        RegCloseKey(key);

        // The user's own keys stay writable.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\M714eUser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

TEST_F(MachineKeys, AServiceWritesThemAsTheSystem) {
    setenv("M714E_ADMIN", "0", 1);
    const DWORD one = 1;
    HKEY key = nullptr;
    {
        plat::reg::SystemScope asSystem;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine\\Spool", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegDeleteValueW(HKEY_LOCAL_MACHINE, u"WriteCheck"), ERROR_SUCCESS);
    }
    // The key opened as the system keeps the system's rights, and so do keys opened through it.
    EXPECT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
    HKEY child = nullptr;
    EXPECT_EQ(RegCreateKeyExW(key, u"Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
    if (child) RegCloseKey(child);
    RegCloseKey(key);
    // Outside the scope the user is the user again.
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, u"WriteCheck", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\M714eMachine\\Spool", 0, KEY_ALL_ACCESS, &key),
              ERROR_ACCESS_DENIED);
}

// --- The machine values a new store starts with ---

const char16_t kInternetExplorer[] = u"SOFTWARE\\Microsoft\\Internet Explorer";
const char16_t kStrongProvider[] =
    u"SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Strong Cryptographic Provider";

// The value's type and data, or the failure as its text.
std::string machineValue(const char16_t* key, const char16_t* name) {
    BYTE data[256];
    DWORD cb = sizeof data, type = 0;
    const LSTATUS rc = RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_ANY, &type, data, &cb);
    if (rc != ERROR_SUCCESS) return "error " + std::to_string(rc);
    if (type == REG_DWORD && cb == 4) return "dword " + std::to_string(*reinterpret_cast<DWORD*>(data));
    std::string text = type == REG_SZ ? "sz " : "type " + std::to_string(type) + " ";
    for (DWORD i = 0; i + 1 < cb && (data[i] | data[i + 1]); i += 2) text += char(data[i] | data[i + 1] << 8);
    return text;
}

// Runs an outside sqlite reader's statements on the case's store file; its output.
std::string sqliteOn(const std::filesystem::path& db, const std::string& python) {
    const std::string cmd = "/usr/bin/python3 -c \"import sqlite3,sys; c=sqlite3.connect(sys.argv[1]); " + python +
                            "; c.commit()\" " + db.string();
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return "<no python>";
    std::string out;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    return pclose(p) == 0 ? out : "<failed> " + out;
}

TEST(MachineDefaults, AFreshRootAnswersWithThem) {
    unsetenv("M714E_ADMIN");
    const struct {
        const char16_t* key;
        const char16_t* name;
        const char* value;
    } cases[] = {
        {kInternetExplorer, u"Version", "sz 6.0.2900.2180"},
        {u"SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Base Cryptographic Provider v1.0",
         u"Type", "dword 1"},
        {u"SOFTWARE\\Microsoft\\Cryptography\\Defaults\\Provider\\Microsoft Enhanced Cryptographic Provider v1.0",
         u"Image Path", "sz rsaenh.dll"},
        {kStrongProvider, u"Type", "dword 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(machineValue(c.key, c.name), c.value);
    }
    // They are the machine's: the user's hive does not hold them.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kInternetExplorer, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The case's store holds them as rows, written with the tables.
    EXPECT_EQ(sqliteOn(plat::hostRoot() / "registry.db", "print(c.execute('PRAGMA user_version').fetchone()[0])"),
              "1\n");
}

TEST(MachineDefaults, ChangesStayInEveryProcess) {
    setenv("M714E_ADMIN", "1", 1);
    const regtest::Bytes older = regtest::wbytes(u"5.50.4807.2300");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kInternetExplorer, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, u"Version", 0, REG_SZ, older.data(), DWORD(older.size())), ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kStrongProvider), ERROR_SUCCESS);
    // Another process opening the store finds it made: nothing is put back.
    const pid_t child = m714e::test::spawnChild("MachineDefaults.ChildReadsTheChangedValues",
                                                {"M714E_REG_DEFAULTS_CHILD=1"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(m714e::test::waitChild(child, 60000), 0);
}

// Runs only as the child of the test above.
TEST(MachineDefaults, ChildReadsTheChangedValues) {
    if (!std::getenv("M714E_REG_DEFAULTS_CHILD") || !m714e::test::isChild())
        GTEST_SKIP() << "runs as the child of ChangesStayInEveryProcess";
    EXPECT_EQ(machineValue(kInternetExplorer, u"Version"), "sz 5.50.4807.2300");
    EXPECT_EQ(machineValue(kStrongProvider, u"Type"), "error " + std::to_string(ERROR_FILE_NOT_FOUND));
}

TEST(MachineDefaults, AStoreMadeWithoutThemGainsOnlyTheMissing) {
    // A store of an earlier build: the tables, a browser version of its own, no machine values else.
    const std::filesystem::path older = plat::hostRoot() / "older";
    std::filesystem::create_directories(older);
    const std::string made = sqliteOn(
        older / "registry.db",
        "c.execute('CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT, parent INTEGER NOT NULL, name BLOB NOT "
        "NULL, folded BLOB NOT NULL, written INTEGER NOT NULL, UNIQUE(parent, folded))'); "
        "c.execute('CREATE TABLE vals(key INTEGER NOT NULL, name BLOB NOT NULL, folded BLOB NOT NULL, type INTEGER "
        "NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded))'); "
        "k=lambda p,n: c.execute('INSERT INTO keys(parent,name,folded,written) VALUES(?,?,?,0)', (p, "
        "n.encode('utf-16-le'), n.upper().encode('utf-16-be'))).lastrowid; "
        "ie=k(k(k(k(0,'MACHINE'),'Software'),'Microsoft'),'Internet Explorer'); "
        "c.execute('INSERT INTO vals VALUES(?,?,?,1,?)', (ie, 'Version'.encode('utf-16-le'), "
        "'VERSION'.encode('utf-16-be'), '5.50.4807.2300\\\\0'.encode('utf-16-le')))");
    ASSERT_EQ(made, "");
    setenv("M714E_HOST_ROOT", older.c_str(), 1);  // the case's own root is put back after it
    EXPECT_EQ(machineValue(kInternetExplorer, u"Version"), "sz 5.50.4807.2300");
    EXPECT_EQ(machineValue(kStrongProvider, u"Type"), "dword 1");
    DWORD subkeys = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(subkeys, 2u) << "the store's own key spelling is found, not made twice";
}

}  // namespace
