// The EDIT class: single-line and multiline text with a selection, a limit on what the user may
// type, one level of undo (which a second undo redoes) and EN_UPDATE / EN_CHANGE after every
// change of the text, the user's or a program's. The limit binds the user's typing and
// EM_REPLACESEL, not WM_SETTEXT, as on Windows. A run of typed characters is one step to undo.
#include <windows.h>
#include <winuser.h>

#include <algorithm>

#include "control_paint.h"
#include "ui_state.h"

namespace plat::ui::detail {

namespace {

constexpr size_t kDefaultLimit = 32767;  // until EM_LIMITTEXT, as on Windows
constexpr size_t kSingleLineMax = 0x7FFFFFFE;
constexpr size_t kMultiLineMax = 0xFFFFFFFF;

enum class Run { none, typing, deleting };

struct EditState : WindowState {
    std::u16string text;
    size_t anchor = 0, caret = 0;
    size_t limit = kDefaultLimit;
    std::u16string undoText;
    size_t undoAnchor = 0, undoCaret = 0;
    bool canUndo = false;
    Run run = Run::none;
    bool modified = false;
    WCHAR password = u'*';
    HFONT font = nullptr;
    EDITWORDBREAKPROCW wordBreak = nullptr;  // kept for the owner that set it; lines are the text's own
    RECT format{};
    bool formatSet = false;  // the formatting rectangle is the client area until one is set

