// The dialog manager: dialogs from templates (classic or extended) with their controls, the
// dialog class's defaults, modal loops, keyboard navigation and the dialog-item calls. Sizes in
// a template are dialog units of its font (x in quarters of the average character width, y in
// eighths of the cell height), turned into pixels once when the dialog is made. A dialog has no
// frame here, so its client area is the template's size in pixels.
#include <windows.h>
#include <winuser.h>

#include <climits>
#include <cstring>
#include <deque>
#include <mutex>

#include "dialog_manager.h"
#include "driver_hook.h"
#include "plat_dialog.h"
#include "win/resource.h"

namespace plat::ui {

namespace {

std::mutex& stepsLock() {
    static std::mutex l;
    return l;
}
std::deque<ModalStep>& steps() {
    static auto* s = new std::deque<ModalStep>;
    return *s;
}

std::optional<ModalStep> takeStep() {
    std::lock_guard<std::mutex> hold(stepsLock());
    if (steps().empty()) return std::nullopt;
    ModalStep s = std::move(steps().front());
    steps().pop_front();
    return s;
}

}  // namespace

void addModalSteps(std::vector<ModalStep> more) {
    std::lock_guard<std::mutex> hold(stepsLock());
    for (auto& s : more) steps().push_back(std::move(s));
}

size_t pendingModalSteps() {
    std::lock_guard<std::mutex> hold(stepsLock());
    return steps().size();
}

void clearModalSteps() {
    std::deque<ModalStep> gone;
    std::lock_guard<std::mutex> hold(stepsLock());
    gone.swap(steps());
}

}  // namespace plat::ui

