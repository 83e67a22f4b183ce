// The window classes of the application class library that the suite's programs and modules
// derive from: command targets with message maps, the user-interface update of commands, device
// contexts, menus, window objects over their handles (one map of handles to objects per thread),
// the standard controls' wrappers, and dialogs, modal from a named or in-memory template or
// modeless, with their data exchange. A class may answer messages through its message map or by
// overriding OnWndMsg, the one handler every message reaches first. The application, documents,
// views and frames follow in afxdocview_.h.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>
#include <shellapi.h>
#include <htmlhelp.h>

#include <type_traits>

#include "afx.h"
#include "afxids.h"
#include "afxmsg_.h"
#include "afxtypes_.h"

// The framework's classes make their windows by a Create of their own arguments, which hides the
// window's general Create as the framework means it to: a control, dialog or frame is made only
// through its own.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

#ifndef CTLCOLOR_MSGBOX
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6
#endif

#ifndef WM_KEYFIRST
#define WM_KEYFIRST 0x0100
#define WM_KEYLAST 0x0109
#endif

#ifndef MA_ACTIVATE
#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
#endif

class CWnd;
class CFrameWnd;
class CView;
class CDocument;
class CWinApp;
class CDataExchange;
struct CCreateContext;

// The module whose resources the class library's lookups search: the module that links the
// library unless it names another (a language library) with AfxSetResourceHandle; every later
// string, template, menu, accelerator and toolbar load uses it.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE instance);
// The module the program's WinMain (or AfxWinInit) was given.
HINSTANCE AfxGetInstanceHandle();

// --- Command targets ---
class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Hands the command or notification to this target's message map (a command's code, or
    // MAKELONG(code, WM_NOTIFY)); TRUE when a handler took it. With pHandlerInfo only says whether
    // one would, without calling it. Targets that route further override this.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // The entry for a window message in the map's chain, null when none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;
};

// The state of one command's user interface (a menu item, a toolbar button, a status pane, a
// dialog control), which its ON_UPDATE_COMMAND_UI handler sets.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);  // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCWSTR lpszText);
    // The handler lets the next target of the route handle the update as well.
    void ContinueRouting() { m_bContinueRouting = TRUE; }
    // Asks the target's route; with bDisableIfNoHndler a command that nobody handles is
    // disabled. TRUE when an update handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;       // the item's position in its menu or bar
    CMenu* m_pMenu = nullptr;
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;  // the bar or control, for what is not a menu item
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
};

// --- Device contexts and menus ---
class CDC : public CObject {
public:
    CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;
    ~CDC() override;

    HDC m_hDC = nullptr;
    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL DeleteDC();

    HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    COLORREF SetBkColor(COLORREF color) { return ::SetBkColor(m_hDC, color); }
    COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
    BOOL TextOut(int x, int y, LPCWSTR text, int count) { return ::TextOutW(m_hDC, x, y, text, count); }
    BOOL TextOut(int x, int y, const CString& text) { return TextOut(x, y, text, text.GetLength()); }
    int DrawText(LPCWSTR text, int count, LPRECT rect, UINT format) { return ::DrawTextW(m_hDC, text, count, rect, format); }
    int DrawText(const CString& text, LPRECT rect, UINT format) { return DrawText(text, text.GetLength(), rect, format); }
    CSize GetTextExtent(LPCWSTR text, int count) const;
    CSize GetTextExtent(const CString& text) const { return GetTextExtent(text, text.GetLength()); }
    void FillRect(LPCRECT rect, HBRUSH brush) { (void)::FillRect(m_hDC, rect, brush); }
    void FillSolidRect(LPCRECT rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight);
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
};

// The DC of a window's paint cycle, from BeginPaint to EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};

private:
    HWND m_hWnd;
};

// A window's client-area DC, released when the object goes.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC() override;

