// XDateTime holds one local calendar time as the C library's broken-down record and takes the
// few calendar steps the installer needs.
#pragma once

#include <ctime>

#include "CXString.h"

// Months numbered as people do, 1 for January to 12 for December; any other number is no month.
enum ZTO_MONTH_ENUM : int {
    ZTO_JANUARY = 1,
    ZTO_FEBRUARY,
    ZTO_MARCH,
    ZTO_APRIL,
    ZTO_MAY,
    ZTO_JUNE,
    ZTO_JULY,
    ZTO_AUGUST,
    ZTO_SEPTEMBER,
    ZTO_OCTOBER,
    ZTO_NOVEMBER,
    ZTO_DECEMBER
};

class SETUPCORE_API XDateTime {
public:
    // The current local time.
    XDateTime();
    explicit XDateTime(const tm& time);
    virtual ~XDateTime();

    tm GetTimeStruct() const;
    void SetCurrentTime();
    static XDateTime GetTickCount();

    // 1 for a leap year of the Gregorian calendar, else 0.
    static int XIsLeapYear(int year);
    // -1 for a month outside 1-12.
    static int XDaysInMonth(int year, ZTO_MONTH_ENUM month);
    // The next calendar day; the weekday, day of the year and daylight-saving flag stay as they
    // were. Returns 1.
    int AddOneDay();
    // Formats with wcsftime in the user's locale, which becomes the whole process's C locale.
    CXString FormatTime(const WCHAR* format);

private:
    tm m_time;
};
