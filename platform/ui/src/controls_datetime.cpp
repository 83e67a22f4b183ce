// The date and time picker ("SysDateTimePick32"), as its edit field: the time shown in its format
// (DTM_SETFORMATW's "HH:mm"-style pictures, quoted text kept as it is), one field chosen at a
// time and changed by typing digits or the arrow keys, each change told to the parent as
// DTN_DATETIMECHANGE. The program sets and reads the time (DTM_SETSYSTEMTIME and
// DTM_GETSYSTEMTIME, GDT_VALID or, with DTS_SHOWNONE, GDT_NONE); a time it sets is not told back.
// It has no drop-down calendar.
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

enum class Part { Literal, Hour24, Hour12, Minute, Second, AmPm, Day, Month, Year };

struct Field {
    Part part;
    int width;  // digits shown: 1 (no leading zero), 2, or 4 for the year
    std::u16string text;  // a literal's text
};

struct DateTimeState : WindowState {
    SYSTEMTIME time{};
    bool none = false;
    HFONT font = nullptr;
    std::vector<Field> fields;
    int selected = -1;       // index into fields of the chosen field, or -1
    std::u16string typed;    // the digits typed into the chosen field so far
};

// A picture of fields: runs of H, h, m, s, t, d, M, y name fields; text in single quotes, and
// any other character, is shown as it is ('' is one quote).
std::vector<Field> parseFormat(const std::u16string& format) {
    std::vector<Field> out;
    auto literal = [&](char16_t c) {
        if (out.empty() || out.back().part != Part::Literal) out.push_back({Part::Literal, 0, {}});
        out.back().text += c;
    };
    for (size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        if (c == u'\'') {
            size_t j = i + 1;
            if (j < format.size() && format[j] == u'\'') {
                literal(u'\'');
                i = j + 1;
                continue;
            }
            for (; j < format.size() && format[j] != u'\''; ++j) literal(format[j]);
            i = j + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        Part part = Part::Literal;
        switch (c) {
        case u'H': part = Part::Hour24; break;
        case u'h': part = Part::Hour12; break;
        case u'm': part = Part::Minute; break;
        case u's': part = Part::Second; break;
        case u't': part = Part::AmPm; break;
        case u'd': part = run <= 2 ? Part::Day : Part::Literal; break;
        case u'M': part = run <= 2 ? Part::Month : Part::Literal; break;
        case u'y': part = Part::Year; break;
        default: break;
        }
        if (part == Part::Literal) {
            for (size_t k = 0; k < run; ++k) literal(c);
        } else {
            const int width = part == Part::Year ? (run >= 3 ? 4 : 2) : part == Part::AmPm ? int(std::min<size_t>(run, 2))
                                                                                           : (run >= 2 ? 2 : 1);
            out.push_back({part, width, {}});
        }
        i += run;
    }
    return out;
}

std::u16string defaultFormat(DWORD style) {
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"HH:mm:ss";
    if (style & DTS_LONGDATEFORMAT) return u"d MMMM yyyy";
    return u"M/d/yyyy";
}

DateTimeState* stateOf(HWND h) {
    if (auto* st = stateAs<DateTimeState>(h)) return st;
    auto fresh = std::make_unique<DateTimeState>();
    DateTimeState* raw = fresh.get();
    GetLocalTime(&raw->time);
    raw->time.wMilliseconds = 0;
    raw->fields = parseFormat(defaultFormat(DWORD(GetWindowLongW(h, GWL_STYLE))));
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

int valueOf(const SYSTEMTIME& t, Part p) {
    switch (p) {
    case Part::Hour24: return t.wHour;
    case Part::Hour12: return t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    case Part::Minute: return t.wMinute;
    case Part::Second: return t.wSecond;
    case Part::AmPm: return t.wHour >= 12;
    case Part::Day: return t.wDay;
    case Part::Month: return t.wMonth;
    case Part::Year: return t.wYear;
    default: return 0;
    }
}

int daysIn(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return month >= 1 && month <= 12 ? days[month - 1] : 31;
}

// The lowest and highest value a field takes.
void rangeOf(const SYSTEMTIME& t, Part p, int* low, int* high) {
    switch (p) {
    case Part::Hour24: *low = 0, *high = 23; return;
    case Part::Hour12: *low = 1, *high = 12; return;
    case Part::Minute:
    case Part::Second: *low = 0, *high = 59; return;
    case Part::AmPm: *low = 0, *high = 1; return;
    case Part::Day: *low = 1, *high = daysIn(t.wMonth, t.wYear); return;
    case Part::Month: *low = 1, *high = 12; return;
    case Part::Year: *low = 1601, *high = 9999; return;
    default: *low = *high = 0; return;
    }
}

void setValue(SYSTEMTIME& t, Part p, int v) {
    switch (p) {
    case Part::Hour24: t.wHour = WORD(v); break;
    case Part::Hour12: t.wHour = WORD(v % 12 + (t.wHour >= 12 ? 12 : 0)); break;
    case Part::Minute: t.wMinute = WORD(v); break;
    case Part::Second: t.wSecond = WORD(v); break;
    case Part::AmPm: t.wHour = WORD(t.wHour % 12 + (v ? 12 : 0)); break;
    case Part::Day: t.wDay = WORD(v); break;
    case Part::Month: t.wMonth = WORD(v); break;
    case Part::Year: t.wYear = WORD(v); break;
    default: break;
    }
    t.wDay = WORD(std::min<int>(t.wDay, daysIn(t.wMonth, t.wYear)));
}

bool validTime(const SYSTEMTIME& t) {
    return t.wYear >= 1601 && t.wYear <= 9999 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= daysIn(t.wMonth, t.wYear) && t.wHour <= 23 && t.wMinute <= 59 && t.wSecond <= 59;
}

std::u16string shownText(const DateTimeState& st) {
    std::u16string out;
    for (const Field& f : st.fields) {
        if (f.part == Part::Literal) {
            out += f.text;
            continue;
        }
        if (f.part == Part::AmPm) {
            const bool pm = st.time.wHour >= 12;
            out += f.width == 1 ? (pm ? u"P" : u"A") : (pm ? u"PM" : u"AM");
            continue;
        }
        std::u16string digits;
        int v = valueOf(st.time, f.part);
        if (f.part == Part::Year && f.width == 2) v %= 100;
        do {
            digits.insert(digits.begin(), char16_t(u'0' + v % 10));
            v /= 10;
        } while (v);
        while (int(digits.size()) < f.width) digits.insert(digits.begin(), u'0');
        out += digits;
    }
    return out;
}

int firstField(const DateTimeState& st, int from, int step) {
    for (int i = from; i >= 0 && i < int(st.fields.size()); i += step)
        if (st.fields[size_t(i)].part != Part::Literal) return i;
    return -1;
}

void notifyChange(HWND h, const DateTimeState& st) {
    NMDATETIMECHANGE change{};
    change.nmhdr.hwndFrom = h;
    change.nmhdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    change.nmhdr.code = UINT(DTN_DATETIMECHANGE);
    change.dwFlags = st.none ? GDT_NONE : GDT_VALID;
    change.st = st.time;
    if (HWND parent = GetParent(h)) SendMessageW(parent, WM_NOTIFY, change.nmhdr.idFrom, LPARAM(&change));
}

// A digit typed into the chosen field: the digits so far make its value while it takes them;
// once the field is full (or one more digit could not fit) the next field is chosen.
void typeDigit(HWND h, DateTimeState& st, char16_t digit) {
    if (st.selected < 0) st.selected = firstField(st, 0, 1);
    if (st.selected < 0) return;
    const Field& f = st.fields[size_t(st.selected)];
    if (f.part == Part::AmPm) return;
    // A two-digit year is typed as its last two digits, in this century.
    const bool shortYear = f.part == Part::Year && f.width == 2;
    int low = 0, high = 99;
    if (!shortYear) rangeOf(st.time, f.part, &low, &high);
    std::u16string next = st.typed + digit;
    int value = 0;
    for (char16_t c : next) value = value * 10 + (c - u'0');
    if (value > high) {
        next = std::u16string(1, digit);
        value = digit - u'0';
    }
    st.typed = next;
    const int room = f.part == Part::Year && !shortYear ? 4 : 2;
    if (value >= low && value <= high) {
        setValue(st.time, f.part, shortYear ? 2000 + value : value);
        st.none = false;
        notifyChange(h, st);
    }
    if (int(st.typed.size()) >= room || value * 10 > high) {
        st.typed.clear();
        const int after = firstField(st, st.selected + 1, 1);
        if (after >= 0) st.selected = after;
    }
    InvalidateRect(h, nullptr, TRUE);
}

void stepField(HWND h, DateTimeState& st, int delta) {
    if (st.selected < 0) st.selected = firstField(st, 0, 1);
    if (st.selected < 0) return;
    const Part p = st.fields[size_t(st.selected)].part;
    int low = 0, high = 0;
    rangeOf(st.time, p, &low, &high);
    int v = valueOf(st.time, p) + delta;
    if (v > high) v = low;
    if (v < low) v = high;
    setValue(st.time, p, v);
    st.typed.clear();
    st.none = false;
    notifyChange(h, st);
    InvalidateRect(h, nullptr, TRUE);
}

}  // namespace

LRESULT CALLBACK dateTimeProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    DateTimeState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case DTM_GETSYSTEMTIME:
        if (!lParam) return GDT_ERROR;
        if (st->none) return GDT_NONE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = st->time;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME:
        if (wParam == GDT_NONE) {
            if (!(GetWindowLongW(h, GWL_STYLE) & DTS_SHOWNONE)) return FALSE;
            st->none = true;
        } else {
            const auto* t = reinterpret_cast<const SYSTEMTIME*>(lParam);
            if (wParam != GDT_VALID || !t || !validTime(*t)) return FALSE;
            st->time = *t;
            st->none = false;
        }
        st->typed.clear();
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case DTM_SETFORMATW: {
        const auto* format = reinterpret_cast<const char16_t*>(lParam);
        st->fields = parseFormat(format ? std::u16string(format) : defaultFormat(DWORD(GetWindowLongW(h, GWL_STYLE))));
        st->selected = -1;
        st->typed.clear();
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        if (st->selected < 0) st->selected = firstField(*st, 0, 1);
        st->typed.clear();
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(h);
        return 0;
    case WM_CHAR:
        if (wParam >= u'0' && wParam <= u'9') typeDigit(h, *st, char16_t(wParam));
        return 0;
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_UP: stepField(h, *st, 1); return 0;
        case VK_DOWN: stepField(h, *st, -1); return 0;
        case VK_LEFT:
        case VK_RIGHT: {
            const int step = wParam == VK_RIGHT ? 1 : -1;
            const int next = firstField(*st, st->selected + step, step);
            if (next >= 0) st->selected = next;
            st->typed.clear();
            InvalidateRect(h, nullptr, TRUE);
            return 0;
        }
        default: return 0;
        }
    case WM_GETTEXTLENGTH: return LRESULT(shownText(*st).size());
    case WM_GETTEXT: {
        const std::u16string text = shownText(*st);
        auto* out = reinterpret_cast<char16_t*>(lParam);
        if (!out || wParam == 0) return 0;
        const size_t n = std::min<size_t>(text.size(), size_t(wParam) - 1);
        std::copy(text.begin(), text.begin() + n, out);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_SETTEXT: return FALSE;  // the time is set by DTM_SETSYSTEMTIME
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())
            paintEdit(h, dc, st->none ? std::u16string() : shownText(*st), st->font);
        return 0;
    default:
        if (reportUnknownControlMessage(DATETIMEPICK_CLASSW, h, msg)) return 0;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
