// The dialog picture check's manifest: from a live window, its picture, and for each visible
// control with text a picture without that text, the control's place, class and text, and the
// extent DrawTextW gives the text in the control's font (word-broken where the control's style
// breaks words). check_window_png.py reads it with PIL and shares nothing with the writer.
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstdio>
#include <string>
#include <vector>

#include <commctrl.h>

#include "bars.h"
#include "dialog_manager.h"
#include "nonclient.h"
#include "plat_ui.h"
#include "plat_ui_testing.h"
#include "ui_state.h"
#include "win/plat.h"
#include "win/plat_clock.h"
#include "win/plat_whole_file.h"

namespace plat::ui::testing {

namespace {

std::string jsonText(const std::u16string& text) {
    std::string out = "\"";
    for (char c : plat::toUtf8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", unsigned(static_cast<unsigned char>(c)));
            out += esc;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string rectText(const RECT& r) {
    return "[" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "]";
}

bool sameNoCase(const std::u16string& a, const char16_t* b) { return detail::compareNoCase(a, b) == 0; }

// How the control lays its text out: whether it breaks words, and where a line starts.
struct Layout {
    bool wordBreak = false;
    const char* align = "left";
    bool hasText = true;  // a control whose text is shown as text (not an image, not a field)
};

Layout layoutOf(HWND h, const std::u16string& cls) {
    const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
    Layout l;
    if (sameNoCase(cls, u"Static")) {
        const DWORD kind = style & SS_TYPEMASK;
        if (kind > SS_RIGHT && kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP) l.hasText = false;
        l.wordBreak = kind <= SS_RIGHT;
        l.align = kind == SS_CENTER ? "center" : kind == SS_RIGHT ? "right" : "left";
    } else if (sameNoCase(cls, u"Button")) {
        const DWORD kind = style & BS_TYPEMASK;
        l.wordBreak = (style & BS_MULTILINE) != 0;
        const bool pushed = kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
        l.align = pushed ? "center" : "left";
    } else {
        // Fields and lists show what the user gives them, not a caption of the template.
        l.hasText = false;
    }
    return l;
}

// The text's extent in the control's font, as DrawTextW measures it for the control's width.
SIZE extentOf(HWND h, const std::u16string& text, const Layout& l, const RECT& place) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return SIZE{0, 0};
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    RECT r{0, 0, place.right - place.left, 0};
    (void)DrawTextW(dc, text.c_str(), int(text.size()), &r,
                    DT_CALCRECT | (l.wordBreak ? DT_WORDBREAK : DT_SINGLELINE));  // the size is in r
    if (old) (void)SelectObject(dc, old);
    (void)DeleteDC(dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// What a control is to a person, for the picture check's labelled rule; "picture" for one that
// shows an image or its owner's drawing, which needs neither a text nor a label.
const char* kindOf(HWND h, const std::u16string& cls) {
    const DWORD style = DWORD(GetWindowLongW(h, GWL_STYLE));
    if (sameNoCase(cls, u"Button")) {
        switch (style & BS_TYPEMASK) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE: return "check box";
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return "radio button";
        case BS_GROUPBOX: return "group box";
        case BS_OWNERDRAW: return "picture";
        default: return (style & (BS_ICON | BS_BITMAP)) ? "picture" : "button";
        }
    }
    if (sameNoCase(cls, u"Static")) {
        const DWORD kind = style & SS_TYPEMASK;
        if (kind <= SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP) return "static";
        if (kind == SS_ICON || kind == SS_BITMAP || kind == SS_ENHMETAFILE || kind == SS_OWNERDRAW) return "picture";
        return "frame";
    }
    const struct {
        const char16_t* cls;
        const char* kind;
    } kinds[] = {{u"Edit", "edit"},
                 {u"ComboBox", "combo box"},
                 {u"ListBox", "list box"},
                 {WC_LISTVIEWW, "list view"},
                 {WC_TREEVIEWW, "tree"},
                 {TRACKBAR_CLASSW, "trackbar"},
                 {u"SysDateTimePick32", "date field"},
                 {WC_HEADERW, "header"},
                 {WC_TABCONTROLW, "tab"},
                 {UPDOWN_CLASSW, "up-down"},
                 {PROGRESS_CLASSW, "progress"},
                 {u"ScrollBar", "scroll bar"},
                 {TOOLBARCLASSNAMEW, "toolbar"},
                 {REBARCLASSNAMEW, "rebar"},
                 {STATUSCLASSNAMEW, "status bar"},
                 {u"#32770", "dialog"}};
    for (const auto& k : kinds)
        if (sameNoCase(cls, k.cls)) return k.kind;
    return "other";
}

bool holdsText(const std::u16string& name, const char16_t* part) {
    std::u16string a, b(part);
    for (char16_t c : name) a += (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    for (char16_t& c : b) c = (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    return a.find(b) != std::u16string::npos;
}

// A pane of a frame: a child of the frame's client (a window that is no dialog and no bar) or
// of a splitter (a class whose name holds "Splitter"), where a label has no place.
bool paneOf(HWND h) {
    HWND parent = GetParent(h);
    if (!parent || !(GetWindowLongW(h, GWL_STYLE) & WS_CHILD)) return false;
    const std::u16string cls = classOf(parent);
    if (holdsText(cls, u"Splitter")) return true;
    if (detail::isDialogWindow(parent)) return false;
    for (const char16_t* bar : {TOOLBARCLASSNAMEW, REBARCLASSNAMEW, STATUSCLASSNAMEW})
        if (sameNoCase(cls, bar)) return false;
    return true;
}

bool passwordEdit(HWND h, const std::u16string& cls) {
    return sameNoCase(cls, u"Edit") && (GetWindowLongW(h, GWL_STYLE) & ES_PASSWORD);
}

void visibleBelow(HWND root, std::vector<HWND>& out) {
    for (HWND c : detail::childrenOf(root)) {
        if (!(GetWindowLongW(c, GWL_STYLE) & WS_VISIBLE)) continue;
        out.push_back(c);
        visibleBelow(c, out);
    }
}

// A rectangle of a control's client in the picture.
RECT inPicture(HWND c, RECT r, POINT base) {
    POINT o{0, 0};
    (void)ClientToScreen(c, &o);  // a live child
    return RECT{r.left + o.x - base.x, r.top + o.y - base.y, r.right + o.x - base.x, r.bottom + o.y - base.y};
}

// The parts of a bar a person reads apart: a toolbar's buttons with their tooltips, a status
// bar's panes with their texts.
void parts(HWND c, const std::u16string& cls, POINT base, std::string& items) {
    auto add = [&](const std::string& item) { items += (items.empty() ? "" : ", ") + item; };
    if (sameNoCase(cls, TOOLBARCLASSNAMEW)) {
        for (const detail::ToolbarButtonView& b : detail::toolbarButtons(c)) {
            if (b.separator || b.hidden) continue;
            add("{\"id\": " + std::to_string(b.command) + ", \"class\": \"toolbar button\", \"text\": \"\", \"rect\": " +
                rectText(inPicture(c, b.rect, base)) + ", \"group\": false, \"kind\": \"toolbar button\", \"tooltip\": " +
                jsonText(toolbarButtonTip(c, b.command)) + ", \"part\": true}");
        }
    } else if (sameNoCase(cls, STATUSCLASSNAMEW)) {
        int n = 0;
        for (const detail::StatusPaneView& p : detail::statusPanes(c))
            add("{\"id\": " + std::to_string(n++) + ", \"class\": \"status pane\", \"text\": " + jsonText(p.text) +
                ", \"rect\": " + rectText(inPicture(c, p.rect, base)) + ", \"group\": false, \"kind\": \"status pane\", \"part\": true}");
    }
}

// The text a tooltip control of the window gives the control as a tool of its parent (a tool
// named by its window, TTF_IDISHWND): what a person reads resting the pointer on it. Empty when
// no tooltip of the window's has it.
std::u16string toolTipOf(HWND window, HWND c) {
    HWND parent = GetParent(c);
    if (!parent) return {};
    std::vector<HWND> tips;
    for (HWND h : detail::localTopLevels())
        if (sameNoCase(classOf(h), TOOLTIPS_CLASSW) && GetWindow(h, GW_OWNER) == window) tips.push_back(h);
    for (HWND h : detail::childrenOf(window))
        if (sameNoCase(classOf(h), TOOLTIPS_CLASSW)) tips.push_back(h);
    for (HWND tip : tips) {
        WCHAR text[1024] = {};
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = parent;
        ti.uId = reinterpret_cast<UINT_PTR>(c);
        ti.lpszText = text;
        (void)SendMessageW(tip, TTM_GETTEXTW, WPARAM(1024), reinterpret_cast<LPARAM>(&ti));  // the text is in `text`
        if (text[0]) return text;
    }
    return {};
}

// A list's or combo box's entries, which a person reads by opening or scrolling it: an "items"
// member, empty for any other control and for owner-drawn entries that keep no text.
std::string choicesOf(HWND c, const std::u16string& cls) {
    const DWORD style = DWORD(GetWindowLongW(c, GWL_STYLE));
    const bool combo = sameNoCase(cls, u"ComboBox"), list = sameNoCase(cls, u"ListBox");
    if (!combo && !list) return {};
    const bool ownerDrawn = combo ? (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) && !(style & CBS_HASSTRINGS)
                                  : (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) && !(style & LBS_HASSTRINGS);
    if (ownerDrawn) return {};
    const LRESULT count = SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    std::string items;
    for (LRESULT k = 0; k < count; ++k) {
        const LRESULT length = SendMessageW(c, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, WPARAM(k), 0);
        if (length < 0) continue;
        std::u16string entry(size_t(length) + 1, u'\0');
        const LRESULT got = SendMessageW(c, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(k), LPARAM(entry.data()));
        entry.resize(got > 0 ? size_t(got) : 0);
        items += (items.empty() ? "" : ", ") + jsonText(entry);
    }
    return ", \"items\": [" + items + "]";
}

}  // namespace

bool writePictureManifest(HWND window, const std::string& image, const std::string& manifest) {
    RECT place{};
    if (!IsWindow(window) || !GetWindowRect(window, &place)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    const bool topLevel = !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    POINT origin{0, 0};
    (void)ClientToScreen(window, &origin);  // alive: checked above
    RECT client{};
    (void)GetClientRect(window, &client);
    // A child is pictured by its client, a top-level window whole (renderWindow).
    const POINT base = topLevel ? POINT{place.left, place.top} : origin;
    // The pictures are one moment of the windows: no multimedia timer draws between them.
    const plat::MultimediaTimersHeld still;
    if (!renderWindowPng(window, image)) return false;
    std::vector<HWND> controls;
    visibleBelow(window, controls);
    std::string items;
    int n = 0;
    for (HWND c : controls) {
        const std::u16string cls = classOf(c);
        // A password's text is never written down: the count of its characters stands for it.
        const bool secret = passwordEdit(c, cls);
        const std::u16string text = secret ? std::u16string() : detail::withoutMarks(textOf(c));
        RECT at{};
        (void)GetWindowRect(c, &at);  // a live child
        at = RECT{at.left - base.x, at.top - base.y, at.right - base.x, at.bottom - base.y};
        const Layout l = layoutOf(c, cls);
        const DWORD style = DWORD(GetWindowLongW(c, GWL_STYLE));
        const bool group = sameNoCase(cls, u"Button") && (style & BS_TYPEMASK) == BS_GROUPBOX;
        std::string item = "{\"id\": " + std::to_string(GetDlgCtrlID(c)) + ", \"class\": " + jsonText(cls) +
                           ", \"text\": " + jsonText(text) + ", \"rect\": " + rectText(at) +
                           ", \"group\": " + (group ? "true" : "false") + ", \"kind\": \"" + kindOf(c, cls) +
                           "\", \"pane\": " + (paneOf(c) ? "true" : "false");
        if (secret) item += ", \"password\": true, \"chars\": " + std::to_string(textOf(c).size());
        item += choicesOf(c, cls);
        if (const std::u16string tip = toolTipOf(window, c); !tip.empty()) item += ", \"tooltip\": " + jsonText(tip);
        if (l.hasText && !text.empty()) {
            const std::u16string kept = textOf(c);
            const std::string without = image + ".without_" + std::to_string(n++) + ".png";
            if (!SetWindowTextW(c, u"")) return false;
            const bool drawn = renderWindowPng(window, without);
            (void)SetWindowTextW(c, kept.c_str());  // put back as it was
            if (!drawn) return false;
            const SIZE extent = extentOf(c, text, l, at);
            item += ", \"without\": " + jsonText(plat::fromUtf8(without)) + ", \"extent\": [" +
                    std::to_string(extent.cx) + ", " + std::to_string(extent.cy) + "], \"wordbreak\": " +
                    (l.wordBreak ? "true" : "false") + ", \"align\": \"" + l.align + "\"";
        }
        items += (items.empty() ? "" : ", ") + item + "}";
        parts(c, cls, base, items);
    }
    // The menu bar's items, in the window's own coordinates, which a whole window's picture has.
    if (topLevel)
        for (const detail::MenuBarItem& m : detail::menuBarItems(window))
            items += (items.empty() ? "" : ", ") + std::string("{\"id\": ") + std::to_string(m.id) +
                     ", \"class\": \"menu bar\", \"text\": " + jsonText(detail::withoutMarks(m.text)) +
                     ", \"rect\": " + rectText(m.rect) + ", \"group\": false, \"kind\": \"menu item\", \"part\": true}";
    std::string title;
    const bool captioned = (DWORD(GetWindowLongW(window, GWL_STYLE)) & WS_CAPTION) == WS_CAPTION;
    if (topLevel && captioned) title = ", \"title\": " + jsonText(textOf(window));
    const std::string json =
        "{\"image\": " + jsonText(plat::fromUtf8(image)) + ", \"size\": [" +
        std::to_string(topLevel ? place.right - place.left : client.right) + ", " +
        std::to_string(topLevel ? place.bottom - place.top : client.bottom) + "], \"client\": " +
        rectText(RECT{origin.x - base.x, origin.y - base.y, origin.x - base.x + client.right,
                      origin.y - base.y + client.bottom}) +
        ", \"face\": [" + std::to_string(GetRValue(GetSysColor(COLOR_3DFACE))) + ", " +
        std::to_string(GetGValue(GetSysColor(COLOR_3DFACE))) + ", " + std::to_string(GetBValue(GetSysColor(COLOR_3DFACE))) +
        "], \"caption\": [" + std::to_string(GetRValue(GetSysColor(COLOR_ACTIVECAPTION))) + ", " +
        std::to_string(GetGValue(GetSysColor(COLOR_ACTIVECAPTION))) + ", " +
        std::to_string(GetBValue(GetSysColor(COLOR_ACTIVECAPTION))) + "]" + title + ", \"controls\": [" + items + "]}\n";
    // Whole or not at all, and the user's alone, as the picture beside it.
    if (!plat::writeOwnerFileWhole(manifest, json)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    return true;
}

}  // namespace plat::ui::testing