namespace plat::ui::detail {

namespace {

// Reads a template front to back; every read fails once past the end.
class Reader {
public:
    Reader(const BYTE* data, size_t size) : base_(data), size_(size) {}
    bool ok() const { return ok_; }
    size_t offset() const { return pos_; }
    template <class T>
    T read() {
        T v{};
        if (!ok_ || size_ - pos_ < sizeof(T) || pos_ > size_) {
            ok_ = false;
            return v;
        }
        std::memcpy(&v, base_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return v;
    }
    void bytes(size_t n, std::vector<BYTE>& out) {
        if (!ok_ || size_ - pos_ < n) {
            ok_ = false;
            return;
        }
        out.insert(out.end(), base_ + pos_, base_ + pos_ + n);
        pos_ += n;
    }
    std::u16string text() {
        std::u16string out;
        for (;;) {
            const WORD c = read<WORD>();
            if (!ok_ || c == 0) return out;
            out.push_back(char16_t(c));
        }
    }
    NameOrOrdinal name() {
        NameOrOrdinal n;
        const WORD first = read<WORD>();
        if (!ok_ || first == 0) return n;
        if (first == 0xFFFF) {
            n.isOrdinal = true;
            n.ordinal = read<WORD>();
            return n;
        }
        n.text.push_back(char16_t(first));
        n.text += text();
        return n;
    }
    // Items start on a 4-byte boundary from the template's start.
    void alignItem() {
        const size_t aligned = (pos_ + 3) & ~size_t(3);
        if (aligned > size_) {
            ok_ = false;
            return;
        }
        pos_ = aligned;
    }

private:
    const BYTE* base_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

bool readDialogTemplate(const BYTE* data, size_t size, DialogShape& out) {
    if (!data) return false;
    Reader r(data, size);
    out = DialogShape{};
    WORD count = 0;
    const WORD version = r.read<WORD>();
    const WORD signature = r.read<WORD>();
    if (version == 1 && signature == 0xFFFF) {
        out.extended = true;
        out.helpId = r.read<DWORD>();
        out.exStyle = r.read<DWORD>();
        out.style = r.read<DWORD>();
    } else {
        // A classic template begins with its style, the two words just read.
        out.style = DWORD(version) | (DWORD(signature) << 16);
        out.exStyle = r.read<DWORD>();
    }
    count = r.read<WORD>();
    out.x = r.read<SHORT>();
    out.y = r.read<SHORT>();
    out.cx = r.read<SHORT>();
    out.cy = r.read<SHORT>();
    out.menu = r.name();
    out.cls = r.name();
    out.title = r.text();
    if (out.style & DS_SETFONT) {
        out.points = r.read<WORD>();
        if (out.extended) {
            out.weight = r.read<WORD>();
            out.italic = r.read<BYTE>() != 0;
            out.charset = r.read<BYTE>();
        }
        out.face = r.text();
    }
    for (WORD i = 0; i < count && r.ok(); ++i) {
        r.alignItem();
        DialogItemShape item;
        if (out.extended) {
            item.helpId = r.read<DWORD>();
            item.exStyle = r.read<DWORD>();
            item.style = r.read<DWORD>();
        } else {
            item.style = r.read<DWORD>();
            item.exStyle = r.read<DWORD>();
        }
        item.x = r.read<SHORT>();
        item.y = r.read<SHORT>();
        item.cx = r.read<SHORT>();
        item.cy = r.read<SHORT>();
        item.id = out.extended ? r.read<DWORD>() : r.read<WORD>();
        item.cls = r.name();
        item.title = r.name();
        const WORD extra = r.read<WORD>();
        if (extra) {
            // WM_CREATE gets the data with its size word in front.
            item.creationData.resize(sizeof(WORD));
            std::memcpy(item.creationData.data(), &extra, sizeof(WORD));
            // A classic template counts the size word in; an extended one does not.
            const size_t rest = out.extended ? extra : (extra >= sizeof(WORD) ? extra - sizeof(WORD) : 0);
            r.bytes(rest, item.creationData);
        }
        out.items.push_back(std::move(item));
    }
    return r.ok();
}

DialogState::~DialogState() {
    if (ownsFont) deleteDialogFont(font);
}

bool isDialogWindow(HWND h) {
    if (WindowState* any = windowState(h)) return dynamic_cast<DialogState*>(any) != nullptr;
    WCHAR cls[16] = {};
    return GetClassNameW(h, cls, 16) && std::u16string(cls) == u"#32770";
}

DialogState* dialogStateOf(HWND dlg) {
    WindowState* any = windowState(dlg);
    if (any) return dynamic_cast<DialogState*>(any);  // a control's state is no dialog's
    if (!IsWindow(dlg)) return nullptr;
    auto fresh = std::make_unique<DialogState>();
    fresh->units = baseUnitsOfFont(nullptr);
    DialogState* raw = fresh.get();
    return setWindowState(dlg, std::move(fresh)) ? raw : nullptr;
}

namespace {

LPCWSTR systemClassOf(WORD ordinal) {
    switch (ordinal) {
    case kButtonOrdinal: return u"Button";
    case kEditOrdinal: return u"Edit";
    case kStaticOrdinal: return u"Static";
    case kListBoxOrdinal: return u"ListBox";
    case kScrollBarOrdinal: return u"ScrollBar";
    case kComboBoxOrdinal: return u"ComboBox";
    default: return nullptr;
    }
}

RECT toPixels(const BaseUnits& u, short x, short y, short cx, short cy) {
    const int left = MulDiv(x, u.cx, 4), top = MulDiv(y, u.cy, 8);
    return RECT{left, top, left + MulDiv(cx, u.cx, 4), top + MulDiv(cy, u.cy, 8)};
}

void report(const std::u16string& line) { OutputDebugStringW((line + u"\n").c_str()); }

}  // namespace

HWND createDialogFromShape(HINSTANCE instance, const DialogShape& shape, HWND parent, DLGPROC proc, LPARAM param,
                          bool modal) {
    HFONT font = nullptr;
    if (shape.style & DS_SETFONT) font = createDialogFont(shape.face, shape.points, shape.weight, shape.italic, shape.charset);
    const BaseUnits units = baseUnitsOfFont(font);
    RECT place = toPixels(units, shape.x, shape.y, shape.cx, shape.cy);
    LPCWSTR cls = WC_DIALOG;
    std::u16string clsText;
    if (shape.cls.isOrdinal) {
        cls = MAKEINTATOM(shape.cls.ordinal);
    } else if (!shape.cls.text.empty()) {
        clsText = shape.cls.text;
        cls = clsText.c_str();
    }
    if (shape.menu.isOrdinal || !shape.menu.text.empty())
        report(u"CreateDialogIndirectParamW: the template's menu is not loaded; the dialog has none");
    DWORD exStyle = shape.exStyle;
    // A template that is neither a popup nor a child makes an overlapped window, which Windows
    // always gives a caption.
    DWORD style = shape.style;
    if (!(style & (WS_POPUP | WS_CHILD))) style |= WS_CAPTION | WS_CLIPSIBLINGS;
    if (shape.style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    if (shape.style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (shape.style & DS_CONTEXTHELP) exStyle |= WS_EX_CONTEXTHELP;
    // The template gives the client; a top-level dialog's window grows around it by its frame
    // and caption.
    if (!(style & WS_CHILD)) (void)AdjustWindowRectEx(&place, style, FALSE, exStyle);  // cannot fail
    HWND dlg = CreateWindowExW(exStyle, cls, shape.title.c_str(), style & ~DWORD(WS_VISIBLE), place.left,
                               place.top, place.right - place.left, place.bottom - place.top, parent, nullptr,
                               instance, nullptr);
    if (!dlg) {
        deleteDialogFont(font);
        return nullptr;
    }
    DialogState* st = dialogStateOf(dlg);
    if (!st) {
        deleteDialogFont(font);
        return nullptr;
    }
    st->font = font;
    st->ownsFont = font != nullptr;
    st->units = units;
    st->modal = modal;
    (void)SetWindowLongPtrW(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));  // a new dialog's slot: no previous value
    if (font) (void)SendMessageW(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);  // a notice
    for (const DialogItemShape& item : shape.items) {
        if (!IsWindow(dlg)) return nullptr;
        std::u16string itemClass;
        LPCWSTR itemCls = nullptr;
        if (item.cls.isOrdinal) {
            itemCls = systemClassOf(item.cls.ordinal);
            if (!itemCls) itemCls = MAKEINTATOM(item.cls.ordinal);
        } else {
            itemClass = item.cls.text;
            itemCls = itemClass.c_str();
        }
        // An ordinal title (an icon's or bitmap's resource) reaches the control as Windows
        // passes it: 0xFFFF and the ordinal.
        const WCHAR ordinalTitle[3] = {0xFFFF, item.title.ordinal, 0};
        LPCWSTR title = item.title.isOrdinal ? ordinalTitle : item.title.text.c_str();
        const RECT r = toPixels(units, item.x, item.y, item.cx, item.cy);
        void* create = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
        HWND ctl = CreateWindowExW(item.exStyle | WS_EX_NOPARENTNOTIFY, itemCls, title, item.style | WS_CHILD,
                                   r.left, r.top, r.right - r.left, r.bottom - r.top, dlg,
                                   reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(item.id)), instance, create);
        if (!ctl) {
            if (shape.style & DS_NOFAILCREATE) continue;
            (void)DestroyWindow(dlg);  // the dialog is ours and whole; it goes with what it has
            return nullptr;
        }
        if (font) (void)SendMessageW(ctl, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);  // a notice
    }
    if (!IsWindow(dlg)) return nullptr;
    HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
    if (SendMessageW(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(first)) {
        (void)SendMessageW(dlg, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);  // focus; its answer means nothing
    }
    if (!IsWindow(dlg)) return nullptr;
    if ((shape.style & WS_VISIBLE) && !modal) (void)ShowWindow(dlg, SW_SHOWNORMAL);  // it was hidden: nothing to learn
    return dlg;
}

// How long a modal dialog on a worker thread waits, idle, for a message before it ends.
constexpr DWORD kWorkerDialogIdleMs = 30000;

INT_PTR runModalLoop(HWND dlg, HWND owner, std::optional<ModalStep> first, const ModalIdle* idle) {
    const bool disableOwner = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (disableOwner) (void)EnableWindow(owner, FALSE);  // was enabled: the answer says so
    DialogState* st = dialogStateOf(dlg);
    if (st && !st->ended && !idle) (void)ShowWindow(dlg, SW_SHOWNORMAL);  // was hidden
    bool shownOnIdle = false;
    bool quit = false;
    int quitCode = 0;
    while (IsWindow(dlg) && (st = dialogStateOf(dlg)) && !st->ended) {
        MSG m;
        if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (m.message == WM_QUIT) {
                // The loop ends and the quit goes on to the loop outside.
                quit = true;
                quitCode = int(m.wParam);
                break;
            }
            if (idle && idle->preTranslate && idle->preTranslate(m)) continue;
            if (!IsDialogMessageW(dlg, &m)) {
                (void)TranslateMessage(&m);  // whether it made a character is no matter here
                (void)DispatchMessageW(&m);  // the procedure's answer is for nobody
            }
            continue;
        }
        if (idle) {
            if (!shownOnIdle && idle->show && IsWindow(dlg)) (void)ShowWindow(dlg, SW_SHOWNORMAL);  // was hidden
            shownOnIdle = true;
            if (idle->notice && IsWindow(dlg)) idle->notice(dlg);
            // The notice may have posted, sent or ended: look again before anything else.
            if (!IsWindow(dlg) || !(st = dialogStateOf(dlg)) || st->ended) continue;
            MSG peek;
            if (PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) continue;
        }
        if (first) {
            ModalStep step = std::move(*first);
            first.reset();
            step(dlg);
            continue;
        }
        if (auto step = plat::ui::takeStep()) {
            (*step)(dlg);
            continue;
        }
        // The program driver's next step, when one drives the program.
        if (runDriverSteps()) continue;
        // Answering a message another thread sent may have ended the dialog: it is not idle then.
        if (!IsWindow(dlg) || !(st = dialogStateOf(dlg)) || st->ended) continue;
        // A dialog whose thread has a timer running is waiting for it (a busy window stepping its
        // bar while other work goes on): it is not idle, its loop waits as Windows' would.
        if (waitForThreadTimer()) continue;
        // On a thread of its own a dialog is shown while the thread that made it works, and that
        // thread ends it (a busy window): it waits for the message that will, within a bound.
        if (GetCurrentThreadId() != GetCurrentProcessId() && waitForThreadMessage(kWorkerDialogIdleMs)) continue;
        // A driver's steps may still come; it ends the dialog, or leaves and the loop ends as
        // without one.
        if (waitForDriverStep()) continue;
        report(u"DialogBoxIndirectParamW: the modal loop is idle and no step is scripted; the dialog ends with -1");
        (void)EndDialog(dlg, -1);  // the dialog is alive: it ends
    }
    INT_PTR result = 0;
    if ((st = dialogStateOf(dlg)) && st->ended) result = st->result;
    if (disableOwner && IsWindow(owner)) (void)EnableWindow(owner, TRUE);  // it was disabled by us
    if (IsWindow(dlg)) (void)DestroyWindow(dlg);  // the dialog's own thread: it goes
    if (quit) PostQuitMessage(quitCode);
    return result;
}

namespace {

bool isDialogChild(HWND dlg, HWND h) {
    for (HWND up = h; up; up = GetAncestor(up, GA_PARENT))
        if (up == dlg) return true;
    return false;
}

DWORD styleOf(HWND h) { return DWORD(GetWindowLongW(h, GWL_STYLE)); }

// The dialog's own controls in creation order (the tab order).
std::vector<HWND> controlsOf(HWND dlg) {
    return childrenOf(dlg);
}

bool canTakeFocus(HWND h) {
    const DWORD s = styleOf(h);
    return (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

UINT dlgCode(HWND h, const MSG* m) {
    return h ? UINT(SendMessageW(h, WM_GETDLGCODE, m ? m->wParam : 0, reinterpret_cast<LPARAM>(m))) : 0;
}

// Enter: the focused push button, else the default button, else IDOK.
void pressDefault(HWND dlg) {
    HWND focus = GetFocus();
    int id = 0;
    if (focus && isDialogChild(dlg, focus) && (dlgCode(focus, nullptr) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
        id = GetDlgCtrlID(focus);
    if (!id) {
        const LRESULT def = SendMessageW(dlg, DM_GETDEFID, 0, 0);
        id = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
    }
    HWND button = GetDlgItem(dlg, id);
    if (button && !IsWindowEnabled(button)) return;
    (void)SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));  // a notice
}

void pressCancel(HWND dlg) {
    HWND cancel = GetDlgItem(dlg, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) return;
    (void)SendMessageW(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));  // a notice
}

void setDefaultButton(HWND dlg, DialogState& st, WORD id) {
    auto restyle = [&](HWND b, bool makeDefault) {
        if (!b) return;
        const UINT code = dlgCode(b, nullptr);
        if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) return;
        (void)SendMessageW(b, BM_SETSTYLE, makeDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);  // no answer
    };
    // Whichever button looks like the default now (the template's, or the last one set) gives
    // the look up.
    for (HWND c : controlsOf(dlg))
        if (GetDlgCtrlID(c) != id && (dlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON)) restyle(c, false);
    st.defId = id;
    restyle(GetDlgItem(dlg, id), true);
}

}  // namespace

LRESULT dialogDefault(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_SETFONT: {
        if (DialogState* st = dialogStateOf(hDlg)) {
            if (st->ownsFont && st->font != reinterpret_cast<HFONT>(wParam)) {
                deleteDialogFont(st->font);
                st->ownsFont = false;
            }
            st->font = reinterpret_cast<HFONT>(wParam);
            st->units = baseUnitsOfFont(st->font);
        }
        return 0;
    }
    case WM_GETFONT: {
        DialogState* st = dialogStateOf(hDlg);
        return st ? reinterpret_cast<LRESULT>(st->font) : 0;
    }
    case DM_GETDEFID: {
        DialogState* st = dialogStateOf(hDlg);
        if (st && st->defId) return MAKELRESULT(st->defId, DC_HASDEFID);
        for (HWND c : controlsOf(hDlg))
            if (dlgCode(c, nullptr) & DLGC_DEFPUSHBUTTON) return MAKELRESULT(GetDlgCtrlID(c), DC_HASDEFID);
        return 0;
    }
    case DM_SETDEFID:
        if (DialogState* st = dialogStateOf(hDlg)) setDefaultButton(hDlg, *st, WORD(wParam));
        return TRUE;
    case WM_NEXTDLGCTL: {
        HWND target = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(hDlg, GetFocus(), wParam != 0);
        if (!target || !IsWindow(target)) return 0;
        (void)SetFocus(target);  // the window that had it is no matter here
        // An edit taking the focus from the keyboard gets its text selected, as on Windows.
        if (dlgCode(target, nullptr) & DLGC_HASSETSEL) (void)SendMessageW(target, EM_SETSEL, 0, -1);
        return 0;
    }
    case WM_SETFOCUS: {
        HWND first = GetNextDlgTabItem(hDlg, nullptr, FALSE);
        if (first) (void)SetFocus(first);  // the previous focus is the dialog itself
        return 0;
    }
    case WM_GETDLGCODE: return 0;
    case WM_ERASEBKGND: {
        // The dialog's face is what its procedure answers WM_CTLCOLORDLG with.
        HDC dc = reinterpret_cast<HDC>(wParam);
        RECT r{};
        if (!dc || !GetClientRect(hDlg, &r)) return 0;
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(hDlg, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hDlg)));
        return brush && FillRect(dc, &r, brush) ? 1 : 0;
    }
    default: return DefWindowProcW(hDlg, msg, wParam, lParam);
    }
}

void notifyParent(HWND control, WORD code) {
    HWND parent = GetParent(control);
    if (!parent || !(styleOf(control) & WS_CHILD)) return;
    (void)SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code),
                       reinterpret_cast<LPARAM>(control));  // a notice; its answer means nothing
}

}  // namespace plat::ui::detail

