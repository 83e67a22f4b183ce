// enrol's reminders: a per-machine Run value that starts it with "/Startup" at logon, and one
// dated entry per print queue under "Software\VYQZanto", due 14 days after it was set.
#pragma once

#include "RegistrationData.h"

// The local date a reminder is measured against.
struct ReminderDate {
    int Year = 0, Month = 0, Day = 0;
};

// Leaves the Run value (the program's path and "/Startup") and the queue's entry dated with the
// run's date; each step only after the one before it succeeded. A queue name that is empty or
// holds a backslash (it would name a key below another) stores no entry.
void StoreReminder(const RegistrationData& data);
// Deletes the queue's entry and, when none is left, the Run value; true when the entry went.
bool RemoveReminder(const WCHAR* queueName);
// The first entry in enumeration order whose reminder is due today: its queue name into the
// record's device (cut to 63 characters) and true; false when none is.
bool FindDueReminder(RegistrationData& data);
// Whether a reminder set on the date "month/day/year" is due on `today`: on or after the date 14
// days later (the months' lengths without leap years). A text without three '/'-separated
// numbers, or with a month outside 1 to 12, is never due.
bool IsReminderDue(const WCHAR* dateText, const ReminderDate& today);
bool IsReminderDue(const WCHAR* dateText);
