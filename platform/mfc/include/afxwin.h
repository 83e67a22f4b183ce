// The window and dialog classes of the application class library that the suite's modules
// derive from: a window object over its handle, and modal dialogs from a named or in-memory
// template whose messages reach the object's overridable handlers.
#pragma once

#include <windows.h>
#include <winuser.h>

// The class library's notice to a modal dialog that its loop's queue went empty.
#define WM_KICKIDLE 0x036A

// The module whose resources the class library's lookups search: the executable's unless a
// library that links the class library names its own at load.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd() = default;

    HWND GetSafeHwnd() const { return m_hWnd; }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    BOOL SetDlgItemText(int id, LPCWSTR text) { return ::SetDlgItemTextW(m_hWnd, id, text); }
    BOOL EnableDlgItem(int id, BOOL enable) { return ::EnableWindow(GetDlgItem(id), enable); }
    BOOL ShowWindow(int show) { return ::ShowWindow(m_hWnd, show); }
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    BOOL PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::PostMessageW(m_hWnd, message, w, l); }
    LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::SendMessageW(m_hWnd, message, w, l); }

    HWND m_hWnd = nullptr;
};

class CDialog : public CWnd {
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, HWND parent = nullptr);
    explicit CDialog(LPCWSTR templateName, HWND parent = nullptr);

    // The value EndDialog was given, or -1 when the template is missing or the window cannot be
    // made.
    virtual INT_PTR DoModal();
    // The next DoModal uses this template in memory instead of a resource.
    BOOL InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, HWND parent = nullptr);
    void EndDialog(INT_PTR result);

protected:
    // TRUE to let the dialog give the focus to its first control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // The message map: TRUE when the message was handled, with the dialog procedure's answer.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result);
    // Runs the dialog modally from the template: the owner disabled meanwhile and re-enabled,
    // WM_KICKIDLE sent to the dialog whenever its queue is empty, the window destroyed, the end
    // value returned.
    INT_PTR RunModalIndirect(LPCDLGTEMPLATEW dialogTemplate);

    LPCWSTR m_lpszTemplateName = nullptr;
    LPCDLGTEMPLATEW m_lpDialogTemplate = nullptr;
    HWND m_hWndParent = nullptr;
    // Whether the modal loop shows the dialog when its queue first goes empty.
    bool m_bShowOnIdle = true;

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
};

// Shows the wait cursor for its lifetime and puts back the cursor that was shown before.
class CWaitCursor {
public:
    CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor();
    void Restore();

private:
    HCURSOR m_hPrevious;
};
