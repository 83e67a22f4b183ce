// Tooltips ("tooltips_class32"): a popup that shows a tool's text once the mouse has rested on the
// tool for the initial delay, and goes after the auto-pop delay, when the mouse leaves the tool or
// when a mouse button is pressed. A tool is an area of a window (its rectangle) or, with
// TTF_IDISHWND, a whole window. The tooltip learns of the mouse from the messages relayed to it
// (TTM_RELAYEVENT), or, with TTF_SUBCLASS, by subclassing the tool's window for as long as it has
// a tool there. The delays run on the platform clock, through the tooltip's own timers, and start
// from the double-click time as on Windows (initial 500 ms, auto-pop ten times, reshow a fifth).
// The tool's window is told TTN_SHOW and TTN_POP, and asked TTN_GETDISPINFOW for the text of a
// tool whose text is LPSTR_TEXTCALLBACKW. Without activation in the headless layer every owner
// counts as active, so TTS_ALWAYSTIP changes nothing here.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr int kDoubleClickTimeMs = 500;  // what GetDoubleClickTime gives before a user changes it
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kMargin = 3;        // around the text inside the tip
constexpr int kBelowCursor = 20;  // the tip sits this far below the mouse, clear of the cursor
constexpr size_t kTextRecord = 80;  // the characters a caller's buffer holds when it names no size

struct Tool {
    UINT flags = 0;
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE hinst = nullptr;
    std::u16string text;
    UINT resourceId = 0;  // a string of hinst instead of the text
    bool callback = false;
    LPARAM lParam = 0;
};

struct ToolKey {
    HWND hwnd;
    UINT_PTR id;
    bool operator==(const ToolKey&) const = default;
};

struct TipState : WindowState {
    std::vector<Tool> tools;
    bool active = true;
    int initial = -1;  // -1: from the double-click time
    int autopop = -1;
    int reshow = -1;
    int maxWidth = -1;
    std::optional<ToolKey> pending;     // waiting for the show timer
    std::optional<ToolKey> shown;       // the tip on screen
    std::optional<ToolKey> suppressed;  // a button went down on it: no tip until the mouse leaves
    HWND lastWindow = nullptr;
    POINT lastPoint{-1, -1};
    HFONT font = nullptr;
};

TipState* stateOf(HWND h) {
    if (auto* st = stateAs<TipState>(h)) return st;
    auto fresh = std::make_unique<TipState>();
    TipState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

int initialDelay(const TipState& st) { return st.initial >= 0 ? st.initial : kDoubleClickTimeMs; }
int autopopDelay(const TipState& st) { return st.autopop >= 0 ? st.autopop : 10 * initialDelay(st); }
int reshowDelay(const TipState& st) { return st.reshow >= 0 ? st.reshow : initialDelay(st) / 5; }

Tool* findTool(TipState& st, HWND hwnd, UINT_PTR id) {
    for (Tool& t : st.tools)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}
Tool* findTool(TipState& st, const std::optional<ToolKey>& k) { return k ? findTool(st, k->hwnd, k->id) : nullptr; }

// The window whose mouse messages a tool covers.
HWND watchedWindow(const Tool& t) { return (t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) : t.hwnd; }

// --- Subclassing the tools' windows (TTF_SUBCLASS) ---

struct Watch {
    WNDPROC previous;
    std::vector<HWND> tooltips;
};

std::mutex& watchLock() {
    static std::mutex l;
    return l;
}
std::map<HWND, Watch>& watches() {
    static auto* m = new std::map<HWND, Watch>;
    return *m;
}

bool isMouseMessage(UINT msg) {
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return true;
    default: return false;
    }
}

