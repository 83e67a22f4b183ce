// _UIRoutines and _TOOLTIPS: placement of windows, banners from the medium's bitmap files, the
// wait cursor, fonts and the owner-drawn buttons every screen shares.
#include "UIRoutines.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ActivationContext.h"
#include "CXString.h"
#include "ResourceLoader.h"

namespace {

// The program manifest's context (resource 2) active for one common-controls call; the call's
// last-error value survives the deactivation.
class ManifestScope {
public:
    ManifestScope() {
        static void* context = INVALID_HANDLE_VALUE;
        HANDLE c = GetMyActivationContext(GetModuleHandleW(nullptr), &context);
        m_active = c != INVALID_HANDLE_VALUE && ActivateActCtx(c, &m_cookie);
    }
    ~ManifestScope() {
        const DWORD error = GetLastError();
        if (m_active) DeactivateActCtx(0, m_cookie);
        SetLastError(error);
    }
    ManifestScope(const ManifestScope&) = delete;
    ManifestScope& operator=(const ManifestScope&) = delete;
    bool Active() const { return m_active; }

private:
    ULONG_PTR m_cookie = 0;
    bool m_active = false;
};

int width(const RECT& r) { return int(r.right - r.left); }
int height(const RECT& r) { return int(r.bottom - r.top); }

// The code of a font attribute: 2 keeps it, 0 turns it on, anything else off.
BYTE attribute(int code, BYTE current) { return code == 2 ? current : code == 0 ? BYTE(1) : BYTE(0); }

HFONT newFont(HWND control, bool keepHeight, LONG height, int underline, int italic, int strikeOut, int weight,
              int delta) {
    if (!control) return nullptr;
    HFONT current = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
    LOGFONTW font{};
    if (!current) current = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    if (!GetObjectW(current, sizeof font, &font)) return nullptr;
    if (keepHeight) {
        HDC dc = GetDC(control);
        const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
        if (dc) ReleaseDC(control, dc);
        const int points = -MulDiv(72, font.lfHeight, dpi);
        font.lfHeight = -MulDiv(points + delta, dpi, 72);
    } else {
        font.lfHeight = height;
    }
    font.lfUnderline = attribute(underline, font.lfUnderline);
    font.lfItalic = attribute(italic, font.lfItalic);
    font.lfStrikeOut = attribute(strikeOut, font.lfStrikeOut);
    font.lfWeight = weight;
    HFONT made = CreateFontIndirectW(&font);
    if (made) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
    return made;
}

void roundOrPlain(HDC dc, bool rounded, int l, int t, int r, int b, int corner) {
    if (rounded)
        RoundRect(dc, l, t, r, b, corner, corner);
    else
        Rectangle(dc, l, t, r, b);
}

// The frame of an owner-drawn button, rounded or not, over the given brush.
void drawFrame(HDC dc, const RECT& rc, bool isDefault, bool selected, bool focus, HBRUSH brush, bool rounded) {
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = SelectObject(dc, isDefault || focus ? black : GetStockObject(NULL_PEN));
    if (isDefault || focus)
        roundOrPlain(dc, rounded, rc.left, rc.top, rc.right, rc.bottom, 10);
    else
        FillRect(dc, &rc, brush);
    SelectObject(dc, selected ? black : white);
    roundOrPlain(dc, rounded, rc.left + 1, rc.top + 1, rc.right - 2, rc.bottom - 2, 7);
    SelectObject(dc, selected ? white : black);
    roundOrPlain(dc, rounded, rc.left + 2, rc.top + 2, rc.right - 1, rc.bottom - 1, 7);
    SelectObject(dc, GetStockObject(NULL_PEN));
    roundOrPlain(dc, rounded, rc.left + 2, rc.top + 2, rc.right - 1, rc.bottom - 1, 7);
    if (focus) {
        SelectObject(dc, black);
        roundOrPlain(dc, rounded, rc.left + 4, rc.top + 4, rc.right - 4, rc.bottom - 4, 3);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(black);
    DeleteObject(white);
}

// The button's caption centred on one line, 2 pixels right and down while pressed.
int drawCaption(HWND button, HDC dc, const RECT& rc, UINT state, int chars) {
    std::vector<WCHAR> caption(size_t(chars) + 1, 0);
    if (button) GetWindowTextW(button, caption.data(), chars + 1);
    RECT text = rc;
    // The whole rectangle moves: moving only its left and top would move a centred caption by one.
    if (state & ODS_SELECTED) text.left += 2, text.top += 2, text.right += 2, text.bottom += 2;
    return DrawTextW(dc, caption.data(), -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

_UIRoutines* g_ui = nullptr;

}  // namespace

_IUIRoutines& TheUiRoutines() {
    if (!g_ui) g_ui = new _UIRoutines();
    return *g_ui;
}

_UIRoutines::_UIRoutines()
    : m_savedCursor(nullptr), m_waiting(0), m_smallIcon(nullptr), m_bigIcon(nullptr),
      m_instance(GetModuleHandleW(nullptr)), m_toolTips(nullptr) {}

_UIRoutines::~_UIRoutines() {
    delete m_toolTips;
    RestoreCursor();
}

int _UIRoutines::MoveWindowTo(HWND window, HWND parent, HWND reference, const POINT* point, BOOL moveX, BOOL moveY,
                              BOOL keepReferenceVisible, BOOL repaint) {
    if ((!moveX && !moveY) || (!point && !reference) || !window) return kUiBadArguments;
    POINT at = point ? *point : POINT{};
    if (reference) {
        if (!keepReferenceVisible) ShowWindow(reference, SW_HIDE);
        RECT r{};
        GetWindowRect(reference, &r);
        at = {r.left, r.top};
    }
    RECT own{};
    GetWindowRect(window, &own);
    if (!moveX) at.x = own.left;
    if (!moveY) at.y = own.top;
    if (parent) ScreenToClient(parent, &at);
    return MoveWindow(window, at.x, at.y, width(own), height(own), repaint) ? kUiDone : kUiMoveFailed;
}

int _UIRoutines::ResizeWindowTo(HWND window, HWND parent, HWND reference, const SIZE* size, BOOL changeWidth,
                                BOOL changeHeight, BOOL repaint) {
    if (!changeWidth && !changeHeight) return kUiDone;
    if ((!size && !reference) || !window) return kUiBadArguments;
    RECT own{};
    GetWindowRect(window, &own);
    SIZE to = size ? *size : SIZE{};
    RECT ref{};
    if (reference) GetWindowRect(reference, &ref);
    if (changeWidth) {
        if (reference) to.cx = width(ref);
    } else {
        to.cx = width(own);
    }
    if (changeHeight) {
        if (reference) to.cy = height(ref);
    } else {
        to.cy = height(own);
    }
    POINT corner{own.left, own.top};
    if (parent) ScreenToClient(parent, &corner);
    return MoveWindow(window, corner.x, corner.y, to.cx, to.cy, repaint) ? kUiDone : kUiMoveFailed;
}

int _UIRoutines::CenterWindow(HWND window, HWND reference, BOOL horizontal, BOOL vertical, BOOL repaint) {
    if (!horizontal && !vertical) return kUiBadArguments;
    if (!window) return kUiBadArguments;
    RECT ref{};
    if (reference)
        GetWindowRect(reference, &ref);
    else
        ref = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT own{};
    GetWindowRect(window, &own);
    int x = own.left, y = own.top;
    if (horizontal) x = width(own) < width(ref) ? int(ref.left) + (width(ref) - width(own)) / 2 : int(ref.left);
    if (vertical) y = height(own) < height(ref) ? int(ref.top) + (height(ref) - height(own)) / 2 : int(ref.top);
    // A child keeps to its parent's client coordinates; a dialog's are the screen's.
    POINT at{x, y};
    if (HWND parent = (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr)
        ScreenToClient(parent, &at);
    return MoveWindow(window, at.x, at.y, width(own), height(own), repaint) ? kUiDone : kUiMoveFailed;
}

int _UIRoutines::DrawBitmapInto(HWND frame, HWND destination, const RECT* screenRect, HBITMAP bitmap, BOOL stretchWidth,
                                BOOL stretchHeight) {
    if (!frame && !screenRect) return kUiBadArguments;
    RECT r{};
    if (frame)
        GetWindowRect(frame, &r);
    else
        r = *screenRect;
    MapWindowPoints(nullptr, destination, reinterpret_cast<POINT*>(&r), 2);
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return kUiDone;
    const int w = stretchWidth ? width(r) : int(info.bmWidth);
    const int h = stretchHeight ? height(r) : int(info.bmHeight);
    HDC dc = GetDC(destination);
    if (!dc) return kUiDone;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const int mode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, r.left, r.top, w, h, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    SetStretchBltMode(dc, mode);
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(destination, dc);
    return kUiDone;
}

HBITMAP _UIRoutines::BitmapFromFileBytes(HDC dc, const BYTE* bytes, size_t size) {
    // The file header (14 bytes) and an info header of a size Windows writes.
    if (!bytes || size < 14 + 40 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
    DWORD fileSize = 0, bitsOffset = 0;
    std::memcpy(&fileSize, bytes + 2, 4);
    std::memcpy(&bitsOffset, bytes + 10, 4);
    if (fileSize != size) return nullptr;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, bytes + 14, sizeof header);
    if (header.biSize != 40 && header.biSize != 52 && header.biSize != 56 && header.biSize != 108 && header.biSize != 124)
        return nullptr;
    if (header.biWidth <= 0 || header.biWidth > 32768 || header.biHeight == 0 || header.biHeight < -32768 ||
        header.biHeight > 32768 || header.biPlanes != 1)
        return nullptr;
    const WORD bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    if (header.biCompression != BI_RGB && !(header.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32)))
        return nullptr;
    // The colour table (or the three masks) lies between the info header and the pixels.
    unsigned long long colours = 0;
    if (bits <= 8) colours = header.biClrUsed ? header.biClrUsed : (1ull << bits);
    if (bits <= 8 && colours > (1ull << bits)) return nullptr;
    unsigned long long table = colours * 4;
    if (header.biCompression == BI_BITFIELDS && header.biSize == 40) table = 12;
    const unsigned long long tableEnd = 14ull + header.biSize + table;
    const unsigned long long stride = ((unsigned long long)header.biWidth * bits + 31) / 32 * 4;
    const unsigned long long rows = header.biHeight < 0 ? 0ull - (long long)header.biHeight : (unsigned long long)header.biHeight;
    if (tableEnd > size || bitsOffset < tableEnd || bitsOffset > size || stride * rows > size - bitsOffset) return nullptr;
    // The info header and its table read from an aligned copy.
    std::vector<unsigned long long> info((tableEnd - 14 + 7) / 8 + 1, 0);
    std::memcpy(info.data(), bytes + 14, size_t(tableEnd - 14));
    return CreateDIBitmap(dc, reinterpret_cast<const BITMAPINFOHEADER*>(info.data()), CBM_INIT, bytes + bitsOffset,
                          reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
}

HBITMAP _UIRoutines::LoadBitmapFile(HWND window, const WCHAR* path) {
    if (!path) return nullptr;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    HBITMAP bitmap = nullptr;
    // Banners are small: anything past 64 MB is no banner.
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart <= (64ll << 20)) {
        std::vector<BYTE> bytes(size_t(size.QuadPart));
        DWORD read = 0;
        if (ReadFile(file, bytes.data(), DWORD(bytes.size()), &read, nullptr) && read == bytes.size()) {
            // No window (the configuration load's banners): the screen's own context.
            HDC dc = window ? GetDC(window) : CreateDCW(WTEXT("DISPLAY"), nullptr, nullptr, nullptr);
            if (dc) {
                bitmap = BitmapFromFileBytes(dc, bytes.data(), bytes.size());
                if (window)
                    ReleaseDC(window, dc);
                else
                    DeleteDC(dc);
            }
        }
    }
    CloseHandle(file);
    return bitmap;
}

int _UIRoutines::RecordSpacing(SpacingRecord* record, DWORD pending, HWND target, HWND anchor, HWND parent, int mode) {
    if (!record) return 0;
    record->pending = pending;
    record->target = target;
    record->anchor = anchor;
    record->parent = parent;
    record->mode = mode;
    RECT t{}, a{};
    GetWindowRect(target, &t);
    GetWindowRect(anchor, &a);
    record->gap = int((mode == 1 ? t.bottom : t.top) - a.bottom);
    return record->gap;
}

void _UIRoutines::RestoreSpacing(SpacingRecord* record, BOOL changeWidth, BOOL changeHeight, BOOL repaint) {
    if (!record || !record->pending) return;
    record->pending = 0;
    RECT t{}, a{};
    GetWindowRect(record->target, &t);
    GetWindowRect(record->anchor, &a);
    if (record->mode == 1) {
        record->size.cx = width(t);
        record->size.cy = int(a.bottom) + record->gap - int(t.top);
        ResizeWindowTo(record->target, record->parent, nullptr, &record->size, changeWidth, changeHeight, repaint);
    } else if (record->gap == 0) {
        MoveWindowTo(record->target, record->parent, record->anchor, nullptr, FALSE, TRUE, TRUE, repaint);
    } else {
        const POINT at{a.left, LONG(a.bottom + record->gap)};
        MoveWindowTo(record->target, record->parent, nullptr, &at, FALSE, TRUE, TRUE, repaint);
    }
}

BOOL _UIRoutines::CountWindow(HWND, DWORD* counter) {
    if (counter) ++*counter;
    return TRUE;
}

BOOL _UIRoutines::CollectWindow(HWND window, WindowList* list) {
    if (!list || !list->entries) return TRUE;
    WindowListEntry& e = list->entries[list->count++];
    e.window = window;
    GetWindowRect(window, &e.rect);
    e.flag = 0;
    if (list->relativeTo) MapWindowPoints(nullptr, list->relativeTo, reinterpret_cast<POINT*>(&e.rect), 2);
    return TRUE;
}

HCURSOR _UIRoutines::SetWaitCursor() {
    HCURSOR wait = static_cast<HCURSOR>(LoadImageW(nullptr, MAKEINTRESOURCEW(32514) /* IDC_WAIT */, IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
    if (!wait) return nullptr;
    HCURSOR previous = SetCursor(wait);
    if (!m_waiting) {
        m_waiting = 1;
        m_savedCursor = previous;
    }
    return previous;
}

void _UIRoutines::RestoreCursor() {
    if (!m_waiting) return;
    SetCursor(m_savedCursor);
    m_waiting = 0;
}

void _UIRoutines::ApplyIcons(HWND window) {
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
}

void _UIRoutines::ApplyIconsIfSet(HWND window) {
    if (m_smallIcon) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    if (m_bigIcon) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_bigIcon));
}

void _UIRoutines::SetIcons(HICON small, HICON big) {
    m_smallIcon = small;
    m_bigIcon = big;
}

HWND _UIRoutines::CreateStatusBar(HWND parent, UINT id, const WCHAR* text, DWORD style) {
    const ManifestScope scope;
    return CreateWindowExW(0, STATUSCLASSNAMEW, text, style | WS_CHILD | SBARS_SIZEGRIP, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(UINT_PTR(id)), m_instance, nullptr);
}

HWND _UIRoutines::CreateListView(HWND parent, UINT id, DWORD style, DWORD extendedStyle) {
    const ManifestScope scope;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_LISTVIEW_CLASSES};
    (void)InitCommonControlsEx(&classes);
    return CreateWindowExW(extendedStyle, WC_LISTVIEWW, WTEXT(""), style | 0x44810000, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(UINT_PTR(id)), m_instance, nullptr);
}

void _UIRoutines::SetInstance(HINSTANCE instance) { m_instance = instance; }

COLORREF _UIRoutines::SetControlBackground(HDC dc, BOOL systemColour, int, COLORREF colour) {
    if (systemColour) {
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        return GetSysColorBrush(COLOR_WINDOW) ? 1 : 0;
    }
    SetBkColor(dc, colour);
    return colour;
}

_TOOLTIPS* _UIRoutines::CreateToolTips() {
    delete m_toolTips;
    m_toolTips = new _TOOLTIPS();
    return m_toolTips;
}

HFONT _UIRoutines::SetFontPointDelta(HWND control, int delta, int underline, int italic, int strikeOut, int weight) {
    return newFont(control, true, 0, underline, italic, strikeOut, weight, delta);
}

HFONT _UIRoutines::SetFontHeight(HWND control, int height, int underline, int italic, int strikeOut, int weight) {
    return newFont(control, false, height, underline, italic, strikeOut, weight, 0);
}

void _UIRoutines::DrawButtonFrame(HDC dc, const RECT* rect, BOOL isDefault, BOOL selected, BOOL focus) {
    if (!dc || !rect) return;
    drawFrame(dc, *rect, isDefault, selected, focus, GetSysColorBrush(COLOR_BTNFACE), true);
}

int _UIRoutines::DrawButtonItem(const DRAWITEMSTRUCT* item) {
    if (!item) return 0;
    DrawButtonFrame(item->hDC, &item->rcItem, (item->itemState & ODS_DEFAULT) != 0, (item->itemState & ODS_SELECTED) != 0,
                    (item->itemState & ODS_FOCUS) != 0);
    SetTextColor(item->hDC, (item->itemState & ODS_DISABLED) ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0));
    SetBkMode(item->hDC, TRANSPARENT);
    return drawCaption(item->hwndItem, item->hDC, item->rcItem, item->itemState, 256);
}

int _UIRoutines::DrawButton(HWND button, HDC dc, const RECT* rect, UINT state, BOOL rounded, HBRUSH brush) {
    if (!dc || !rect) return 0;
    drawFrame(dc, *rect, (state & ODS_DEFAULT) != 0, (state & ODS_SELECTED) != 0, (state & ODS_FOCUS) != 0,
              brush ? brush : GetSysColorBrush(COLOR_BTNFACE), rounded != FALSE);
    if (state & ODS_DISABLED) {
        SetTextColor(dc, RGB(0x80, 0x80, 0x80));
    } else {
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkMode(dc, TRANSPARENT);
    }
    return drawCaption(button, dc, *rect, state, 260);
}

// --- _TOOLTIPS ---

_TOOLTIPS::_TOOLTIPS()
    : m_ownerValue(0), m_instance(nullptr), m_window(nullptr), m_text{}, m_head(nullptr), m_tail(nullptr), m_enabled(0) {}

_TOOLTIPS::_TOOLTIPS(HWND parent) : _TOOLTIPS() {
    m_enabled = 1;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TREEVIEW_CLASSES};
    {
        const ManifestScope scope;
        (void)InitCommonControlsEx(&classes);
    }
    createWindow(parent);
}

