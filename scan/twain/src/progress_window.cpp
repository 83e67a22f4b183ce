// The progress window and its bar class, which paints the percentage white on the filled part
// and blue on the rest, so that the characters change colour where the bar ends.
#include "progress_window.h"

#include <wingdi.h>
#include <winuser.h>

#include <cstdio>

#include "wtext.h"
#include "dialog_helpers.h"
#include "display_helpers.h"
#include "localisation.h"
#include "source_session.h"
#include "twainsource_ids.h"

namespace twainsource {

namespace {

constexpr WCHAR kBarClass[] = WTEXT("ProgressCtl");
constexpr COLORREF kBarBlue = RGB(0, 0, 255);
constexpr COLORREF kBarWhite = RGB(255, 255, 255);
constexpr int kTextMargin = 2;
constexpr int kPercentScale = 100;
constexpr DWORD kFinishedShownMs = 100;
constexpr UINT_PTR kProgressTimer = 2;
// The system's wait cursor (IDC_WAIT) by its number, in the form the wide call takes.
constexpr WORD kWaitCursor = 32514;

void setText(HWND window, UINT id) {
    char text[256] = {};
    LoadLocalizedString(Session().instance, id, text, sizeof text);
    WCHAR wide[256] = {};
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, int(sizeof wide / sizeof wide[0])) > 0) SetWindowTextW(window, wide);
}

int percentOf(const ProgressState& p) { return p.total != 0 ? int(p.current * kPercentScale / p.total) : 0; }

// The text in one colour, clipped to [left, right) of the bar.
void drawTextPart(HDC dc, const RECT& client, LONG left, LONG right, COLORREF colour, const char* text) {
    if (left >= right) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, left, client.top, right, client.bottom);
    SetTextColor(dc, colour);
    RECT r = client;
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    RestoreDC(dc, saved);
}

void paintBar(HWND bar, const ProgressState& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    if (!dc) return;
    RECT client;
    GetClientRect(bar, &client);
    const int percent = percentOf(p);
    const LONG width = client.right - client.left;
    const LONG split = client.left + LONG(int64_t(width) * percent / kPercentScale);
    RECT filled{client.left, client.top, split, client.bottom}, rest{split, client.top, client.right, client.bottom};
    HBRUSH blue = CreateSolidBrush(kBarBlue);
    if (blue) {
        FillRect(dc, &filled, blue);
        DeleteObject(blue);
    }
    FillRect(dc, &rest, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    char text[64] = {};
    if (p.textId) LoadLocalizedString(Session().instance, p.textId, text, sizeof text);
    else std::snprintf(text, sizeof text, "%d%%", percent);
    RECT fit{client.left + kTextMargin, client.top + kTextMargin, client.right - kTextMargin, client.bottom - kTextMargin};
    // The fitted font starts from the dialog's own, which the bar's context does not carry.
    HGDIOBJ original = nullptr;
    if (HGDIOBJ dialogFont = reinterpret_cast<HGDIOBJ>(SendMessageW(GetParent(bar), WM_GETFONT, 0, 0)))
        original = SelectObject(dc, dialogFont);
    HFONT font = FitFont(dc, fit, text);
    if (font) SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    drawTextPart(dc, client, client.left, split, kBarWhite, text);
    drawTextPart(dc, client, split, client.right, kBarBlue, text);
    if (original) SelectObject(dc, original);
    if (font) DeleteObject(font);
    EndPaint(bar, &ps);
}

LRESULT CALLBACK BarProc(HWND bar, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE: {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(bar, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        return 0;
    }
    case WM_PAINT: {
        const auto* p = reinterpret_cast<const ProgressState*>(GetWindowLongPtrW(bar, GWLP_USERDATA));
        if (p) paintBar(bar, *p);
        return 0;
    }
    default: return DefWindowProcW(bar, msg, wParam, lParam);
    }
}

// The bar's class, registered with the dialog and gone with it, so that a module unloaded
// after a transfer leaves no class pointing into it.
void registerBar() { RegisterWhiteClass(kBarClass, BarProc); }

void createBar(HWND dialog, ProgressState& p) {
    registerBar();
    RECT r{};
    HWND place = GetDlgItem(dialog, IDC_PROGRESS_BAR_PLACE);
    if (!place || !GetWindowRect(place, &r)) return;
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    p.bar = CreateWindowExW(WS_EX_CLIENTEDGE | WS_EX_TOPMOST, kBarClass, WTEXT(""),
                            WS_CHILD | (Session().showProgress ? WS_VISIBLE : 0), r.left, r.top, r.right - r.left,
                            r.bottom - r.top, dialog, nullptr, Session().instance, &p);
}

void repaintBar(const ProgressState& p, bool erase) {
    if (!p.bar) return;
    InvalidateRect(p.bar, nullptr, erase ? TRUE : FALSE);
    UpdateWindow(p.bar);
}

INT_PTR CALLBACK ProgressDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    ProgressState& p = Progress();
    switch (msg) {
    case WM_INITDIALOG:
        p.textId = IDS_PROGRESS_WAITING;
        createBar(dialog, p);
        p.current = 0;
        p.total = lParam ? *reinterpret_cast<const double*>(lParam) : 0;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) != IDC_PROGRESS_CANCEL) return FALSE;
        CloseProgress(true);
        return TRUE;
    case WM_TIMER: KillTimer(dialog, kProgressTimer); return TRUE;
    case SCM_PROGRESS_STEP: {
        p.textId = 0;
        if (p.current == 0) repaintBar(p, true);
        p.current += double(lParam);
        if (p.current > p.total) p.current = p.total;
        repaintBar(p, false);
        return TRUE;
    }
    case SCM_PROGRESS_DONE:
        EnableWindow(GetDlgItem(dialog, IDC_PROGRESS_CANCEL), FALSE);
        p.textId = IDS_PROGRESS_FINISHED;
        repaintBar(p, true);
        return TRUE;
    case SCM_PROGRESS_SCALE: p.total *= double(lParam); return TRUE;
    case SCM_PROGRESS_PAINT: UpdateWindow(dialog); return TRUE;
    case WM_DESTROY:
        if (p.bar) DestroyWindow(p.bar);
        p.bar = nullptr;
        (void)UnregisterClassW(kBarClass, Session().instance);  // nothing else uses it
        return FALSE;
    default: return FALSE;
    }
}

