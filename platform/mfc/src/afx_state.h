// The state the library keeps per thread (the map of window and menu handles to their objects,
// the message being handled, the window being made, the window whose control notifications a
// data exchange holds back), and the library's own strings. Shared by the library's sources only.
#pragma once

#include "afxwin.h"

#include <memory>
#include <unordered_map>

// Hands a message to the object's WindowProc as the window procedure does.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

namespace afx {

struct ThreadState {
    ThreadState() = default;
    ThreadState(const ThreadState&) = delete;
    ThreadState& operator=(const ThreadState&) = delete;
    ~ThreadState();

    std::unordered_map<HWND, CWnd*> permanentWindows;
    std::unordered_map<HWND, std::unique_ptr<CWnd>> temporaryWindows;
    std::unordered_map<HMENU, CMenu*> permanentMenus;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporaryMenus;
    // The object whose window CreateEx is making, until its first message attaches it.
    CWnd* creating = nullptr;
    // The message being handled, for Default.
    MSG current{};
    // A data exchange runs for this window: its controls' notifications are held back.
    HWND lockedOut = nullptr;
    // A dialog's default handling is running for this message: its procedure lets it pass.
    HWND dialogDefaultWindow = nullptr;
    UINT dialogDefaultMessage = 0;
    // The thread's object (the application on its main thread).
    CWinThread* thread = nullptr;
};

ThreadState& state();

// The library's own string: from the resource module when it has one of the id, else the
// library's English text; empty for an id the library does not know.
CString frameworkString(UINT nID);
// The text with %1 and %2 replaced.
CString formatInserts(const CString& format, LPCWSTR first, LPCWSTR second = nullptr);

// Whether the class name is one of the library's window classes registered by this module.
LPCWSTR registeredClass(LPCWSTR base, UINT style, HBRUSH background, HICON icon);

// Calls the handler of a window-message entry; TRUE when it was called.
BOOL dispatchWindowEntry(CWnd* pWnd, const AFX_MSGMAP_ENTRY* entry, UINT message, WPARAM wParam, LPARAM lParam,
                         LRESULT* pResult);

}  // namespace afx