LRESULT CALLBACK watchProc(HWND w, UINT msg, WPARAM wParam, LPARAM lParam) {
    Watch watch{};
    {
        std::lock_guard<std::mutex> hold(watchLock());
        auto it = watches().find(w);
        if (it == watches().end()) return DefWindowProcW(w, msg, wParam, lParam);
        watch = it->second;
        if (msg == WM_NCDESTROY) watches().erase(it);
    }
    if (isMouseMessage(msg)) {
        MSG m{w, msg, wParam, lParam, 0, {0, 0}};
        for (HWND tip : watch.tooltips)
            if (IsWindow(tip)) (void)SendMessageW(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));  // no answer
    }
    return CallWindowProcW(watch.previous, w, msg, wParam, lParam);
}

void watch(HWND w, HWND tip) {
    if (!IsWindow(w)) return;
    std::unique_lock<std::mutex> hold(watchLock());
    auto it = watches().find(w);
    if (it != watches().end()) {
        auto& tips = it->second.tooltips;
        if (std::find(tips.begin(), tips.end(), tip) == tips.end()) tips.push_back(tip);
        return;
    }
    hold.unlock();
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));
    if (!previous) return;
    hold.lock();
    watches()[w] = Watch{previous, {tip}};
    hold.unlock();
    (void)SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watchProc));  // previous kept above
}

// The window gets its own procedure back when no tooltip watches it any more; when a later
// subclass sits on top, the watch stays in its chain and only passes messages on.
void unwatch(HWND w, HWND tip) {
    std::unique_lock<std::mutex> hold(watchLock());
    auto it = watches().find(w);
    if (it == watches().end()) return;
    auto& tips = it->second.tooltips;
    tips.erase(std::remove(tips.begin(), tips.end(), tip), tips.end());
    if (!tips.empty() || reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)) != watchProc) return;
    const WNDPROC previous = it->second.previous;
    watches().erase(it);
    hold.unlock();
    (void)SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));  // ours, replaced
}

// Unwatches the tool's window unless another subclassing tool of the tooltip still covers it.
void releaseWatch(HWND tip, TipState& st, const Tool& gone) {
    if (!(gone.flags & TTF_SUBCLASS)) return;
    const HWND w = watchedWindow(gone);
    for (const Tool& t : st.tools)
        if (&t != &gone && (t.flags & TTF_SUBCLASS) && watchedWindow(t) == w) return;
    unwatch(w, tip);
}

// --- Showing ---

// The tool's window is told; it may do anything meanwhile, so callers look their state up again.
LRESULT notify(HWND tip, const ToolKey& k, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = tip;
    hdr.idFrom = k.id;
    hdr.code = code;
    if (!IsWindow(k.hwnd)) return 0;
    return SendMessageW(k.hwnd, WM_NOTIFY, WPARAM(k.id), reinterpret_cast<LPARAM>(&hdr));
}

std::u16string loadString(HINSTANCE module, UINT id) {
    WCHAR buffer[1024];
    const int n = LoadStringW(module, id, buffer, 1024);
    return n > 0 ? std::u16string(buffer, size_t(n)) : std::u16string();
}

// The text the tool shows now: its own, its resource string, or what its window answers.
std::u16string textOfTool(HWND tip, const ToolKey& k) {
    TipState* st = stateOf(tip);
    Tool* t = st ? findTool(*st, k) : nullptr;
    if (!t) return {};
    if (t->resourceId) return loadString(t->hinst, t->resourceId);
    if (!t->callback) return t->text;
    NMTTDISPINFOW info{};
    info.uFlags = int(t->flags);
    info.lParam = t->lParam;
    info.hinst = nullptr;
    (void)notify(tip, k, info.hdr, TTN_GETDISPINFOW);
    std::u16string text;
    if (info.lpszText && IS_INTRESOURCE(info.lpszText) && info.hinst) {
        text = loadString(info.hinst, UINT(reinterpret_cast<ULONG_PTR>(info.lpszText)));
    } else if (info.lpszText && !IS_INTRESOURCE(info.lpszText) && info.lpszText != LPSTR_TEXTCALLBACKW) {
        text = info.lpszText;
    } else {
        info.szText[kTextRecord - 1] = 0;
        text = info.szText;
    }
    if (info.uFlags & TTF_DI_SETITEM) {
        if ((st = stateOf(tip)) && (t = findTool(*st, k))) {
            t->text = text;
            t->callback = false;
        }
    }
    return text;
}