private:
    HWND m_hWnd;
};

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    // Destroys the menu it still holds.
    ~CMenu() override;

    HMENU m_hMenu = nullptr;
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }
    // The object of a menu handle: this thread's own when one is attached, else a temporary one,
    // freed when the thread is next idle.
    static CMenu* FromHandle(HMENU hMenu);
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    // From the resource module; FALSE when it has no such menu.
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCWSTR lpszResourceName);
    BOOL DestroyMenu();

    UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
    UINT GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
    UINT GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCWSTR lpszNewItem = nullptr) {
        return ::AppendMenuW(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
    }
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable) { return UINT(::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable)); }
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck) { return UINT(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck)); }
    BOOL DeleteMenu(UINT nPosition, UINT nFlags) { return ::DeleteMenu(m_hMenu, nPosition, nFlags); }
    BOOL RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }
    // The popup opens at (x, y) on the screen for the window, which gets the chosen command;
    // with TPM_RETURNCMD the command (0: dismissed) is answered instead.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);
};

// --- Window objects ---
// What GetDlgItem answers: the control's handle, usable as the handle itself or as its window
// object (the thread's object for it, or a temporary one).
class AfxDlgItem {
public:
    explicit AfxDlgItem(HWND hWnd) : m_hWnd(hWnd) {}
    operator HWND() const { return m_hWnd; }
    template <class T>
        requires std::is_base_of_v<CWnd, T>
    operator T*() const {
        return static_cast<T*>(Object());
    }
    CWnd* operator->() const { return Object(); }
    explicit operator bool() const { return m_hWnd != nullptr; }
    friend bool operator==(const AfxDlgItem& item, std::nullptr_t) { return item.m_hWnd == nullptr; }
    friend bool operator!=(const AfxDlgItem& item, std::nullptr_t) { return item.m_hWnd != nullptr; }

private:
    CWnd* Object() const;
    HWND m_hWnd;
};

