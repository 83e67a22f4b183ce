// The up-down control ("msctls_updown32"): two arrows that step a position within a range, often
// beside a buddy edit that shows the number. A step asks the parent first (UDN_DELTAPOS through
// WM_NOTIFY, which may change or refuse it), then moves, writes the buddy's text with
// UDS_SETBUDDYINT and tells the parent (WM_VSCROLL, or WM_HSCROLL with UDS_HORZ). With
// UDS_SETBUDDYINT the buddy's text is the position: a number the user typed there is what the
// next step starts from. With UDS_ARROWKEYS the Up and Down keys step it, in the buddy too, whose
// procedure the control subclasses for as long as it is the buddy.
#include <windows.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

struct UpDownState : WindowState {
    // As Windows starts one: the up arrow moves toward the maximum, here toward 0.
    int minimum = 100;
    int maximum = 0;
    int pos = 0;
    HWND buddy = nullptr;
    int base = 10;
    bool pressed = false;
};

UpDownState* stateOf(HWND h) {
    if (auto* st = stateAs<UpDownState>(h)) return st;
    auto fresh = std::make_unique<UpDownState>();
    UpDownState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

int lowEnd(const UpDownState& st) { return std::min(st.minimum, st.maximum); }
int highEnd(const UpDownState& st) { return std::max(st.minimum, st.maximum); }

// The position as the buddy shows it: decimal with a thousands separator unless
// UDS_NOTHOUSANDS, or hexadecimal in base 16.
std::u16string formatted(int value, int base, bool thousands) {
    std::u16string out;
    if (base == 16) {
        static const char16_t kDigits[] = u"0123456789ABCDEF";
        auto v = unsigned(value);
        do {
            out.insert(out.begin(), kDigits[v % 16]);
            v /= 16;
        } while (v);
        while (out.size() < 4) out.insert(out.begin(), u'0');
        return u"0x" + out;
    }
    long long v = value;
    const bool negative = v < 0;
    if (negative) v = -v;
    int digits = 0;
    do {
        if (thousands && digits && digits % 3 == 0) out.insert(out.begin(), u',');
        out.insert(out.begin(), char16_t(u'0' + v % 10));
        v /= 10;
        ++digits;
    } while (v);
    if (negative) out.insert(out.begin(), u'-');
    return out;
}

// A number the buddy holds, read as it was written (separators allowed); nothing when the text is
// not a number of the base.
std::optional<int> parsed(const std::u16string& text, int base) {
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (base == 10 && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    if (base == 16 && i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) i += 2;
    long long v = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        int d;
        if (c >= u'0' && c <= u'9') d = c - u'0';
        else if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
        else if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
        else if (base == 10 && c == u',' && any) continue;
        else break;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) return std::nullopt;
        any = true;
    }
    while (i < text.size() && text[i] == u' ') ++i;
    if (!any || i != text.size()) return std::nullopt;
    if (base == 16) return int(unsigned(v));
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return int(v);
}

bool setsBuddyText(HWND h, const UpDownState& st) { return st.buddy && (styleOf(h) & UDS_SETBUDDYINT); }

void writeBuddy(HWND h, const UpDownState& st) {
    if (!setsBuddyText(h, st) || !IsWindow(st.buddy)) return;
    const std::u16string text = formatted(st.pos, st.base, !(styleOf(h) & UDS_NOTHOUSANDS));
    (void)SetWindowTextW(st.buddy, text.c_str());  // a buddy refusing its text keeps its own
}

// Takes up the buddy's number when it is one within the range; false when it is not.
[[nodiscard]] bool readBuddy(HWND h, UpDownState& st) {
    if (!setsBuddyText(h, st)) return true;
    std::u16string text;
    if (!storedText(st.buddy, text)) return false;
    const std::optional<int> v = parsed(text, st.base);
    if (!v || *v < lowEnd(st) || *v > highEnd(st)) return false;
    st.pos = *v;
    return true;
}

int setPos(HWND h, UpDownState& st, int pos) {
    const int old = st.pos;
    st.pos = std::clamp(pos, lowEnd(st), highEnd(st));
    writeBuddy(h, st);
    return old;
}