// The lines of the tip: broken at line feeds, and with a maximum width at the last space that lets
// the line fit in the font (a word longer than the width is broken where it stops fitting).
std::vector<std::u16string> linesOf(const std::u16string& text, int maxWidth, HFONT font) {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (char16_t c : text) {
        if (c == u'\r') continue;
        if (c == u'\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        line.push_back(c);
    }
    lines.push_back(line);
    if (maxWidth <= 0) return lines;
    const int room = maxWidth - 2 * kMargin;
    const auto width = [font](std::u16string_view t) { return int(textExtentOfFont(font, t).cx); };
    std::vector<std::u16string> wrapped;
    for (std::u16string rest : lines) {
        while (!rest.empty() && width(rest) > room) {
            // The most characters that fit, at least one.
            size_t fits = 1;
            while (fits < rest.size() && width(std::u16string_view(rest).substr(0, fits + 1)) <= room) ++fits;
            size_t cut = rest.rfind(u' ', fits);
            if (cut == std::u16string::npos || cut == 0) cut = fits;
            wrapped.push_back(rest.substr(0, cut));
            rest.erase(0, rest[cut] == u' ' ? cut + 1 : cut);
        }
        wrapped.push_back(rest);
    }
    return wrapped;
}

void hide(HWND tip) {
    TipState* st = stateOf(tip);
    if (!st || !st->shown) return;
    const ToolKey k = *st->shown;
    st->shown.reset();
    (void)KillTimer(tip, kPopTimer);  // none may be running
    (void)ShowWindow(tip, SW_HIDE);  // it was shown: nothing to learn
    NMHDR hdr{};
    (void)notify(tip, k, hdr, TTN_POP);
}

void cancelPending(HWND tip, TipState& st) {
    if (!st.pending) return;
    st.pending.reset();
    (void)KillTimer(tip, kShowTimer);  // the one started for it
}

void show(HWND tip) {
    TipState* st = stateOf(tip);
    if (!st || !st->pending) return;
    const ToolKey k = *st->pending;
    st->pending.reset();
    const std::u16string text = textOfTool(tip, k);
    if (!(st = stateOf(tip)) || !findTool(*st, k) || text.empty()) return;  // a tip without text stays away
    const std::vector<std::u16string> lines = linesOf(text, st->maxWidth, st->font);
    int widest = 0;
    for (const auto& l : lines) widest = std::max(widest, int(textExtentOfFont(st->font, l).cx));
    const int width = widest + 2 * kMargin;
    const int height = int(lines.size()) * lineHeightOfFont(st->font) + 2 * kMargin;
    RECT where{};
    (void)GetWindowRect(st->lastWindow, &where);  // a window gone meanwhile puts the tip at the origin
    const POINT at{where.left + st->lastPoint.x, where.top + st->lastPoint.y + kBelowCursor};
    (void)setStoredText(tip, text.c_str());  // the tooltip is alive: checked above
    st->shown = k;
    NMHDR hdr{};
    // A nonzero answer to TTN_SHOW says the tool's window placed the tip itself.
    if (!notify(tip, k, hdr, TTN_SHOW) && IsWindow(tip)) (void)MoveWindow(tip, at.x, at.y, width, height, FALSE);
    if (!(st = stateOf(tip)) || st->shown != k) return;
    (void)ShowWindow(tip, SW_SHOWNOACTIVATE);  // it was hidden: nothing to learn
    (void)SetTimer(tip, kPopTimer, UINT(autopopDelay(*st)), nullptr);  // the tooltip is alive
}

// The tool under a point of a window, if any.
Tool* toolAt(TipState& st, HWND w, POINT pt) {
    for (Tool& t : st.tools) {
        if ((t.flags & TTF_IDISHWND) && reinterpret_cast<HWND>(t.id) == w) return &t;
        if (!(t.flags & TTF_IDISHWND) && t.hwnd == w && pt.x >= t.rect.left && pt.x < t.rect.right &&
            pt.y >= t.rect.top && pt.y < t.rect.bottom)
            return &t;
    }
    return nullptr;
}

void relay(HWND tip, const MSG& m) {
    TipState* st = stateOf(tip);
    if (!st || !st->active) return;
    const POINT pt{short(LOWORD(m.lParam)), short(HIWORD(m.lParam))};
    Tool* t = toolAt(*st, m.hwnd, pt);
    const std::optional<ToolKey> under = t ? std::optional<ToolKey>(ToolKey{t->hwnd, t->id}) : std::nullopt;
    if (m.message != WM_MOUSEMOVE) {
        // A button: the tip goes and stays away until the mouse leaves the tool.
        cancelPending(tip, *st);
        st->suppressed = under;
        hide(tip);
        return;
    }
    const bool moved = m.hwnd != st->lastWindow || pt.x != st->lastPoint.x || pt.y != st->lastPoint.y;
    st->lastWindow = m.hwnd;
    st->lastPoint = pt;
    if (st->suppressed && st->suppressed != under) st->suppressed.reset();
    if (!under) {
        cancelPending(tip, *st);
        hide(tip);
        return;
    }
    if (under == st->suppressed || under == st->shown) return;
    if (under == st->pending) {
        // The mouse must rest on the tool for the whole delay: a move starts it again.
        if (moved) (void)SetTimer(tip, kShowTimer, UINT(initialDelay(*st)), nullptr);  // the tooltip is alive
        return;
    }
    const bool wasShown = st->shown.has_value();
    hide(tip);
    if (!(st = stateOf(tip))) return;
    st->pending = under;
    (void)SetTimer(tip, kShowTimer, UINT(wasShown ? reshowDelay(*st) : initialDelay(*st)), nullptr);  // alive
}

bool validRecord(const TTTOOLINFOW* ti) { return ti && ti->cbSize >= TTTOOLINFOW_V1_SIZE; }

void takeText(Tool& t, LPCWSTR text) {
    t.callback = text == LPSTR_TEXTCALLBACKW;
    t.resourceId = 0;
    t.text.clear();
    if (t.callback || !text) return;
    if (IS_INTRESOURCE(text)) t.resourceId = UINT(reinterpret_cast<ULONG_PTR>(text));
    else t.text = text;
}

// The tool's text into the caller's buffer of `room` characters.
void copyText(HWND tip, const Tool& t, LPWSTR out, size_t room) {
    if (!out || room == 0) return;
    const std::u16string text = t.resourceId ? loadString(t.hinst, t.resourceId) : t.text;
    const size_t n = std::min(text.size(), room - 1);
    text.copy(out, n);
    out[n] = 0;
    (void)tip;
}

void describe(HWND tip, const Tool& t, TTTOOLINFOW& ti) {
    ti.uFlags = t.flags;
    ti.hwnd = t.hwnd;
    ti.uId = t.id;
    ti.rect = t.rect;
    ti.hinst = t.hinst;
    if (t.callback) ti.lpszText = LPSTR_TEXTCALLBACKW;
    else if (t.resourceId) ti.lpszText = reinterpret_cast<LPWSTR>(ULONG_PTR(t.resourceId));
    else copyText(tip, t, ti.lpszText, kTextRecord);
    if (ti.cbSize >= TTTOOLINFOW_V2_SIZE) ti.lParam = t.lParam;
}

// --- Drawing ---

void paintTip(HWND tip, HDC dc, const TipState& st) {
    RECT r{};
    (void)GetClientRect(tip, &r);  // a dead window draws into an empty rectangle
    std::u16string text;
    (void)storedText(tip, text);  // a dead window has none
    Pen pen(dc, st.font);
    fill(dc, r, RGB(255, 255, 225));
    (void)Rectangle(dc, r.left, r.top, r.right, r.bottom);  // best effort drawing
    const int lineHeight = lineHeightOfFont(st.font);
    int y = r.top + kMargin;
    for (const std::u16string& line : linesOf(text, st.maxWidth, st.font)) {
        (void)TextOutW(dc, r.left + kMargin, y, line.c_str(), int(line.size()));  // best effort drawing
        y += lineHeight;
    }
}

}  // namespace