// The parent a dialog is made for: a window object or a handle.
class AfxParentWnd {
public:
    AfxParentWnd(std::nullptr_t = nullptr) : m_hWnd(nullptr) {}
    AfxParentWnd(HWND hWnd) : m_hWnd(hWnd) {}
    AfxParentWnd(const CWnd* pWnd);
    operator HWND() const { return m_hWnd; }

private:
    HWND m_hWnd;
};

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    // A window still attached is destroyed with its object.
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    // The window procedure a subclassed window had before, which DefWindowProc calls.
    WNDPROC m_pfnSuper = nullptr;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a handle: the thread's own when one is attached (FromHandlePermanent), else
    // a temporary object, freed when the thread is next idle (DeleteTempMap). Null for null.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    static void DeleteTempMap();
    // The object takes the handle into the thread's map (Attach) and, subclassing, routes the
    // window's messages through its message map from now on.
    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Makes the window (a class of the library when lpszClassName is null); the object gets its
    // messages from the first one on. FALSE when the window cannot be made.
    virtual BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, int x, int y,
                          int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                        CWnd* pParentWnd, UINT nID, CCreateContext* pContext = nullptr);
    virtual BOOL DestroyWindow();

    virtual BOOL PreCreateWindow(CREATESTRUCTW& cs);
    // After the window's last message; a class whose objects live on the heap deletes itself.
    virtual void PostNcDestroy();
    // A message on its way from the queue; TRUE when it was taken here (an accelerator, a dialog
    // key). The thread walks the window and its parents in turn.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message being handled, as the window's default handling would answer it.
    LRESULT Default();
    static const MSG* GetCurrentMessage();

    // A command from a menu, accelerator or control: a control's own reflected handler first,
    // then the command route (OnCmdMsg); a menu or accelerator command whose update handler
    // disables it is dropped. TRUE when it was handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification the parent hands back to its control first; TRUE when the control took it.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    static BOOL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    // The library's own: what OnNcDestroy does, run when the window's last message was handled
    // without it.
    void FinalNcDestroy();

    // --- Attributes and operations ---
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    CWnd* GetParent() const;
    CWnd* GetOwner() const;
    CWnd* GetTopLevelParent() const;
    // The nearest frame among the parents (with bDirectOnly only the direct parent).
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    int SetDlgCtrlID(int nID);
    AfxDlgItem GetDlgItem(int nID) const { return AfxDlgItem(::GetDlgItem(m_hWnd, nID)); }
    void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
    BOOL SetDlgItemText(int nID, LPCWSTR lpszString) { return ::SetDlgItemTextW(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { (void)::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
        return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
    }
    void CheckDlgButton(int nIDButton, UINT nCheck) { (void)::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) {
        (void)::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck);
    }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendDlgItemMessageW(m_hWnd, nID, message, wParam, lParam);
    }
    BOOL EnableDlgItem(int id, BOOL enable) { return ::EnableWindow(::GetDlgItem(m_hWnd, id), enable); }

    void SetWindowText(LPCWSTR lpszString) { (void)::SetWindowTextW(m_hWnd, lpszString); }
    int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowTextW(m_hWnd, lpszStringBuf, nMaxCount); }
    void GetWindowText(CString& rString) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }

    BOOL ShowWindow(int show) { return ::ShowWindow(m_hWnd, show); }
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // The Windows call for another window, which code of the library's first dialogs calls
    // unqualified inside its members.
    static BOOL IsWindowEnabled(HWND hWnd) { return ::IsWindowEnabled(hWnd); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
        (void)::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
    }
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
        MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
    }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    void GetClientRect(LPRECT lpRect) const { (void)::GetClientRect(m_hWnd, lpRect); }
    void GetWindowRect(LPRECT lpRect) const { (void)::GetWindowRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { (void)::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { (void)::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const { return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    void Invalidate(BOOL bErase = TRUE) { (void)::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { (void)::InvalidateRect(m_hWnd, lpRect, bErase); }
    void ValidateRect(LPCRECT lpRect) { (void)::ValidateRect(m_hWnd, lpRect); }
    void UpdateWindow() { (void)::UpdateWindow(m_hWnd); }
    void SetRedraw(BOOL bRedraw = TRUE) { (void)SendMessage(WM_SETREDRAW, WPARAM(bRedraw), 0); }
    CWnd* SetFocus();
    static CWnd* GetFocus();
    CWnd* SetCapture();
    static CWnd* GetCapture();
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* GetForegroundWindow();
    static CWnd* GetActiveWindow();
    BOOL IsChild(const CWnd* pWnd) const { return pWnd && ::IsChild(m_hWnd, pWnd->m_hWnd); }
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    void DragAcceptFiles(BOOL bAccept = TRUE);

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC lpfnTimer = nullptr) {
        return ::SetTimer(m_hWnd, id, elapse, lpfnTimer);
    }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
    BOOL PostMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::PostMessageW(m_hWnd, message, w, l); }
    LRESULT SendMessage(UINT message, WPARAM w = 0, LPARAM l = 0) const { return ::SendMessageW(m_hWnd, message, w, l); }
    // The message to every child (with bDeep their children too; with bOnlyPerm only to windows
    // with an object of this thread, whose WindowProc gets it directly).
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE,
                                  BOOL bOnlyPerm = FALSE);
    // The first descendant with the id (depth first, each level's children before their own); with
    // bOnlyPerm only one with an object of this thread.
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    // Lays out the bars among the children with ids from nIDFirst to nIDLast, each taking its edge
    // of the client area (WM_SIZEPARENT), and gives the rest to the child nIDLeftOver. With
    // reposQuery only the rest is computed, into lpRectParam.
    enum RepositionFlags { reposDefault = 0, reposQuery = 1, reposExtra = 2 };
    void RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, UINT nFlag = reposDefault,
                        LPRECT lpRectParam = nullptr, LPCRECT lpRectClient = nullptr, BOOL bStretch = TRUE);
    CMenu* GetMenu() const;
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar() { (void)::DrawMenuBar(m_hWnd); }
    // A message box owned by this window, captioned with the application's name by default.
    int MessageBox(LPCWSTR lpszText, LPCWSTR lpszCaption = nullptr, UINT nType = MB_OK);

    // Data exchange between the window's controls and its members: FALSE when a field was
    // refused (its message shown, the field selected). Control notifications to this window are
    // held back meanwhile.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    // Sets each child control by its update handler in the target's route; with
    // bDisableIfNoHndler a push button without a handler is disabled.
    void UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    // The message map: TRUE when a handler took the message, with the answer in *pResult;
    // WindowProc hands any other to DefWindowProc.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* pResult);

    // The handlers the ON_WM_* entries name; each answers as the window's default handling does.
    afx_msg int OnCreate(LPCREATESTRUCTW lpCreateStruct);
    afx_msg void OnDestroy();
    // Ends the object's hold on the window: the application's main window ends the message
    // loop, the object lets the handle go and PostNcDestroy runs.
    afx_msg void OnNcDestroy();
    afx_msg void OnClose();
    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnMove(int x, int y);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnSettingChange(UINT uFlags, LPCWSTR lpszSection);
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnDropFiles(HDROP hDropInfo);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

    DECLARE_MESSAGE_MAP()

    // Set for an object that gets its messages through a dialog procedure (a dialog, a page),
    // whose default handling is the dialog manager's.
    bool m_bDialogProcedure = false;

};