// The rectangle of a window in its parent's client coordinates.
RECT placeInParent(HWND w) {
    RECT r{};
    (void)GetWindowRect(w, &r);  // a dead window gives an empty place
    if (HWND p = GetParent(w)) (void)MapWindowPoints(nullptr, p, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// With UDS_ALIGNRIGHT / UDS_ALIGNLEFT the control takes the buddy's height and one edge, and
// the buddy gives up the control's width.
void alignToBuddy(HWND h, HWND buddy) {
    const DWORD style = styleOf(h);
    if (!buddy || !(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) || GetParent(buddy) != GetParent(h)) return;
    RECT mine{};
    (void)GetClientRect(h, &mine);  // a dead control has no width to give
    const int width = mine.right;
    const RECT b = placeInParent(buddy);
    const int height = b.bottom - b.top;
    const int buddyWidth = std::max<int>(0, b.right - b.left - width);
    if (style & UDS_ALIGNRIGHT) {
        (void)MoveWindow(buddy, b.left, b.top, buddyWidth, height, TRUE);  // both are live children
        (void)MoveWindow(h, b.left + buddyWidth, b.top, width, height, TRUE);
    } else {
        (void)MoveWindow(h, b.left, b.top, width, height, TRUE);
        (void)MoveWindow(buddy, b.left + width, b.top, buddyWidth, height, TRUE);
    }
}

// A buddy whose Up and Down keys go to its up-down: the procedure it had before.
struct BuddyHook {
    WNDPROC previous;
    HWND upDown;
};

std::mutex& hooksLock() {
    static std::mutex l;
    return l;
}
std::map<HWND, BuddyHook>& hooks() {
    static auto* m = new std::map<HWND, BuddyHook>;
    return *m;
}

bool arrowKey(WPARAM key) { return key == VK_UP || key == VK_DOWN; }

LRESULT CALLBACK buddyProc(HWND b, UINT msg, WPARAM wParam, LPARAM lParam) {
    BuddyHook hook{};
    {
        std::lock_guard<std::mutex> hold(hooksLock());
        auto it = hooks().find(b);
        if (it == hooks().end()) return DefWindowProcW(b, msg, wParam, lParam);
        hook = it->second;
        if (msg == WM_NCDESTROY) hooks().erase(it);
    }
    if ((msg == WM_KEYDOWN || msg == WM_KEYUP) && arrowKey(wParam) && hook.upDown && IsWindow(hook.upDown))
        return SendMessageW(hook.upDown, msg, wParam, lParam);
    return CallWindowProcW(hook.previous, b, msg, wParam, lParam);
}

void hookBuddy(HWND buddy, HWND upDown) {
    std::unique_lock<std::mutex> hold(hooksLock());
    auto it = hooks().find(buddy);
    if (it != hooks().end()) {
        it->second.upDown = upDown;
        return;
    }
    hold.unlock();
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC));
    if (!previous) return;
    hold.lock();
    hooks()[buddy] = BuddyHook{previous, upDown};
    hold.unlock();
    (void)SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buddyProc));  // previous kept above
}

// The buddy gets its own procedure back; when a later subclass sits on top of the hook, the hook
// stays in its chain and only passes messages on.
void unhookBuddy(HWND buddy, HWND upDown) {
    std::unique_lock<std::mutex> hold(hooksLock());
    auto it = hooks().find(buddy);
    if (it == hooks().end() || it->second.upDown != upDown) return;
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(buddy, GWLP_WNDPROC)) != buddyProc) {
        it->second.upDown = nullptr;
        return;
    }
    const WNDPROC previous = it->second.previous;
    hooks().erase(it);
    hold.unlock();
    (void)SetWindowLongPtrW(buddy, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));  // ours, replaced
}

HWND setBuddy(HWND h, UpDownState& st, HWND buddy) {
    const HWND old = st.buddy;
    if (old) unhookBuddy(old, h);
    st.buddy = IsWindow(buddy) ? buddy : nullptr;
    alignToBuddy(h, st.buddy);
    if (st.buddy && (styleOf(h) & UDS_ARROWKEYS)) hookBuddy(st.buddy, h);
    return old;
}

// The sibling made just before the control: UDS_AUTOBUDDY's buddy.
HWND previousSibling(HWND h) {
    const std::vector<HWND> all = childrenOf(GetParent(h));
    auto it = std::find(all.begin(), all.end(), h);
    return it == all.end() || it == all.begin() ? nullptr : *(it - 1);
}