LRESULT CALLBACK tooltipProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    TipState* st = stateOf(h);
    if (!st) return DefWindowProcW(h, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE: {
        // A tooltip is always a popup of its owner, whatever style it was created with.
        const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
        (void)SetWindowLongW(h, GWL_STYLE, LONG((style & ~DWORD(WS_CHILD | WS_VISIBLE)) | WS_POPUP));  // ours
        (void)SetWindowLongW(h, GWL_EXSTYLE, LONG(DWORD(GetWindowLongW(h, GWL_EXSTYLE)) | WS_EX_TOOLWINDOW));
        return DefWindowProcW(h, msg, wParam, lParam);
    }
    case TTM_ACTIVATE:
        st->active = wParam != 0;
        if (!st->active) {
            cancelPending(h, *st);
            hide(h);
        }
        return 0;
    case TTM_SETDELAYTIME: {
        const int ms = short(LOWORD(lParam));  // -1: back to the default
        switch (wParam) {
        case TTDT_AUTOMATIC:
            st->initial = ms < 0 ? -1 : ms;
            st->autopop = ms < 0 ? -1 : 10 * ms;
            st->reshow = ms < 0 ? -1 : ms / 5;
            break;
        case TTDT_INITIAL: st->initial = ms < 0 ? -1 : ms; break;
        case TTDT_AUTOPOP: st->autopop = ms < 0 ? -1 : ms; break;
        case TTDT_RESHOW: st->reshow = ms < 0 ? -1 : ms; break;
        default: break;
        }
        return 0;
    }
    case TTM_GETDELAYTIME:
        switch (wParam) {
        case TTDT_INITIAL:
        case TTDT_AUTOMATIC: return initialDelay(*st);
        case TTDT_AUTOPOP: return autopopDelay(*st);
        case TTDT_RESHOW: return reshowDelay(*st);
        default: return 0;
        }
    case TTM_RELAYEVENT: {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (m && isMouseMessage(m->message)) relay(h, *m);
        return 0;
    }
    case TTM_GETTOOLCOUNT: return LRESULT(st->tools.size());
    case TTM_SETMAXTIPWIDTH: {
        const int old = st->maxWidth;
        st->maxWidth = int(lParam);
        return old;
    }
    case TTM_GETMAXTIPWIDTH: return st->maxWidth;
    case TTM_POP: hide(h); return 0;
    case TTM_ADDTOOLW: {
        const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        if (!validRecord(ti)) return FALSE;
        Tool t;
        t.flags = ti->uFlags;
        t.hwnd = ti->hwnd;
        t.id = ti->uId;
        t.rect = ti->rect;
        t.hinst = ti->hinst;
        takeText(t, ti->lpszText);
        if (ti->cbSize >= TTTOOLINFOW_V2_SIZE) t.lParam = ti->lParam;
        st->tools.push_back(t);
        if (t.flags & TTF_SUBCLASS) watch(watchedWindow(t), h);
        return TRUE;
    }
    case TTM_DELTOOLW: {
        const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        if (!validRecord(ti)) return 0;
        Tool* t = findTool(*st, ti->hwnd, ti->uId);
        if (!t) return 0;
        const ToolKey k{t->hwnd, t->id};
        if (st->pending == k) cancelPending(h, *st);
        if (st->shown == k) hide(h);
        if (!(st = stateOf(h)) || !(t = findTool(*st, k.hwnd, k.id))) return 0;
        releaseWatch(h, *st, *t);
        st->tools.erase(st->tools.begin() + (t - st->tools.data()));
        if (st->suppressed == k) st->suppressed.reset();
        return 0;
    }
    case TTM_NEWTOOLRECTW: {
        const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        Tool* t = validRecord(ti) ? findTool(*st, ti->hwnd, ti->uId) : nullptr;
        if (t) t->rect = ti->rect;
        return 0;
    }
    case TTM_UPDATETIPTEXTW: {
        const auto* ti = reinterpret_cast<const TTTOOLINFOW*>(lParam);
        Tool* t = validRecord(ti) ? findTool(*st, ti->hwnd, ti->uId) : nullptr;
        if (!t) return 0;
        t->hinst = ti->hinst;
        takeText(*t, ti->lpszText);
        // A tip on screen shows the new text.
        if (st->shown == ToolKey{t->hwnd, t->id}) {
            const std::u16string text = textOfTool(h, *st->shown);
            if (IsWindow(h)) (void)setStoredText(h, text.c_str());  // alive: checked
        }
        return 0;
    }
    case TTM_GETTOOLINFOW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        const Tool* t = validRecord(ti) ? findTool(*st, ti->hwnd, ti->uId) : nullptr;
        if (!t) return FALSE;
        describe(h, *t, *ti);
        return TRUE;
    }
    case TTM_GETTEXTW: {
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        const Tool* t = validRecord(ti) ? findTool(*st, ti->hwnd, ti->uId) : nullptr;
        if (!t) {
            if (ti && ti->lpszText && wParam) ti->lpszText[0] = 0;
            return 0;
        }
        const size_t room = wParam ? size_t(wParam) : kTextRecord;
        if (!t->callback) {
            copyText(h, *t, ti->lpszText, room);
            return 0;
        }
        // A callback tool's text is what its window answers now.
        const std::u16string text = textOfTool(h, ToolKey{t->hwnd, t->id});
        if (ti->lpszText && room) {
            const size_t n = std::min(text.size(), room - 1);
            text.copy(ti->lpszText, n);
            ti->lpszText[n] = 0;
        }
        return 0;
    }
    case TTM_GETCURRENTTOOLW: {
        const Tool* t = findTool(*st, st->shown);
        if (!t) return FALSE;
        auto* ti = reinterpret_cast<TTTOOLINFOW*>(lParam);
        if (!ti) return TRUE;
        if (!validRecord(ti)) return FALSE;
        describe(h, *t, *ti);
        return TRUE;
    }
    case WM_TIMER:
        if (wParam == kShowTimer) {
            (void)KillTimer(h, kShowTimer);  // one show per wait
            show(h);
        } else if (wParam == kPopTimer) {
            const std::optional<ToolKey> was = st->shown;
            hide(h);
            // Popped by time, the tip comes back only once the mouse has left the tool.
            if ((st = stateOf(h))) st->suppressed = was;
        }
        return 0;
    case WM_SETFONT: st->font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(st->font);
    case WM_DESTROY: {
        (void)KillTimer(h, kShowTimer);  // either may be running
        (void)KillTimer(h, kPopTimer);
        for (const Tool& t : st->tools)
            if (t.flags & TTF_SUBCLASS) unwatch(watchedWindow(t), h);
        st->tools.clear();
        st->pending.reset();
        st->shown.reset();
        return 0;
    }
    default:
        break;
    }
    return otherControlMessage(TOOLTIPS_CLASSW, h, msg, wParam, lParam, [&](HDC dc) { paintTip(h, dc, *st); });
}

}  // namespace plat::ui::detail