// What a bar is handed with WM_SIZEPARENT: the rectangle left over, which it takes its edge of.
struct AFX_SIZEPARENTPARAMS {
    HANDLE hDWP;  // always null: each bar is moved at once
    RECT rect;
    SIZE sizeTotal;
    BOOL bStretch;
};

// The window procedure of the library's window classes and of subclassed windows.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
// A class of the library's with the style, cursor, background and icon; the name stays valid for
// the process. Null when it cannot be registered.
LPCWSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                            HICON hIcon = nullptr);
// Registers the class unless this module has one of that name already; FALSE when it cannot.
BOOL AfxRegisterClass(WNDCLASSEXW* lpWndClass);
// The library's window classes: plain windows, frames and views, and control bars.
extern const WCHAR _afxWnd[];
extern const WCHAR _afxWndFrameOrView[];
extern const WCHAR _afxWndControlBar[];

// --- The standard controls ---
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    BOOL Create(LPCWSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, WPARAM(hIcon), 0)); }
    HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON, 0, 0)); }
    HBITMAP SetBitmap(HBITMAP hBitmap) {
        return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(hBitmap)));
    }
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCWSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    int GetCheck() const { return int(SendMessage(BM_GETCHECK, 0, 0)); }
    void SetCheck(int nCheck) { (void)SendMessage(BM_SETCHECK, WPARAM(nCheck), 0); }
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE, 0, 0)); }
    void SetState(BOOL bHighlight) { (void)SendMessage(BM_SETSTATE, WPARAM(bHighlight), 0); }
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { (void)SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
    HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(hIcon))); }
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void LimitText(int nChars = 0) { (void)SendMessage(EM_LIMITTEXT, WPARAM(nChars), 0); }
    void SetLimitText(UINT nMax) { (void)SendMessage(EM_LIMITTEXT, nMax, 0); }
    UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT, 0, 0)); }
    void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE);
    void GetSel(int& nStartChar, int& nEndChar) const;
    void ReplaceSel(LPCWSTR lpszNewText, BOOL bCanUndo = FALSE) {
        (void)SendMessage(EM_REPLACESEL, WPARAM(bCanUndo), reinterpret_cast<LPARAM>(lpszNewText));
    }
    BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, WPARAM(bReadOnly), 0)); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY, 0, 0)); }
    void SetModify(BOOL bModified = TRUE) { (void)SendMessage(EM_SETMODIFY, WPARAM(bModified), 0); }
    void GetRect(LPRECT lpRect) const { (void)SendMessage(EM_GETRECT, 0, reinterpret_cast<LPARAM>(lpRect)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT, 0, 0)); }
    void SetPasswordChar(WCHAR ch) { (void)SendMessage(EM_SETPASSWORDCHAR, WPARAM(ch), 0); }
};