// One step the user asked for (+1: the up or right arrow): the parent may refuse it
// (nonzero to UDN_DELTAPOS) or change iDelta; the position clamps at the range's ends, or wraps
// with UDS_WRAP.
void step(HWND h, UpDownState& st, int direction) {
    (void)readBuddy(h, st);  // text that is no number leaves the position as it was
    HWND parent = GetParent(h);
    NMUPDOWN nm{};
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = UINT_PTR(GetDlgCtrlID(h));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = st.pos;
    nm.iDelta = direction;
    if (parent && SendMessageW(parent, WM_NOTIFY, WPARAM(nm.hdr.idFrom), reinterpret_cast<LPARAM>(&nm))) return;
    if (!IsWindow(h)) return;
    const long long toward = st.maximum >= st.minimum ? nm.iDelta : -(long long)nm.iDelta;
    long long next = (long long)st.pos + toward;
    const int lo = lowEnd(st), hi = highEnd(st);
    if (next > hi) next = (styleOf(h) & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (styleOf(h) & UDS_WRAP) ? hi : lo;
    st.pos = int(next);
    writeBuddy(h, st);
    if (!parent) return;
    const UINT notice = (styleOf(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    (void)SendMessageW(parent, notice, MAKEWPARAM(SB_THUMBPOSITION, WORD(st.pos)), reinterpret_cast<LPARAM>(h));
}

// +1 for the half of the control holding the up (or right) arrow, -1 for the other.
int arrowAt(HWND h, LPARAM at) {
    RECT r{};
    (void)GetClientRect(h, &r);  // a dead control: the answer is no matter
    const int x = short(LOWORD(at)), y = short(HIWORD(at));
    if (styleOf(h) & UDS_HORZ) return x >= r.right / 2 ? 1 : -1;
    return y < r.bottom / 2 ? 1 : -1;
}

}  // namespace

LRESULT CALLBACK upDownProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    UpDownState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_CREATE:
        if (styleOf(h) & UDS_AUTOBUDDY) (void)setBuddy(h, *st, previousSibling(h));  // no buddy before
        return 0;
    case UDM_SETRANGE:
        st->maximum = short(LOWORD(lParam));
        st->minimum = short(HIWORD(lParam));
        return 0;
    case UDM_GETRANGE: return MAKELONG(WORD(st->maximum), WORD(st->minimum));
    case UDM_SETRANGE32:
        st->minimum = int(wParam);
        st->maximum = int(lParam);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = st->minimum;
        if (lParam) *reinterpret_cast<int*>(lParam) = st->maximum;
        return 0;
    case UDM_SETPOS: return WORD(setPos(h, *st, short(LOWORD(lParam))));
    case UDM_SETPOS32: return setPos(h, *st, int(lParam));
    case UDM_GETPOS: {
        const bool ok = readBuddy(h, *st);
        return MAKELONG(WORD(st->pos), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        const bool ok = readBuddy(h, *st);
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
        return st->pos;
    }
    case UDM_SETBUDDY: return reinterpret_cast<LRESULT>(setBuddy(h, *st, reinterpret_cast<HWND>(wParam)));
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(st->buddy);
    case UDM_SETBASE: {
        if (wParam != 10 && wParam != 16) return 0;
        const int old = st->base;
        st->base = int(wParam);
        writeBuddy(h, *st);
        return old;
    }
    case UDM_GETBASE: return st->base;
    case WM_LBUTTONDOWN:
        if (!IsWindowEnabled(h)) return 0;
        st->pressed = true;
        step(h, *st, arrowAt(h, lParam));
        return 0;
    case WM_KEYDOWN:
        if (!(styleOf(h) & UDS_ARROWKEYS) || !arrowKey(wParam) || !IsWindowEnabled(h)) return 0;
        st->pressed = true;
        step(h, *st, wParam == VK_UP ? 1 : -1);
        return 0;
    case WM_DESTROY:
        if (st->buddy) unhookBuddy(st->buddy, h);
        st->buddy = nullptr;
        return 0;
    case WM_KEYUP:
        if (!arrowKey(wParam)) return 0;
        [[fallthrough]];
    case WM_LBUTTONUP:
        if (st->pressed) {
            st->pressed = false;
            const UINT notice = (styleOf(h) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
            if (HWND parent = GetParent(h))
                (void)SendMessageW(parent, notice, MAKEWPARAM(SB_ENDSCROLL, WORD(st->pos)), reinterpret_cast<LPARAM>(h));
        }
        return 0;
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc())paintUpDown(h, dc, (styleOf(h) & UDS_HORZ) != 0);
        return 0;
    default:
        if (reportUnknownControlMessage(UPDOWN_CLASSW, h, msg)) return 0;
        break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