int sendToWindow(UINT msg, int n) {
    HWND window = Session().progressDialog;
    if (!window) return 0;
    SendMessageW(window, msg, 0, LPARAM(n));
    return 1;
}

// One waiting message of `window` or its children through the dialog handling; false when none.
bool handleOne(HWND window) {
    MSG m;
    if (!window || !PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) return false;
    if (m.hwnd != window && !IsChild(window, m.hwnd)) return false;
    PeekMessageW(&m, m.hwnd, m.message, m.message, PM_REMOVE);
    if (!IsDialogMessageW(window, &m)) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    return true;
}

}  // namespace

ProgressState& Progress() {
    static ProgressState p;
    return p;
}

HWND OpenProgress(double total) {
    SourceSession& s = Session();
    if (s.progressDialog) return nullptr;
    ProgressState& p = Progress();
    p = ProgressState{};
    HWND owner = s.parentWindow;
    if (s.scanDialog) {
        p.cursor = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(kWaitCursor)));
        EnableWindow(s.scanDialog, FALSE);
        owner = s.scanDialog;
    }
    HWND window = CreateDialogParamW(s.instance, MAKEINTRESOURCEW(IDD_PROGRESS), owner, ProgressDialogProc,
                                     LPARAM(&total));
    if (!window) {
        if (s.scanDialog) {
            EnableWindow(s.scanDialog, TRUE);
            SetCursor(p.cursor);
        }
        return nullptr;
    }
    s.progressDialog = window;
    if (s.showProgress) {
        setText(GetDlgItem(window, IDC_PROGRESS_CANCEL), IDS_PROGRESS_CANCEL);
        setText(window, IDS_PROGRESS_TITLE);
        ShowWindow(window, SW_SHOWNA);
    }
    return window;
}

int StepProgress(int n) { return sendToWindow(SCM_PROGRESS_STEP, n); }

int ScaleProgress(int n) { return sendToWindow(SCM_PROGRESS_SCALE, n); }

int PumpProgress() {
    SourceSession& s = Session();
    if (!s.progressDialog) return 0;
    for (;;) {
        while (handleOne(s.scanDialog)) {
        }
        const bool handled = handleOne(s.progressDialog);
        if (!s.progressDialog) return 1;
        if (!handled) break;
    }
    PostMessageW(s.progressDialog, SCM_PROGRESS_PAINT, 0, 0);
    return 1;
}

void CloseProgress(bool cancelled) {
    SourceSession& s = Session();
    ProgressState& p = Progress();
    if (!s.progressDialog || p.closing) return;
    p.closing = true;
    HWND window = s.progressDialog;
    if (!cancelled) {
        SendMessageW(window, SCM_PROGRESS_DONE, 0, 0);
        Sleep(kFinishedShownMs);
    }
    s.progressDialog = nullptr;
    DestroyWindow(window);
    if (s.scanDialog) {
        EnableWindow(s.scanDialog, TRUE);
        SetForegroundWindow(s.scanDialog);
        SetCursor(p.cursor);
    }
    p.closing = false;
}

}  // namespace twainsource