// --- Dialogs and data exchange ---
class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, AfxParentWnd parent = nullptr);
    explicit CDialog(LPCWSTR templateName, AfxParentWnd parent = nullptr);

    // The value EndDialog was given, or -1 when the template is missing or the window cannot be
    // made.
    virtual INT_PTR DoModal();
    // The next DoModal uses this template in memory instead of a resource.
    BOOL InitModalIndirect(LPCDLGTEMPLATEW dialogTemplate, AfxParentWnd parent = nullptr);
    // Modeless, from the resource module's template or one in memory: the window lives until it
    // is destroyed; FALSE when the template is missing or the window cannot be made.
    virtual BOOL Create(LPCWSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEW lpDialogTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(INT_PTR result);
    void NextDlgCtrl() const { (void)::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { (void)::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* pWndCtrl);

    UINT m_nIDHelp = 0;

protected:
    // The dialog's data exchanged into its controls (UpdateData(FALSE)); TRUE to let the dialog
    // give the focus to its first control.
    virtual BOOL OnInitDialog();
    // The fields taken (UpdateData(TRUE)); the dialog ends with IDOK unless one was refused.
    virtual void OnOK();
    virtual void OnCancel();
    // The message map (a message a handler took answers as a dialog procedure does: the value
    // itself for the messages that return one, else TRUE with the value as the message's
    // result); TRUE when the message was handled, with the dialog procedure's answer.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;
    // Runs the dialog modally from the template: the owner disabled meanwhile and re-enabled,
    // WM_KICKIDLE sent to the dialog whenever its queue is empty, the window destroyed, the end
    // value returned.
    INT_PTR RunModalIndirect(LPCDLGTEMPLATEW dialogTemplate);
    // The template of m_lpszTemplateName in the resource module, null when it has none.
    LPCDLGTEMPLATEW FindTemplate(LPCWSTR lpszTemplateName) const;

    LPCWSTR m_lpszTemplateName = nullptr;
    LPCDLGTEMPLATEW m_lpDialogTemplate = nullptr;
    HWND m_hWndParent = nullptr;
    // Whether the modal loop shows the dialog when its queue first goes empty.
    bool m_bShowOnIdle = true;
    // Whether OK and Cancel clicked end the dialog through OnOK and OnCancel (a sheet's page
    // leaves its sheet's buttons to the sheet).
    bool m_bDialogButtons = true;

    // The procedure that hands a dialog's messages to its object: from WM_INITDIALOG on, the
    // object rides in DWLP_USER and its handle in the thread's map.
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    // Takes the handle at WM_INITDIALOG; the dialog's own procedure then calls OnInitDialog.
    void AttachDialog(HWND dialog);
    // Lets the handle go at WM_NCDESTROY (the object may be gone by then).
    static void DetachDialog(HWND dialog);
};

// One exchange between a window's controls and its members, in either direction.
class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    // The control of the id, remembered as the one the next refusal selects; a missing control
    // ends the exchange (a programmer's mistake, asserted).
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Ends the exchange as refused: the last control gets the focus (an edit's whole text
    // selected) and CUserException is thrown.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// A control bound to a member object, which subclasses it on the first exchange.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
// An edit's or other control's text; a number refused unless the whole text is one (with its
// message: an integer, a positive integer).
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
// A check box's state: 0, 1 or 2 (indeterminate).
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The group of radio buttons starting at nIDC (which has WS_GROUP): the index of the checked
// one, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// At most nChars characters: on load the edit is limited to them, on save a longer text is
// refused with the library's message.
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
// The value lies in [minVal, maxVal], else it is refused with the library's message.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);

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

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

#include "afxdocview_.h"
