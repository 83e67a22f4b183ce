// Message boxes: each is a modal dialog of its text and the type's buttons. Without a display
// the box is answered from the list the host program or test set (the answer's button is
// pressed; an answer the box has no button for ends it with that answer), or, when none is
// left, driven by the scripted modal steps; with neither it cannot be shown and answers the
// fallback (0: not shown, and then no dialog is made). Every box is recorded.
#include <windows.h>
#include <winuser.h>

#include <deque>
#include <mutex>

#include "dialog_manager.h"
#include "plat_ui.h"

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

// The box as a template: text above a row of buttons, in dialog units of the shell font.
plat::ui::detail::DialogShape boxShape(LPCWSTR text, LPCWSTR caption, UINT type) {
    using plat::ui::detail::DialogItemShape;
    plat::ui::detail::DialogShape shape;
    shape.extended = true;
    shape.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
    shape.title = caption;
    shape.points = 8;
    shape.face = u"MS Shell Dlg";
    const std::vector<Button> buttons = buttonsOf(type);
    const short width = short(std::max<size_t>(180, 60 * buttons.size() + 10));
    shape.cx = width;
    shape.cy = 62;
    DialogItemShape label;
    label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    label.x = 7;
    label.y = 7;
    label.cx = short(width - 14);
    label.cy = 24;
    label.id = kTextId;
    label.cls.isOrdinal = true;
    label.cls.ordinal = 0x0082;
    label.title.text = text;
    shape.items.push_back(label);
    const size_t defaultIndex = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
    short x = short(width - 7 - 60 * short(buttons.size()) + 10);
    for (size_t i = 0; i < buttons.size(); ++i, x = short(x + 60)) {
        DialogItemShape b;
        b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
                  (i == 0 ? WS_GROUP : 0);
        b.x = x;
        b.y = 38;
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
    if (!answer && plat::ui::pendingModalSteps() == 0) return fallback;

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
    return int(plat::ui::detail::runModalLoop(dlg, owner, std::move(press)));
}

extern "C" HWND WINAPI GetActiveWindow() { return nullptr; }