_TOOLTIPS::~_TOOLTIPS() {
    Node* node = m_head;
    while (node) {
        Node* next = node->next;
        if (m_enabled && m_window) SendMessageW(m_window, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&node->tool));
        delete node;
        node = next;
    }
}

void _TOOLTIPS::createWindow(HWND parent) {
    const ManifestScope scope;
    m_window = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                               CW_USEDEFAULT, 10, 10, parent, nullptr, m_instance, nullptr);
}

void _TOOLTIPS::CreateToolWindow(HWND parent, HINSTANCE instance, LONG_PTR ownerValue) {
    m_enabled = 1;
    m_instance = instance;
    m_ownerValue = ownerValue;
    {
        const ManifestScope scope;
        INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
        (void)InitCommonControlsEx(&classes);
    }
    createWindow(parent);
}

void _TOOLTIPS::AddToolInfo(const TOOLINFOW& tool) {
    if (!m_enabled) return;
    Node* node = new Node{tool, nullptr};
    // The control keeps its own copy of the text; the list keeps what identifies the tool.
    node->tool.lpszText = nullptr;
    (m_tail ? m_tail->next : m_head) = node;
    m_tail = node;
    SendMessageW(m_window, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(m_window, TTM_SETMAXTIPWIDTH, 0, 200);
}

void _TOOLTIPS::AddTool(HWND owner, HWND control, const WCHAR* text) {
    if (!m_enabled) return;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_CENTERTIP | TTF_SUBCLASS;
    tool.hwnd = owner;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = const_cast<LPWSTR>(text);
    AddToolInfo(tool);
}

void _TOOLTIPS::RelayEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_enabled) return;
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = DWORD(GetMessageTime());
    GetCursorPos(&msg.pt);
    SendMessageW(m_window, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void _TOOLTIPS::OnNotify(HWND, UINT, WPARAM, NMHDR* header) {
    if (!m_enabled || !header || header->code != TTN_GETDISPINFOW) return;
    reinterpret_cast<NMTTDISPINFOW*>(header)->hinst = m_instance;
}

// --- screens ---

_IBASEWindow::~_IBASEWindow() { EndScreen(); }

int _IBASEWindow::BeginScreen(HWND dialog) {
    m_dialog = dialog;
    m_parent = GetParent(dialog);
    TheUiRoutines().CenterWindow(dialog, m_parent, TRUE, TRUE, FALSE);
    delete m_toolTips;
    m_toolTips = new _TOOLTIPS(dialog);
    SetTexts();
    SetToolTips();
    TheUiRoutines().ApplyIconsIfSet(dialog);
    int tries = 0;
    while (tries < 10 && GetForegroundWindow() != dialog) {
        SetForegroundWindow(dialog);
        Sleep(10);
        ++tries;
    }
    return tries;
}

void _IBASEWindow::EndScreen() {
    delete m_toolTips;
    m_toolTips = nullptr;
    for (HGDIOBJ* object : {&m_gdi1, &m_gdi2}) {
        if (*object) DeleteObject(*object);
        *object = nullptr;
    }
}

int _IBASEWindow::ConfirmCancel() {
    const CXString text = TextResourceLoader::LoadStringW(40424);
    const CXString caption = TextResourceLoader::LoadStringW(40423);
    return MessageBoxW(m_dialog, text, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
}

void _IBASEWindow::SetControlToolTip(int controlId, UINT textId) {
    if (!m_toolTips) return;
    const CXString text = TextResourceLoader::LoadStringW(textId);
    m_toolTips->AddTool(m_dialog, GetDlgItem(m_dialog, controlId), text);
}

void _IBASEWindow::AddToolInfo(const TOOLINFOW& tool) {
    if (m_toolTips && m_toolTips->Enabled()) m_toolTips->AddToolInfo(tool);
}

INT_PTR CALLBACK WizardDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
    auto* screen = reinterpret_cast<_IBASEWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return screen ? screen->HandleMessage(window, message, wParam, lParam) : 0;
}

INT_PTR ShowWizardDialog(HINSTANCE module, UINT templateId, HWND parent, DLGPROC procedure, _IBASEWindow* screen) {
    const ManifestScope scope;
    if (!scope.Active()) return -1;
    return DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), parent, procedure, reinterpret_cast<LPARAM>(screen));
}