using namespace plat::ui::detail;

extern "C" HWND WINAPI CreateDialogIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW lpTemplate, HWND hWndParent,
                                                  DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    DialogShape shape;
    if (!readDialogTemplate(reinterpret_cast<const BYTE*>(lpTemplate), SIZE_MAX, shape)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return createDialogFromShape(hInstance, shape, hWndParent, lpDialogFunc, dwInitParam, false);
}

namespace {

bool loadTemplate(HINSTANCE instance, LPCWSTR name, DialogShape& shape) {
    HRSRC res = FindResourceW(instance, name, RT_DIALOG);
    if (!res) return false;  // FindResourceW said why
    HGLOBAL data = LoadResource(instance, res);
    const void* bytes = data ? LockResource(data) : nullptr;
    if (!bytes || !readDialogTemplate(static_cast<const BYTE*>(bytes), SizeofResource(instance, res), shape)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return false;
    }
    return true;
}

}  // namespace

extern "C" HWND WINAPI CreateDialogParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    DialogShape shape;
    if (!loadTemplate(hInstance, lpTemplateName, shape)) return nullptr;
    return createDialogFromShape(hInstance, shape, hWndParent, lpDialogFunc, dwInitParam, false);
}

INT_PTR plat::ui::runClassLibraryModalLoop(HWND dialog, HWND owner, bool showOnIdle,
                                           std::function<void(HWND)> idleNotice,
                                           std::function<bool(MSG&)> preTranslate) {
    DialogState* st = IsWindow(dialog) ? dialogStateOf(dialog) : nullptr;
    if (!st) return -1;
    st->modal = true;
    const ModalIdle idle{showOnIdle, std::move(idleNotice), std::move(preTranslate)};
    return runModalLoop(dialog, owner, std::nullopt, &idle);
}