    size_t selStart() const { return std::min(anchor, caret); }
    size_t selEnd() const { return std::max(anchor, caret); }
};

EditState* stateOf(HWND h) {
    if (auto* st = stateAs<EditState>(h)) return st;
    auto fresh = std::make_unique<EditState>();
    EditState* raw = fresh.get();
    return setWindowState(h, std::move(fresh)) ? raw : nullptr;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }
bool multiline(HWND h) { return (styleOf(h) & ES_MULTILINE) != 0; }

void snapshot(EditState& st, Run kind) {
    if (st.run == kind && kind != Run::none) return;
    st.undoText = st.text;
    st.undoAnchor = st.anchor;
    st.undoCaret = st.caret;
    st.canUndo = true;
    st.run = kind;
}

// The text changed: the parent hears it before and after, as a drawn control tells it.
void changed(HWND h) {
    notifyParent(h, EN_UPDATE);
    notifyParent(h, EN_CHANGE);
}

// Replaces the selection by `with`, cut to what the limit leaves room for; false when nothing fits.
bool replaceSelection(HWND h, EditState& st, std::u16string with, bool limited) {
    const size_t start = st.selStart(), end = st.selEnd();
    if (limited) {
        const size_t room = st.limit - std::min(st.limit, st.text.size() - (end - start));
        if (with.size() > room) {
            with.resize(room);
            notifyParent(h, EN_MAXTEXT);
            if (with.empty()) return false;
        }
    }
    st.text.replace(start, end - start, with);
    st.anchor = st.caret = start + with.size();
    st.modified = true;
    (void)setStoredText(h, st.text.c_str());  // the window is alive: it is being told
    return true;
}

void typeChar(HWND h, EditState& st, WCHAR c) {
    const DWORD style = styleOf(h);
    if (style & ES_READONLY) return;
    if (c == VK_BACK) {
        if (st.selStart() == st.selEnd()) {
            if (st.caret == 0) return;
            st.anchor = st.caret - 1;
            // A line break goes whole.
            if (st.anchor > 0 && st.text[st.anchor] == u'\n' && st.text[st.anchor - 1] == u'\r') --st.anchor;
        }
        snapshot(st, Run::deleting);
        (void)replaceSelection(h, st, u"", false);  // deleting always fits
        changed(h);
        return;
    }
    std::u16string with(1, c);
    if (c == u'\r') {
        if (!(style & ES_MULTILINE)) return;
        with = u"\r\n";
    } else if (c == u'\t') {
        if (!(style & ES_MULTILINE)) return;
    } else if (c < 0x20) {
        return;
    }
    if ((style & ES_NUMBER) && !(c >= u'0' && c <= u'9')) return;  // refused, as Windows refuses it
    if ((style & ES_UPPERCASE) && c >= u'a' && c <= u'z') with[0] = char16_t(c - u'a' + u'A');
    if ((style & ES_LOWERCASE) && c >= u'A' && c <= u'Z') with[0] = char16_t(c - u'A' + u'a');
    const size_t room = st.limit - std::min(st.limit, st.text.size() - (st.selEnd() - st.selStart()));
    if (with.size() > room) {
        notifyParent(h, EN_MAXTEXT);
        return;
    }
    snapshot(st, Run::typing);
    (void)replaceSelection(h, st, with, true);  // it fits: checked above
    changed(h);
}

size_t lineStart(const std::u16string& t, size_t at) {
    while (at > 0 && t[at - 1] != u'\n') --at;
    return at;
}
size_t lineEnd(const std::u16string& t, size_t at) {
    while (at < t.size() && t[at] != u'\r' && t[at] != u'\n') ++at;
    return at;
}
size_t lineOf(const std::u16string& t, size_t at) {
    return size_t(std::count(t.begin(), t.begin() + LONG_PTR(std::min(at, t.size())), u'\n'));
}
// The index of the first character of the line, or npos when there is no such line.
size_t indexOfLine(const std::u16string& t, size_t line) {
    size_t at = 0;
    for (size_t l = 0; l < line; ++l) {
        at = t.find(u'\n', at);
        if (at == std::u16string::npos) return at;
        ++at;
    }
    return at;
}

void moveCaret(HWND h, EditState& st, WPARAM key) {
    const bool extend = GetKeyState(VK_SHIFT) < 0;
    size_t c = st.caret;
    switch (key) {
    case VK_LEFT: c = c ? c - 1 : 0; break;
    case VK_RIGHT: c = std::min(c + 1, st.text.size()); break;
    case VK_HOME: c = multiline(h) ? lineStart(st.text, c) : 0; break;
    case VK_END: c = multiline(h) ? lineEnd(st.text, c) : st.text.size(); break;
    default: return;
    }
    st.caret = c;
    if (!extend) st.anchor = c;
    st.run = Run::none;
}

}  // namespace

LRESULT CALLBACK editProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NCCREATE: {
        EditState* st = stateOf(h);
        if (!st) return FALSE;
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName) && cs->lpszName[0] != 0xFFFF) st->text = cs->lpszName;
        break;
    }
    case WM_SETTEXT: {
        EditState* st = stateOf(h);
        if (!st) return FALSE;
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        st->text = text ? text : u"";
        st->anchor = st->caret = 0;
        st->canUndo = false;
        st->run = Run::none;
        st->modified = false;
        (void)DefWindowProcW(h, msg, wParam, lParam);  // the stored text follows; it cannot fail here
        changed(h);
        return TRUE;
    }
    case WM_GETTEXT: {
        EditState* st = stateOf(h);
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!st || !out || wParam == 0) return 0;
        const size_t n = std::min(st->text.size(), size_t(wParam - 1));
        st->text.copy(out, n);
        out[n] = 0;
        return LRESULT(n);
    }
    case WM_GETTEXTLENGTH: {
        EditState* st = stateOf(h);
        return st ? LRESULT(st->text.size()) : 0;
    }
    case WM_CHAR:
        if (EditState* st = stateOf(h)) {
            if (wParam == 0x1A) return SendMessageW(h, EM_UNDO, 0, 0);  // Ctrl+Z
            typeChar(h, *st, WCHAR(wParam));
        }
        return 0;
    case WM_KEYDOWN:
        if (EditState* st = stateOf(h)) {
            if (wParam == VK_DELETE) {
                if (styleOf(h) & ES_READONLY) return 0;
                if (st->selStart() == st->selEnd()) {
                    if (st->caret >= st->text.size()) return 0;
                    st->caret = st->caret + ((st->text[st->caret] == u'\r' && st->caret + 1 < st->text.size()) ? 2 : 1);
                }
                snapshot(*st, Run::deleting);
                (void)replaceSelection(h, *st, u"", false);  // deleting always fits
                changed(h);
                return 0;
            }
            moveCaret(h, *st, wParam);
        }
        return 0;
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (multiline(h)) {
            // A multiline edit takes every key but Tab, Esc and, without ES_WANTRETURN, Enter:
            // those stay the dialog's.
            const auto* m = reinterpret_cast<const MSG*>(lParam);
            const bool dialogKey = m && m->message == WM_KEYDOWN &&
                                   (m->wParam == VK_TAB || m->wParam == VK_ESCAPE ||
                                    (m->wParam == VK_RETURN && !(styleOf(h) & ES_WANTRETURN)));
            if (!dialogKey) code |= DLGC_WANTALLKEYS;
        }
        return code;
    }
    case EM_GETSEL: {
        EditState* st = stateOf(h);
        if (!st) return 0;
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = DWORD(st->selStart());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = DWORD(st->selEnd());
        if (st->selEnd() > 0xFFFF) return -1;
        return MAKELRESULT(st->selStart(), st->selEnd());
    }
    case EM_SETSEL: {
        EditState* st = stateOf(h);
        if (!st) return 0;
        const INT_PTR from = INT_PTR(wParam), to = INT_PTR(lParam);
        const size_t n = st->text.size();
        if (from == -1) {
            st->anchor = st->caret;  // no selection; the caret stays
        } else {
            st->anchor = from < 0 ? n : std::min(size_t(from), n);
            st->caret = to < 0 ? n : std::min(size_t(to), n);
        }
        st->run = Run::none;
        return TRUE;
    }
    case EM_REPLACESEL: {
        EditState* st = stateOf(h);
        const auto* text = reinterpret_cast<LPCWSTR>(lParam);
        if (!st) return 0;
        if (wParam) snapshot(*st, Run::none);
        st->run = Run::none;
        if (replaceSelection(h, *st, text ? text : u"", true)) changed(h);
        return 0;
    }
    case WM_CLEAR:
        if (EditState* st = stateOf(h); st && st->selStart() != st->selEnd() && !(styleOf(h) & ES_READONLY)) {
            snapshot(*st, Run::none);
            (void)replaceSelection(h, *st, u"", false);  // deleting always fits
            changed(h);
        }
        return 0;
    case EM_UNDO:
    case WM_UNDO: {
        EditState* st = stateOf(h);
        if (!st || !st->canUndo) return FALSE;
        std::swap(st->text, st->undoText);
        std::swap(st->anchor, st->undoAnchor);
        std::swap(st->caret, st->undoCaret);
        st->run = Run::none;
        st->modified = true;
        (void)setStoredText(h, st->text.c_str());  // the window is alive: it is being told
        changed(h);
        return TRUE;
    }
    case EM_CANUNDO: {
        EditState* st = stateOf(h);
        return st && st->canUndo ? TRUE : FALSE;
    }
    case EM_EMPTYUNDOBUFFER:
        if (EditState* st = stateOf(h)) st->canUndo = false, st->run = Run::none;
        return 0;
    case EM_GETMODIFY: {
        EditState* st = stateOf(h);
        return st && st->modified ? TRUE : FALSE;
    }
    case EM_SETMODIFY:
        if (EditState* st = stateOf(h)) st->modified = wParam != 0;
        return 0;
    case EM_LIMITTEXT:
        if (EditState* st = stateOf(h))
            st->limit = wParam ? size_t(DWORD(wParam)) : (multiline(h) ? kMultiLineMax : kSingleLineMax);
        return 0;
    case EM_SETWORDBREAKPROC:
        if (EditState* st = stateOf(h)) st->wordBreak = reinterpret_cast<EDITWORDBREAKPROCW>(lParam);
        return 0;
    case EM_GETWORDBREAKPROC: {
        EditState* st = stateOf(h);
        return st ? reinterpret_cast<LRESULT>(st->wordBreak) : 0;
    }
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (EditState* st = stateOf(h); st && multiline(h)) {
            // A null rectangle gives the client area back, as on Windows.
            st->formatSet = lParam != 0;
            if (lParam) st->format = *reinterpret_cast<const RECT*>(lParam);
        }
        return 0;
    case EM_GETRECT: {
        EditState* st = stateOf(h);
        if (!st || !lParam) return 0;
        RECT* out = reinterpret_cast<RECT*>(lParam);
        if (st->formatSet) *out = st->format;
        else (void)GetClientRect(h, out);
        return 0;
    }
    case EM_GETLIMITTEXT: {
        EditState* st = stateOf(h);
        return st ? LRESULT(st->limit) : 0;
    }
    case EM_SETPASSWORDCHAR: {
        EditState* st = stateOf(h);
        if (!st || multiline(h)) return 0;
        st->password = WCHAR(wParam);
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        (void)SetWindowLongW(h, GWL_STYLE, wParam ? style | LONG(ES_PASSWORD) : style & ~LONG(ES_PASSWORD));  // old known
        return 0;
    }
    case EM_GETPASSWORDCHAR: {
        EditState* st = stateOf(h);
        return st && (styleOf(h) & ES_PASSWORD) ? st->password : 0;
    }
    case EM_SETREADONLY: {
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        (void)SetWindowLongW(h, GWL_STYLE, wParam ? style | LONG(ES_READONLY) : style & ~LONG(ES_READONLY));  // old known
        return TRUE;
    }
    case EM_GETLINECOUNT: {
        EditState* st = stateOf(h);
        return st && multiline(h) ? LRESULT(lineOf(st->text, st->text.size()) + 1) : 1;
    }
    case EM_LINEINDEX: {
        EditState* st = stateOf(h);
        if (!st) return -1;
        const size_t line = INT_PTR(wParam) < 0 ? lineOf(st->text, st->caret) : size_t(wParam);
        const size_t at = indexOfLine(st->text, line);
        return at == std::u16string::npos ? -1 : LRESULT(at);
    }
    case EM_LINEFROMCHAR: {
        EditState* st = stateOf(h);
        if (!st) return 0;
        return LRESULT(lineOf(st->text, INT_PTR(wParam) < 0 ? st->caret : size_t(wParam)));
    }
    case EM_LINELENGTH: {
        EditState* st = stateOf(h);
        if (!st) return 0;
        const size_t at = INT_PTR(wParam) < 0 ? st->caret : std::min(size_t(wParam), st->text.size());
        return LRESULT(lineEnd(st->text, at) - lineStart(st->text, at));
    }
    case EM_GETLINE: {
        EditState* st = stateOf(h);
        auto* out = reinterpret_cast<LPWSTR>(lParam);
        if (!st || !out) return 0;
        const size_t at = indexOfLine(st->text, multiline(h) ? size_t(wParam) : 0);
        if (at == std::u16string::npos) return 0;
        const size_t n = std::min(lineEnd(st->text, at) - at, size_t(*reinterpret_cast<const WORD*>(out)));
        st->text.copy(out, n, at);  // no terminator, as on Windows
        return LRESULT(n);
    }
    case EM_GETFIRSTVISIBLELINE: return 0;
    case EM_SCROLLCARET: return TRUE;
    case WM_LBUTTONDOWN:
        (void)SetFocus(h);  // the window that had it is no matter
        return 0;
    case WM_SETFOCUS: notifyParent(h, EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: notifyParent(h, EN_KILLFOCUS); return 0;
    case WM_SETFONT:
        if (EditState* st = stateOf(h)) st->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT: {
        EditState* st = stateOf(h);
        return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    }
    case WM_PRINTCLIENT:
    case WM_PAINT:
        if (PaintTarget target(h, msg, wParam); HDC dc = target.dc()){
            if (EditState* st = stateOf(h)) {
                std::u16string shown = st->text;
                if (styleOf(h) & ES_PASSWORD) shown.assign(shown.size(), st->password);
                paintEdit(h, dc, shown, st->font);
            }
        }
        return 0;
    default: break;
    }
    return DefWindowProcW(h, msg, wParam, lParam);
}

}  // namespace plat::ui::detail
