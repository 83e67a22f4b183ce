// The window layer's frame fixture: a program's main window as the suite's frame programs build
// theirs, with a menu bar, a rebar holding the toolbar (TOOLBAR 128, with a whole-button drop-down
// New button) and the search bar (a dialog bar), a status bar, a list pane, accelerators 128
// through its message loop and its system menu without Maximize. Each command it handles says so
// in status pane 0; a menu item the pointer rests on shows its fly-by text there (simple mode).
// Paste is never enabled, in the menu or on the toolbar.
//   ui_frame_fixture                   runs the frame until it is closed (exit code 0)
//   ui_frame_fixture --identity FILE   writes its command line and its module's path to FILE, a
//                                      machine path (UTF-8, a line each), and ends
#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "plat_ui.h"
#include "ui_frame_fixture.h"
#include "win/plat.h"

namespace {

constexpr const char16_t* kClass = u"UiFrameFixture";

struct Frame {
    HWND window = nullptr, rebar = nullptr, toolbar = nullptr, search = nullptr, status = nullptr, pane = nullptr;
    HMENU newMenu = nullptr;
};
Frame g;

HINSTANCE self() { return GetModuleHandleW(nullptr); }

std::u16string loadText(UINT id) {
    WCHAR text[512] = {};
    const int n = LoadStringW(self(), id, text, 512);
    return std::u16string(text, size_t(n > 0 ? n : 0));
}

// A command's fly-by text (before the line feed) or tooltip (after it).
std::u16string part(UINT id, bool tip) {
    const std::u16string s = loadText(id);
    const size_t nl = s.find(u'\n');
    if (nl == std::u16string::npos) return tip ? std::u16string() : s;
    return tip ? s.substr(nl + 1) : s.substr(0, nl);
}

void say(const std::u16string& text) { (void)SendMessageW(g.status, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str())); }

void layout() {
    RECT client{};
    if (!GetClientRect(g.window, &client)) return;
    (void)SendMessageW(g.rebar, WM_SIZE, 0, 0);
    (void)SendMessageW(g.status, WM_SIZE, 0, 0);
    RECT top{}, bottom{};
    (void)GetWindowRect(g.rebar, &top);
    (void)GetWindowRect(g.status, &bottom);
    const int above = top.bottom - top.top, below = bottom.bottom - bottom.top;
    (void)MoveWindow(g.pane, 0, above, client.right, client.bottom - above - below, TRUE);
}

INT_PTR CALLBACK searchProc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

bool makeBars(HWND h) {
    g.window = h;
    g.rebar = CreateWindowExW(0, REBARCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | RBS_BANDBORDERS | CCS_NODIVIDER, 0, 0, 0, 0,
                              h, reinterpret_cast<HMENU>(IDW_REBAR), self(), nullptr);
    g.toolbar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                                WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE | CCS_NOPARENTALIGN |
                                    CCS_NODIVIDER,
                                0, 0, 0, 0, h, reinterpret_cast<HMENU>(IDW_TOOLBAR), self(), nullptr);
    g.status = CreateWindowExW(0, STATUSCLASSNAMEW, loadText(IDS_READY).c_str(), WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0,
                               0, 0, h, reinterpret_cast<HMENU>(IDW_STATUS_BAR), self(), nullptr);
    g.pane = CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, 0, 0, h,
                             reinterpret_cast<HMENU>(IDW_PANE), self(), nullptr);
    g.search = CreateDialogParamW(self(), MAKEINTRESOURCEW(IDD_SEARCH_BAR), h, searchProc, 0);
    if (!g.rebar || !g.toolbar || !g.status || !g.pane || !g.search) return false;
    (void)SetWindowLongPtrW(g.search, GWLP_ID, IDW_SEARCH_BAR);

    // The toolbar from its record: the New drop-down first, then the record's buttons, each
    // image from the strip in that order.
    plat::ui::ToolbarResource record;
    if (!plat::ui::loadToolbarResource(self(), MAKEINTRESOURCEW(IDR_MAINFRAME), record)) return false;
    (void)SendMessageW(g.toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    (void)SendMessageW(g.toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(record.width, record.height));
    TBADDBITMAP strip{self(), IDB_TOOLBAR};
    const int first = int(SendMessageW(g.toolbar, TB_ADDBITMAP, 5, reinterpret_cast<LPARAM>(&strip)));
    (void)SendMessageW(g.toolbar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    std::vector<TBBUTTON> buttons{TBBUTTON{first, ID_NEW_ITEM, TBSTATE_ENABLED, BTNS_WHOLEDROPDOWN, {}, 0, 0}};
    int image = first + 1;
    for (WORD command : record.commands) {
        TBBUTTON b{};
        b.iBitmap = command ? image++ : 0;
        b.idCommand = command;
        b.fsState = command == ID_EDIT_PASTE ? 0 : TBSTATE_ENABLED;
        b.fsStyle = BYTE(command ? BTNS_BUTTON : BTNS_SEP);
        buttons.push_back(b);
    }
    (void)SendMessageW(g.toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));

    // The rebar's bands: the toolbar as wide as its buttons, the search bar the rest.
    SIZE size{};
    (void)SendMessageW(g.toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
    RECT bar{};
    (void)GetWindowRect(g.search, &bar);
    REBARBANDINFOW band{};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    band.fStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP;
    band.hwndChild = g.toolbar;
    band.cxMinChild = UINT(size.cx);
    band.cyMinChild = UINT(size.cy);
    band.cx = UINT(size.cx + 10);
    (void)SendMessageW(g.rebar, RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band));
    band.hwndChild = g.search;
    band.cxMinChild = UINT(bar.right - bar.left);
    band.cyMinChild = UINT(bar.bottom - bar.top);
    band.wID = 1;
    (void)SendMessageW(g.rebar, RB_INSERTBANDW, WPARAM(-1), reinterpret_cast<LPARAM>(&band));
    (void)SendMessageW(g.rebar, RB_MAXIMIZEBAND, 1, 0);

    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 200;
    column.pszText = const_cast<LPWSTR>(u"Name");
    (void)SendMessageW(g.pane, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));

    // The frame cannot be maximised.
    (void)DeleteMenu(GetSystemMenu(h, FALSE), SC_MAXIMIZE, MF_BYCOMMAND);
    g.newMenu = LoadMenuW(self(), MAKEINTRESOURCEW(IDR_NEW_MENU));
    layout();
    return g.newMenu != nullptr;
}