namespace {

INT_PTR modal(HINSTANCE instance, const DialogShape& shape, HWND parent, DLGPROC proc, LPARAM param) {
    if (parent && !IsWindow(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // A modal dialog is owned by the top-level window of the one given.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND dlg = createDialogFromShape(instance, shape, owner, proc, param, true);
    if (!dlg) return -1;
    return runModalLoop(dlg, owner, std::nullopt);
}

}  // namespace

extern "C" INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE hInstance, LPCDLGTEMPLATEW hDialogTemplate,
                                                  HWND hWndParent, DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    DialogShape shape;
    if (!readDialogTemplate(reinterpret_cast<const BYTE*>(hDialogTemplate), SIZE_MAX, shape)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return modal(hInstance, shape, hWndParent, lpDialogFunc, dwInitParam);
}

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE hInstance, LPCWSTR lpTemplateName, HWND hWndParent,
                                          DLGPROC lpDialogFunc, LPARAM dwInitParam) {
    DialogShape shape;
    if (!loadTemplate(hInstance, lpTemplateName, shape)) return -1;
    return modal(hInstance, shape, hWndParent, lpDialogFunc, dwInitParam);
}

extern "C" BOOL WINAPI EndDialog(HWND hDlg, INT_PTR nResult) {
    DialogState* st = IsWindow(hDlg) ? dialogStateOf(hDlg) : nullptr;
    if (!st) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    st->ended = true;
    st->result = nResult;
    (void)ShowWindow(hDlg, SW_HIDE);  // whether it was visible is no matter
    return TRUE;
}

extern "C" BOOL WINAPI IsDialogMessageW(HWND hDlg, LPMSG lpMsg) {
    if (!lpMsg || !IsWindow(hDlg) || !isDialogChild(hDlg, lpMsg->hwnd)) return FALSE;
    HWND target = lpMsg->hwnd;
    if (lpMsg->message == WM_KEYDOWN || lpMsg->message == WM_CHAR) {
        const UINT code = dlgCode(target, lpMsg);
        const bool wantsAll = (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) != 0;
        const WPARAM key = lpMsg->wParam;
        if (lpMsg->message == WM_KEYDOWN && !wantsAll) {
            switch (key) {
            case VK_TAB:
                if (code & DLGC_WANTTAB) break;
                (void)SendMessageW(hDlg, WM_NEXTDLGCTL, GetKeyState(VK_SHIFT) < 0 ? 1 : 0, FALSE);  // focus moves
                return TRUE;
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                if (code & DLGC_WANTARROWS) break;
                HWND next = GetNextDlgGroupItem(hDlg, target, key == VK_LEFT || key == VK_UP);
                if (!next || next == target) return TRUE;
                (void)SetFocus(next);  // the window that had it is no matter
                // Moving onto an automatic radio button checks it, as a click would.
                if ((dlgCode(next, nullptr) & DLGC_RADIOBUTTON) && (styleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    (void)SendMessageW(next, BM_CLICK, 0, 0);  // no answer
                return TRUE;
            }
            case VK_RETURN: pressDefault(hDlg); return TRUE;
            case VK_ESCAPE: pressCancel(hDlg); return TRUE;
            default: break;
            }
        }
        // The characters of the keys taken above are the dialog's, not the control's.
        if (lpMsg->message == WM_CHAR && !wantsAll && !(code & DLGC_WANTCHARS) &&
            (key == u'\t' || key == u'\r' || key == 0x1B))
            return TRUE;
    }
    (void)TranslateMessage(lpMsg);  // whether it made a character is no matter
    (void)DispatchMessageW(lpMsg);  // the answer is the window's business
    return TRUE;
}

extern "C" BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? SetWindowTextW(item, lpString) : FALSE;
}

extern "C" UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
    if (lpString && cchMax > 0) lpString[0] = 0;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    return item ? UINT(GetWindowTextW(item, lpString, cchMax)) : 0;
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
    std::u16string text;
    const bool negative = bSigned && INT(uValue) < 0;
    unsigned long long v = negative ? 0ull - (unsigned long long)(long long)INT(uValue) : uValue;
    do {
        text.insert(text.begin(), char16_t(u'0' + v % 10));
        v /= 10;
    } while (v);
    if (negative) text.insert(text.begin(), u'-');
    return SetDlgItemTextW(hDlg, nIDDlgItem, text.c_str());
}

