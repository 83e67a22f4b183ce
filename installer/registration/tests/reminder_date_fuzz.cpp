// Any text as a stored reminder date, against any day: the reading must end without reading past
// the text, and a date is never due before it was set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Reminders.h"
#include "wtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    ReminderDate today;
    today.Year = 1900 + data[0] * 2;
    today.Month = 1 + data[1] % 12;
    today.Day = 1 + data[2] % 31;
    WString text;
    for (size_t i = 3; i + 1 < size; i += 2) {
        const WCHAR c = WCHAR(data[i] | data[i + 1] << 8);
        if (!c) break;
        text += c;
    }
    const bool due = IsReminderDue(text.c_str(), today);
    // Set today: never due.
    const std::string set = std::to_string(today.Month) + "/" + std::to_string(today.Day) + "/" + std::to_string(today.Year);
    if (IsReminderDue(WString(set.begin(), set.end()).c_str(), today)) std::abort();
    (void)due;
    return 0;
}
