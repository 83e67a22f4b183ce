// The picture button: state pictures, the idle picture while the pointer is away, and files
// dropped on it handed to its program on a command line of quoted names.
#include "picture_button.h"

#include <shellapi.h>

#include <vector>

#include "launcher_resource.h"
#include "wtext.h"

namespace {

HBITMAP loadBitmap(UINT id) {
    if (!id) return nullptr;
    return static_cast<HBITMAP>(LoadImageW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
}

void free(HBITMAP& b) {
    if (b) (void)DeleteObject(b);
    b = nullptr;
}

void drawBitmap(HDC dc, HBITMAP bitmap, const RECT& at) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    (void)BitBlt(dc, at.left, at.top, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    (void)SelectObject(memory, old);
    (void)DeleteDC(memory);
}

}  // namespace

CStateBitmapButton::~CStateBitmapButton() {
    free(m_normal);
    free(m_pressed);
    free(m_focused);
    free(m_disabled);
}

BOOL CStateBitmapButton::LoadBitmaps(UINT normal, UINT pressed, UINT focused, UINT disabled) {
    free(m_normal);
    free(m_pressed);
    free(m_focused);
    free(m_disabled);
    m_normal = loadBitmap(normal);
    m_pressed = loadBitmap(pressed);
    m_focused = loadBitmap(focused);
    m_disabled = loadBitmap(disabled);
    return m_normal != nullptr;
}

void CStateBitmapButton::SizeToContent() {
    BITMAP info{};
    if (!m_normal || !GetObjectW(m_normal, sizeof info, &info)) return;
    (void)::SetWindowPos(m_hWnd, nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CStateBitmapButton::DrawItem(LPDRAWITEMSTRUCT item) {
    HBITMAP use = m_normal;
    if ((item->itemState & ODS_SELECTED) && m_pressed) use = m_pressed;
    else if ((item->itemState & ODS_FOCUS) && m_focused) use = m_focused;
    else if ((item->itemState & ODS_DISABLED) && m_disabled) use = m_disabled;
    drawBitmap(item->hDC, use, item->rcItem);
}

BEGIN_MESSAGE_MAP(CPictureButton, CButton)
ON_WM_MOUSEMOVE()
ON_WM_DROPFILES()
ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
END_MESSAGE_MAP()

CPictureButton::~CPictureButton() { free(m_idle); }

BOOL CPictureButton::LoadIdleBitmap(UINT id) {
    free(m_idle);
    (void)m_idleList.DeleteImageList();
    m_idle = loadBitmap(id);
    if (!m_idle) return FALSE;
    BITMAP info{};
    if (!GetObjectW(m_idle, sizeof info, &info)) return FALSE;
    if (!m_idleList.Create(info.bmWidth, info.bmHeight, ILC_COLOR32, 1, 1)) return FALSE;
    return m_idleList.Add(m_idle, RGB(0, 0, 0)) >= 0;  // the list has no mask: the colour is not used
}

void CPictureButton::DrawItem(LPDRAWITEMSTRUCT item) {
    if (m_hover || !m_idle || !m_idleList.GetSafeHandle()) {
        CStateBitmapButton::DrawItem(item);
        return;
    }
    (void)ImageList_Draw(m_idleList, 0, item->hDC, item->rcItem.left, item->rcItem.top, ILD_TRANSPARENT);
}

void CPictureButton::OnMouseMove(UINT, CPoint) {
    if (!m_hover) {
        m_hover = 1;
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, m_hWnd, 0};
        (void)TrackMouseEvent(&track);
        Invalidate(TRUE);
    }
    (void)Default();
}

LRESULT CPictureButton::OnMouseLeave(WPARAM, LPARAM) {
    m_hover = 0;
    Invalidate(TRUE);
    return Default();
}

void CPictureButton::OnDropFiles(HDROP drop) {
    // "<program>" then each file as  "<file>" after one space: two spaces before the first.
    CString line = WTEXT("\"") + m_programPath + WTEXT("\" ");
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        WCHAR name[MAX_PATH + 1] = {};
        (void)DragQueryFileW(drop, i, name, MAX_PATH + 1);
        line += WTEXT(" \"");
        line += name;
        line += WTEXT("\"");
    }
    std::vector<WCHAR> writable(line.GetString(), line.GetString() + line.GetLength() + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // The program is only ever the quoted path: the names follow as its arguments.
    if (!m_programPath.IsEmpty() && CreateProcessW(nullptr, writable.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                                                   nullptr, nullptr, &startup, &started)) {
        (void)CloseHandle(started.hThread);
        (void)CloseHandle(started.hProcess);
        (void)Default();
        return;
    }
    CString message;
    (void)message.LoadString(IDS_CANNOT_START);
    (void)::MessageBoxW(GetParent() ? GetParent()->m_hWnd : m_hWnd, message, nullptr, MB_OK);
}
