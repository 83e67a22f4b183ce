// enrol's reminders: when a dated entry comes due, and the Run value and entries in the
// registry as the program stores, finds and removes them.
#include <gtest/gtest.h>

#include <windows.h>
#include <winreg.h>

#include <string>

#include "Reminders.h"
#include "wtext.h"

namespace {

WString Wide(const std::string& s) { return WString(s.begin(), s.end()); }

TEST(ReminderDue, FourteenDaysLaterByTheMonthsWithoutLeapYears) {
    const struct {
        const char* date;
        ReminderDate today;
        bool due;
    } cases[] = {
        {"12/25/2026", {2026, 12, 28}, false},  // the same year, before the due date
        {"12/25/2026", {2027, 1, 7}, false},
        {"12/25/2026", {2027, 1, 8}, true},
        {"02/20/2026", {2026, 3, 5}, false},
        {"02/20/2026", {2026, 3, 6}, true},
        {"02/20/2024", {2024, 3, 6}, true},  // no leap day
        {"04/10/2026", {2026, 4, 23}, false},
        {"04/10/2026", {2026, 4, 24}, true},
        {"04/10/2026", {2026, 5, 1}, true},
        {"04/10/2026", {2025, 12, 31}, false},  // a clock set back
        {"04/10/2026", {2031, 1, 1}, true},
        {"4/10/2026 and more", {2026, 4, 24}, true},
        {"12/2026", {2030, 1, 1}, false},
        {"", {2030, 1, 1}, false},
        {"//", {2030, 1, 1}, false},
        {"13/01/2026", {2030, 1, 1}, false},
        {"00/01/2026", {2030, 1, 1}, false},
        {"ab/01/2026", {2030, 1, 1}, false},
        {"01/01/99999999999999999999", {2030, 1, 1}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsReminderDue(Wide(c.date).c_str(), c.today), c.due)
            << c.date << " on " << c.today.Year << "-" << c.today.Month << "-" << c.today.Day;
    }
    EXPECT_FALSE(IsReminderDue(nullptr, ReminderDate{2030, 1, 1}));
}

class Reminders : public ::testing::Test {
protected:
    void SetUp() override {
        HKEY run = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, WTEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), 0,
                                  nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(run);
        GetLocalTime(&now);
    }
    RegistrationData Run(const WCHAR* queue, int yearsFromNow) {
        RegistrationData d;
        CopyField(d.Device.Name, queue);
        d.Day = now.wDay > 28 ? 28 : now.wDay;
        d.Month = now.wMonth;
        d.Year = now.wYear + yearsFromNow;
        return d;
    }
    static WString Text(const WCHAR* key, const WCHAR* value) {
        WCHAR text[300] = {};
        DWORD bytes = sizeof text - sizeof(WCHAR), type = 0;
        HKEY k = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return WTEXT("<no key>");
        const LSTATUS r = RegQueryValueExW(k, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &bytes);
        RegCloseKey(k);
        return r == ERROR_SUCCESS ? WString(text) : WString(WTEXT("<none>"));
    }
    static WString RunValue() { return Text(WTEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Run"), WTEXT("ZantoRegistation")); }
    SYSTEMTIME now{};
};

// "Later" stores the Run value and the dated entry; a start with "/Startup" finds the first due
// entry; removing it keeps the other and the Run value, removing the last takes the Run value.
TEST_F(Reminders, StoredFoundAndRemovedWithTheRunValueGoingLast) {
    StoreReminder(Run(WTEXT("Corvane M714e PCL6"), 1));
    WCHAR path[256] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, 255);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(RunValue(), WTEXT("\"") + WString(path, n) + WTEXT("\" /Startup"));
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%d", int(Run(WTEXT("x"), 1).Month), int(Run(WTEXT("x"), 1).Day),
                  int(now.wYear) + 1);
    EXPECT_EQ(Text(WTEXT("Software\\VYQZanto\\Corvane M714e PCL6"), WTEXT("Date")), Wide(date));

    RegistrationData found;
    EXPECT_FALSE(FindDueReminder(found)) << "set in a year to come, not due";
    StoreReminder(Run(WTEXT("Corvane M714e PS"), -1));
    ASSERT_TRUE(FindDueReminder(found));
    EXPECT_EQ(WString(found.Device.Name), WTEXT("Corvane M714e PS"));

    EXPECT_TRUE(RemoveReminder(WTEXT("Corvane M714e PS")));
    EXPECT_NE(RunValue(), WTEXT("<none>")) << "another entry is left";
    EXPECT_FALSE(FindDueReminder(found));
    EXPECT_FALSE(RemoveReminder(WTEXT("Corvane M714e PS"))) << "gone already";
    EXPECT_TRUE(RemoveReminder(WTEXT("Corvane M714e PCL6")));
    EXPECT_EQ(RunValue(), WTEXT("<none>"));
}

// A queue name that would name a key below another stores no entry.
TEST_F(Reminders, AQueueNameWithABackslashStoresNoEntry) {
    for (const WCHAR* name : {WTEXT("..\\Microsoft"), WTEXT("a\\b"), WTEXT("")}) {
        StoreReminder(Run(name, -1));
        RegistrationData found;
        EXPECT_FALSE(FindDueReminder(found));
        HKEY k = nullptr;
        EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, WTEXT("Software\\VYQZanto\\a"), 0, KEY_READ, &k), ERROR_SUCCESS);
    }
}

}  // namespace