extern "C" UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
    if (lpTranslated) *lpTranslated = FALSE;
    HWND item = GetDlgItem(hDlg, nIDDlgItem);
    if (!item) return 0;
    const int length = GetWindowTextLengthW(item);
    std::u16string text(size_t(length) + 1, u'\0');
    text.resize(size_t(GetWindowTextW(item, text.data(), length + 1)));
    size_t i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (bSigned && i < text.size() && text[i] == u'-') {
        negative = true;
        ++i;
    }
    unsigned long long v = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits) {
        v = v * 10 + unsigned(text[i] - u'0');
        if (v > 0xFFFFFFFFull + 1) return 0;
    }
    while (i < text.size() && text[i] == u' ') ++i;
    if (!digits || i != text.size()) return 0;
    if (bSigned) {
        if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return 0;
    } else if (v > 0xFFFFFFFFull) {
        return 0;
    }
    if (lpTranslated) *lpTranslated = TRUE;
    return negative ? UINT(0u - unsigned(v)) : UINT(v);
}

extern "C" BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    if (!item) return FALSE;
    (void)SendMessageW(item, BM_SETCHECK, uCheck, 0);  // answers nothing
    return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
    HWND item = GetDlgItem(hDlg, nIDButton);
    return item ? UINT(SendMessageW(item, BM_GETCHECK, 0, 0)) : 0;
}

