#include "XDateTime.h"

#include <windows.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>

XDateTime::XDateTime() : m_time{} { SetCurrentTime(); }

XDateTime::XDateTime(const tm& time) : m_time(time) {}

XDateTime::~XDateTime() = default;

tm XDateTime::GetTimeStruct() const { return m_time; }

void XDateTime::SetCurrentTime() {
    std::memset(&m_time, 0, sizeof(m_time));
    const time_t now = time(nullptr);
    if (const tm* local = localtime(&now)) m_time = *local;
}

XDateTime XDateTime::GetTickCount() { return XDateTime(); }

int XDateTime::XIsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0; }

int XDateTime::XDaysInMonth(int year, ZTO_MONTH_ENUM month) {
    switch (int(month)) {
    case 2: return 28 + XIsLeapYear(year);
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12: return 31;
    default: return -1;
    }
}

int XDateTime::AddOneDay() {
    ++m_time.tm_mday;
    const int days = XDaysInMonth(m_time.tm_year + 1900, ZTO_MONTH_ENUM(m_time.tm_mon + 1));
    if (m_time.tm_mday > days) {
        ++m_time.tm_mon;
        m_time.tm_mday -= days;
    }
    if (m_time.tm_mon > 11) {
        ++m_time.tm_year;
        m_time.tm_mon -= 12;
    }
    return 1;
}

CXString XDateTime::FormatTime(const WCHAR* format) {
    setlocale(LC_ALL, "");
    // wcsftime works in the C library's wide characters, which need not be the system's units.
    std::wstring pattern;
    for (const WCHAR* p = format; p && *p; ++p) pattern += wchar_t(*p);
    wchar_t text[260] = {};
    const size_t length = wcsftime(text, 260, pattern.c_str(), &m_time);
    CXString out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned long c = static_cast<unsigned long>(text[i]);
        if (c > 0xFFFF) {
            out += WCHAR(0xD800 + ((c - 0x10000) >> 10));
            out += WCHAR(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += WCHAR(c);
        }
    }
    return out;
}
