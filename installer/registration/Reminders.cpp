// Registry failures end a step silently: a reminder is a courtesy, and nothing else of the
// system depends on it.
#include "Reminders.h"

#include <winreg.h>

#include <cstdio>
#include <string>

#include "wtext.h"

namespace {

const WCHAR kRunKey[] = WTEXT("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
const WCHAR kRunValue[] = WTEXT("ZantoRegistation");
const WCHAR kSoftwareKey[] = WTEXT("Software");
const WCHAR kRemindersName[] = WTEXT("VYQZanto");
const WCHAR kRemindersKey[] = WTEXT("Software\\VYQZanto");
const WCHAR kDateValue[] = WTEXT("Date");
const WCHAR kStartupSwitch[] = WTEXT("/Startup");
constexpr DWORD kPathUnits = 256;
constexpr DWORD kKeyNameUnits = 128;
constexpr DWORD kDateBytes = 64;
constexpr int kDaysUntilDue = 14;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool SetText(HKEY key, const WCHAR* name, const WString& text) {
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          DWORD((text.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
}

// The leading decimal number of a piece; false when it has none.
bool LeadingNumber(const WString& piece, long& value) {
    size_t i = 0;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '-' || piece[i] == '+')) negative = piece[i++] == '-';
    if (i >= piece.size() || piece[i] < '0' || piece[i] > '9') return false;
    long n = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        if (n > 100000000) return false;
        n = n * 10 + long(piece[i] - '0');
    }
    value = negative ? -n : n;
    return true;
}

}  // namespace

void StoreReminder(const RegistrationData& data) {
    const WString queue = data.Device.Name;
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) != ERROR_SUCCESS) return;
    WCHAR path[kPathUnits] = {};
    const DWORD n = GetModuleFileNameW(nullptr, path, kPathUnits - 1);
    WString command = WTEXT("\"");
    if (n > 0) command += WString(path, n) + WTEXT("\" ") + kStartupSwitch;
    const bool ran = SetText(run, kRunValue, command);
    RegCloseKey(run);
    if (!ran || queue.empty() || queue.find(WCHAR('\\')) != WString::npos) return;
    HKEY software = nullptr, reminders = nullptr, entry = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSoftwareKey, 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS) return;
    if (RegCreateKeyExW(software, kRemindersName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &reminders,
                        nullptr) == ERROR_SUCCESS) {
        if (RegCreateKeyExW(reminders, queue.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &entry,
                            nullptr) == ERROR_SUCCESS) {
            char date[32];
            std::snprintf(date, sizeof date, "%.2d/%.2d/%d", int(data.Month), int(data.Day), int(data.Year));
            const std::string narrow(date);
            SetText(entry, kDateValue, WString(narrow.begin(), narrow.end()));
            RegCloseKey(entry);
        }
        RegCloseKey(reminders);
    }
    RegCloseKey(software);
}

bool RemoveReminder(const WCHAR* queueName) {
    if (!queueName || !*queueName) return false;
    HKEY reminders = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRemindersKey, 0, KEY_ALL_ACCESS, &reminders) != ERROR_SUCCESS) return false;
    const bool removed = RegDeleteKeyW(reminders, queueName) == ERROR_SUCCESS;
    DWORD left = 1;
    if (removed) RegQueryInfoKeyW(reminders, nullptr, nullptr, nullptr, &left, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    RegCloseKey(reminders);
    if (removed && left == 0) {
        HKEY run = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
            RegDeleteValueW(run, kRunValue);
            RegCloseKey(run);
        }
    }
    return removed;
}

bool FindDueReminder(RegistrationData& data) {
    HKEY reminders = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRemindersKey, 0, KEY_ALL_ACCESS, &reminders) != ERROR_SUCCESS) return false;
    bool found = false;
    for (DWORD index = 0; !found; ++index) {
        WCHAR name[kKeyNameUnits] = {};
        DWORD units = kKeyNameUnits;
        if (RegEnumKeyExW(reminders, index, name, &units, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        HKEY entry = nullptr;
        if (RegOpenKeyExW(reminders, name, 0, KEY_ALL_ACCESS, &entry) != ERROR_SUCCESS) continue;
        WCHAR date[kDateBytes / sizeof(WCHAR) + 1] = {};
        DWORD bytes = kDateBytes, type = 0;
        const bool read = RegQueryValueExW(entry, kDateValue, nullptr, &type, reinterpret_cast<BYTE*>(date), &bytes) ==
                              ERROR_SUCCESS &&
                          type == REG_SZ;
        RegCloseKey(entry);
        if (read && IsReminderDue(date)) {
            CopyField(data.Device.Name, name);
            found = true;
        }
    }
    RegCloseKey(reminders);
    return found;
}

bool IsReminderDue(const WCHAR* dateText, const ReminderDate& today) {
    if (!dateText) return false;
    const WString text(dateText);
    long parts[3] = {};
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t slash = text.find(WCHAR('/'), from);
        if (i < 2 && slash == WString::npos) return false;
        if (!LeadingNumber(text.substr(from, slash == WString::npos ? WString::npos : slash - from), parts[i])) return false;
        from = slash == WString::npos ? text.size() : slash + 1;
    }
    long month = parts[0], day = parts[1], year = parts[2];
    if (month < 1 || month > 12) return false;
    day += kDaysUntilDue;
    if (day > kMonthDays[month - 1]) {
        day -= kMonthDays[month - 1];
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    if (today.Year != year) return today.Year > year;
    if (today.Month != month) return today.Month > month;
    return today.Day >= day;
}

bool IsReminderDue(const WCHAR* dateText) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return IsReminderDue(dateText, ReminderDate{int(now.wYear), int(now.wMonth), int(now.wDay)});
}