extern "C" BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    if (!IsWindow(hDlg)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    for (HWND c : controlsOf(hDlg)) {
        const int id = GetDlgCtrlID(c);
        if (id < nIDFirstButton || id > nIDLastButton) continue;
        (void)SendMessageW(c, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED, 0);  // answers nothing
    }
    return TRUE;
}

extern "C" BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect) {
    DialogState* st = lpRect && IsWindow(hDlg) ? stateAs<DialogState>(hDlg) : nullptr;
    if (!st) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    lpRect->left = MulDiv(lpRect->left, st->units.cx, 4);
    lpRect->right = MulDiv(lpRect->right, st->units.cx, 4);
    lpRect->top = MulDiv(lpRect->top, st->units.cy, 8);
    lpRect->bottom = MulDiv(lpRect->bottom, st->units.cy, 8);
    return TRUE;
}

extern "C" HWND WINAPI GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    const std::vector<HWND> all = controlsOf(hDlg);
    if (all.empty()) return nullptr;
    const size_t n = all.size();
    size_t at = n;
    for (size_t i = 0; i < n; ++i)
        if (all[i] == hCtl) at = i;
    for (size_t step = 1; step <= n; ++step) {
        size_t i;
        if (at == n)
            i = bPrevious ? n - step : step - 1;
        else
            i = bPrevious ? (at + n - step) % n : (at + step) % n;
        HWND c = all[i];
        if (canTakeFocus(c) && (styleOf(c) & WS_TABSTOP)) return c;
    }
    return hCtl;
}

extern "C" HWND WINAPI GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious) {
    const std::vector<HWND> all = controlsOf(hDlg);
    size_t at = all.size();
    for (size_t i = 0; i < all.size(); ++i)
        if (all[i] == hCtl) at = i;
    if (at == all.size()) return all.empty() ? nullptr : all.front();
    // The group: from the control back to its WS_GROUP head, on to the next head.
    size_t begin = at;
    while (begin > 0 && !(styleOf(all[begin]) & WS_GROUP)) --begin;
    size_t end = at + 1;
    while (end < all.size() && !(styleOf(all[end]) & WS_GROUP)) ++end;
    const size_t n = end - begin;
    for (size_t step = 1; step < n; ++step) {
        const size_t i = begin + (bPrevious ? (at - begin + n - step) % n : (at - begin + step) % n);
        if (canTakeFocus(all[i])) return all[i];
    }
    return hCtl;
}
