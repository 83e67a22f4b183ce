// CActivityIndicator: a modal busy window with a progress bar, run on a thread of its own while
// the caller works, stepped by a timer or by the caller.
#pragma once

#include <atomic>

#include "CXString.h"

class SETUPCORE_API CActivityIndicator {
public:
    explicit CActivityIndicator(HWND parent);
    CActivityIndicator(HWND parent, CXString title, CXString message, unsigned interval, unsigned range);
    ~CActivityIndicator();
    CActivityIndicator(const CActivityIndicator&) = delete;
    CActivityIndicator& operator=(const CActivityIndicator&) = delete;

    // Closes a window already shown, then shows the new one; an empty message selects the
    // dialog without text, interval 0 steps only on NextActivity.
    void StartActivity(CXString title, CXString message, unsigned interval, unsigned range);
    // One step from the caller's thread.
    void NextActivity();
    // Waits up to 500 ms for a window still starting, closes it, brings the parent back to the
    // front and waits for the window's thread.
    void StopActivity();
    // The window while it is shown, else null.
    HWND GetWindow() const;

    static INT_PTR CALLBACK WndProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

private:
    INT_PTR WndProcHandler(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    void step();
    static DWORD WINAPI threadMain(LPVOID self);

    CXString m_title;
    CXString m_message;
    int m_stepCount;
    int m_lastPosition;
    HANDLE m_thread;
    HCURSOR m_cursor;
    HANDLE m_shown;
    std::atomic<HWND> m_dialog;  // written by the window's thread
    unsigned m_interval;
    unsigned m_range;
    HWND m_parent;
};
