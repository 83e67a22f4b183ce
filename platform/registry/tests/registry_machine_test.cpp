// The machine's keys are written only by an elevated administrator ($M714E_ADMIN) or by the
// platform's services acting as the system; everyone reads them, and the user's keys are the
// user's whatever the setting.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>

#include "reg_system.h"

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

}  // namespace