LRESULT onNotify(HWND h, const NMHDR* hdr, LPARAM l) {
    if (hdr->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(l);
        const std::u16string tip = part(UINT(hdr->idFrom), true);
        const size_t n = std::min<size_t>(tip.size(), 79);
        tip.copy(info->szText, n);
        info->szText[n] = 0;
        return 0;
    }
    if (hdr->code == TBN_DROPDOWN) {
        // The New menu under the button, kept off it.
        const auto* nm = reinterpret_cast<const NMTOOLBARW*>(l);
        RECT r = nm->rcButton;
        (void)MapWindowPoints(hdr->hwndFrom, nullptr, reinterpret_cast<POINT*>(&r), 2);
        TPMPARAMS tpm{sizeof tpm, r};
        (void)TrackPopupMenuEx(GetSubMenu(g.newMenu, 0), TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_VERTICAL, r.left, r.bottom, h,
                               &tpm);
        return TBDDRET_DEFAULT;
    }
    return 0;
}

LRESULT CALLBACK frameProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
    switch (msg) {
    case WM_CREATE: return makeBars(h) ? 0 : -1;
    case WM_SIZE: layout(); return 0;
    case WM_INITMENUPOPUP:
        (void)EnableMenuItem(reinterpret_cast<HMENU>(w), ID_EDIT_PASTE, MF_BYCOMMAND | MF_GRAYED);  // absent: no matter
        return 0;
    case WM_MENUSELECT:
        if (HIWORD(w) == 0xFFFF && !l) {
            (void)SendMessageW(g.status, SB_SIMPLE, FALSE, 0);
        } else if (!(HIWORD(w) & MF_POPUP)) {
            (void)SendMessageW(g.status, SB_SIMPLE, TRUE, 0);
            const std::u16string text = part(LOWORD(w), false);
            (void)SendMessageW(g.status, SB_SETTEXTW, SB_SIMPLEID | SBT_NOBORDERS, reinterpret_cast<LPARAM>(text.c_str()));
        }
        return 0;
    case WM_NOTIFY: return onNotify(h, reinterpret_cast<const NMHDR*>(l), l);
    case WM_COMMAND: {
        const UINT id = LOWORD(w);
        if (id == ID_APP_EXIT) {
            (void)PostMessageW(h, WM_CLOSE, 0, 0);
            return 0;
        }
        if (id == ID_EDIT_PASTE) return 0;  // never enabled: no handler runs
        // Which command came, and from where: 1 an accelerator, 0 a menu or a button.
        say(u"Done: " + part(id, true) + (HIWORD(w) == 1 ? u" (key)" : u""));
        return 0;
    }
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(h, msg, w, l);
    }
}

// The file is a machine path, written as a program writes one.
int identity(const char* file) {
    WCHAR module[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
    const std::string text = plat::toUtf8(GetCommandLineW()) + "\n" + plat::toUtf8(std::u16string(module, n)) + "\n";
    HANDLE f = CreateFileW(plat::fromUtf8(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    const bool ok = WriteFile(f, text.data(), DWORD(text.size()), &written, nullptr) && written == text.size();
    return CloseHandle(f) && ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--identity") return identity(argv[2]);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = frameProc;
    wc.hInstance = self();
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_3DFACE);
    wc.lpszClassName = kClass;
    if (!RegisterClassExW(&wc)) return 1;
    HWND frame = CreateWindowExW(0, kClass, loadText(IDS_TITLE).c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 640, 420,
                                 nullptr, LoadMenuW(self(), MAKEINTRESOURCEW(IDR_MAINFRAME)), self(), nullptr);
    if (!frame) return 1;
    HACCEL keys = LoadAcceleratorsW(self(), MAKEINTRESOURCEW(IDR_MAINFRAME));
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        if (keys && TranslateAcceleratorW(frame, keys, &m)) continue;
        (void)TranslateMessage(&m);
        (void)DispatchMessageW(&m);
    }
    if (keys) (void)DestroyAcceleratorTable(keys);
    if (g.newMenu) (void)DestroyMenu(g.newMenu);
    return int(m.wParam);
}
