// Message boxes: each is a modal dialog of its text and the type's buttons. Without a display
// the box is answered from the list the host program or test set (the answer's button is
// pressed; an answer the box has no button for ends it with that answer), or, when none is
// left, driven by the scripted modal steps; with neither it cannot be shown and answers the
// fallback (0: not shown, and then no dialog is made). Every box is recorded, and one that cannot
// be shown is written to the process's standard error, where a person reads what the program
// would have told them.
#include <windows.h>
#include <winuser.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "dialog_manager.h"
#include "driver_hook.h"
#include "plat_ui.h"
#include "ui_state.h"
#include "win/plat.h"

namespace {

struct BoxState {
    std::mutex lock;
    std::deque<int> answers;
    int fallback = 0;
    std::vector<plat::ui::MessageBoxCall> calls;
};

BoxState& boxes() {
    static BoxState s;
    return s;
}

struct Button {
    int id;
    const char16_t* caption;
};

std::vector<Button> buttonsOf(UINT type) {
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
    }
}

// One line on standard error: the program's name, the caption and the text, its line ends as
// spaces.
void writeUnseenBox(const std::u16string& caption, const std::u16string& text) {
    WCHAR module[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::u16string program(module, n);
    program = program.substr(program.find_last_of(u"\\/") + 1);
    std::u16string flat = text;
    for (char16_t& c : flat)
        if (c == u'\r' || c == u'\n') c = u' ';
    const std::string line = plat::toUtf8(program) + ": message box \"" + plat::toUtf8(caption) + "\": " +
                             plat::toUtf8(flat) + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

// The id of the box's static text, as Windows gives it.
constexpr DWORD kTextId = 0xFFFF;

INT_PTR CALLBACK boxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        // The default button starts with the focus, so Enter presses it.
        for (HWND c : plat::ui::detail::childrenOf(dlg))
            if ((GetWindowLongW(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && GetDlgCtrlID(c) != int(kTextId)) {
                (void)SetFocus(c);  // the window that had it is no matter
                return FALSE;
            }
        return TRUE;
    case WM_COMMAND: {
        const int id = LOWORD(wParam);
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (id == IDCANCEL && !GetDlgItem(dlg, IDCANCEL)) {
            // Esc closes a box without Cancel only when its one button is OK.
            if (GetDlgItem(dlg, IDOK) && !GetDlgItem(dlg, IDNO) && !GetDlgItem(dlg, IDRETRY))
                (void)EndDialog(dlg, IDOK);  // the box is alive: it ends
            return TRUE;
        }
        if (GetDlgItem(dlg, id)) (void)EndDialog(dlg, id);  // the box is alive: it ends
        return TRUE;
    }
    default: return FALSE;
    }
}

// The text broken into lines no wider than `widest` pixels in the font: at spaces where it can,
// inside a word too long for a line of its own, and at its own line ends.
std::vector<std::u16string> wrapText(HFONT font, const std::u16string& text, int widest) {
    using plat::ui::detail::textWidthOfFont;
    std::vector<std::u16string> lines;
    size_t start = 0;
    do {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string::npos) end = text.size();
        std::u16string paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r') paragraph.pop_back();
        std::u16string line;
        size_t at = 0;
        while (at <= paragraph.size()) {
            size_t space = paragraph.find(u' ', at);
            if (space == std::u16string::npos) space = paragraph.size();
            const std::u16string word = paragraph.substr(at, space - at);
            const std::u16string joined = line.empty() ? word : line + u' ' + word;
            if (textWidthOfFont(font, joined) <= widest) {
                line = joined;
            } else {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                // A word wider than a line goes on in pieces as wide as fit.
                std::u16string piece;
                for (char16_t c : word) {
                    if (!piece.empty() && textWidthOfFont(font, piece + c) > widest) {
                        lines.push_back(piece);
                        piece.clear();
                    }
                    piece += c;
                }
                line = piece;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    } while (start <= text.size());
    return lines;
}

// The box as a template: text above a row of buttons, in dialog units of the shell font, as
// wide as its text needs up to five eighths of the screen and as high as its lines.
plat::ui::detail::DialogShape boxShape(LPCWSTR text, LPCWSTR caption, UINT type) {
    using plat::ui::detail::DialogItemShape;
    plat::ui::detail::DialogShape shape;
    shape.extended = true;
    shape.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    shape.title = caption;
    shape.points = 8;
    shape.face = u"MS Shell Dlg";
    const std::vector<Button> buttons = buttonsOf(type);
    HFONT font = plat::ui::detail::createDialogFont(shape.face, shape.points, shape.weight, shape.italic, shape.charset);
    const plat::ui::detail::BaseUnits units = plat::ui::detail::baseUnitsOfFont(font);
    const int unitX = std::max(1, int(units.cx)), unitY = std::max(1, int(units.cy));
    const int widest = std::max(1, GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
    const std::vector<std::u16string> lines = wrapText(font, text, widest);
    int textWidth = 0;
    std::u16string wrapped;
    for (size_t i = 0; i < lines.size(); ++i) {
        textWidth = std::max(textWidth, plat::ui::detail::textWidthOfFont(font, lines[i]));
        wrapped += (i ? u"\n" : u"") + lines[i];
    }
    const int lineHeight = plat::ui::detail::lineHeightOfFont(font);
    plat::ui::detail::deleteDialogFont(font);
    // Pixels to dialog units, rounded up so that nothing is cut.
    const short textCx = short((textWidth * 4 + unitX - 1) / unitX + 2);
    const short textCy = short((lineHeight * int(lines.size()) * 8 + unitY - 1) / unitY);
    const short width = short(std::max<int>({180, 60 * int(buttons.size()) + 10, textCx + 14}));
    const short buttonsAt = short(std::max<int>(38, 7 + textCy + 7));
    shape.cx = width;
    shape.cy = short(buttonsAt + 24);
    DialogItemShape label;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    label.x = 7;
    label.y = 7;
    label.cx = short(width - 14);
    label.cy = std::max<short>(24, textCy);
    label.id = kTextId;
    label.cls.isOrdinal = true;
    label.cls.ordinal = 0x0082;
    label.title.text = wrapped;
    shape.items.push_back(label);
    const size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    short x = short(width - 7 - 60 * short(buttons.size()) + 10);
    for (size_t i = 0; i < buttons.size(); ++i, x = short(x + 60)) {
        DialogItemShape b;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (i == 0 ? WS_GROUP : 0);
        b.x = x;
        b.y = buttonsAt;
        b.cx = 50;
        b.cy = 14;
        b.id = DWORD(buttons[i].id);
        b.cls.isOrdinal = true;
        b.cls.ordinal = 0x0080;
        b.title.text = buttons[i].caption;
        shape.items.push_back(b);
    }
    return shape;
}

}  // namespace

namespace plat::ui {

void setMessageBoxAnswers(std::vector<int> answers, int fallback) {
    BoxState& s = boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.answers.assign(answers.begin(), answers.end());
    s.fallback = fallback;
}

std::vector<MessageBoxCall> messageBoxCalls() {
    BoxState& s = boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.calls;
}

void clearMessageBoxCalls() {
    BoxState& s = boxes();
    std::lock_guard<std::mutex> hold(s.lock);
    s.calls.clear();
}

}  // namespace plat::ui

namespace {

// The boxes open now, the innermost last, for the driver's answer step.
std::mutex& boxesLock() {
    static std::mutex l;
    return l;
}
std::vector<HWND>& openBoxes() {
    static auto* v = new std::vector<HWND>;
    return *v;
}
void boxOpened(HWND h) {
    std::lock_guard<std::mutex> hold(boxesLock());
    openBoxes().push_back(h);
}
void boxClosed(HWND h) {
    std::lock_guard<std::mutex> hold(boxesLock());
    std::erase(openBoxes(), h);
}

}  // namespace

extern "C" int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
    BoxState& s = boxes();
    const std::u16string text = lpText ? lpText : u"";
    const std::u16string caption = lpCaption ? lpCaption : u"Error";
    std::optional<int> answer;
    int fallback;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.calls.push_back({hWnd, text, caption, uType});
        if (!s.answers.empty()) {
            answer = s.answers.front();
            s.answers.pop_front();
        }
        fallback = s.fallback;
    }
    int driven = 0;
    if (!answer && plat::ui::detail::takeDriverAnswer(driven)) answer = driven;
    // Without an answer or a step to give one, nobody is there to read the box, unless a driver
    // drives the program: then the box waits for its steps.
    if (!answer && plat::ui::pendingModalSteps() == 0 && !plat::ui::detail::driverAttached()) {
        if (fallback == 0) writeUnseenBox(caption, text);
        return fallback;
    }

    HWND owner = hWnd && IsWindow(hWnd) ? GetAncestor(hWnd, GA_ROOT) : nullptr;
    HWND dlg = plat::ui::detail::createDialogFromShape(nullptr, boxShape(text.c_str(), caption.c_str(), uType), owner,
                                                      boxProc, 0, true);
    if (!dlg) return answer ? *answer : fallback;
    std::optional<plat::ui::ModalStep> press;
    if (answer) {
        const int id = *answer;
        press = [id](HWND box) {
            HWND button = GetDlgItem(box, id);
            if (button)
                (void)SendMessageW(button, BM_CLICK, 0, 0);  // answers nothing
            else
                (void)EndDialog(box, id);  // an answer without its button still ends the box
        };
    }
    boxOpened(dlg);
    const int result = int(plat::ui::detail::runModalLoop(dlg, owner, std::move(press)));
    boxClosed(dlg);
    return result;
}

HWND plat::ui::detail::openMessageBox() {
    std::lock_guard<std::mutex> hold(boxesLock());
    for (auto it = openBoxes().rbegin(); it != openBoxes().rend(); ++it)
        if (IsWindow(*it)) return *it;
    return nullptr;
}

