// What a program's main window carries beyond its frame and caption: the menu bar, the system
// menu, popup menus tracked headless, keyboard accelerators and the monitors a window lies on.
// Part of winuser.h.
#pragma once

#include "win/types.h"

// WM_SYSCOMMAND: the system menu's commands (the low four bits are the system's own).
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_NEXTWINDOW 0xF040
#define SC_PREVWINDOW 0xF050
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

#define WM_UNINITMENUPOPUP 0x0125
#define HTMENU 5
// WM_MENUSELECT's flags (the high word of wParam); 0xFFFF with a null menu: the menu closed.
#define MF_HILITE 0x00000080L
#define MF_SYSMENU 0x00002000L
#define MF_MOUSESELECT 0x00008000L

// TrackPopupMenu and TrackPopupMenuEx
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_HORIZONTAL 0x0000L
#define TPM_VERTICAL 0x0040L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L
typedef struct tagTPMPARAMS {
    UINT cbSize;
    RECT rcExclude;  // screen coordinates the menu must not cover
} TPMPARAMS, *LPTPMPARAMS;
static_assert(sizeof(TPMPARAMS) == 20);

// Accelerators: the key is a virtual key with FVIRTKEY, else a character code.
DECLARE_HANDLE(HACCEL);
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;
static_assert(sizeof(ACCEL) == 6 && offsetof(ACCEL, key) == 2 && offsetof(ACCEL, cmd) == 4);

// Monitors
#define MONITOR_DEFAULTTONULL 0x00000000
#define MONITOR_DEFAULTTOPRIMARY 0x00000001
#define MONITOR_DEFAULTTONEAREST 0x00000002
#define MONITORINFOF_PRIMARY 0x00000001
#define CCHDEVICENAME 32
typedef struct tagMONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
} MONITORINFO, *LPMONITORINFO;
typedef struct tagMONITORINFOEXW : public tagMONITORINFO {
    WCHAR szDevice[CCHDEVICENAME];
} MONITORINFOEXW, *LPMONITORINFOEXW;
static_assert(sizeof(MONITORINFO) == 40 && sizeof(MONITORINFOEXW) == 104);

extern "C" {
// --- The menu bar (menus_window.cpp) ---
// A top-level window's menu bar lies in its non-client area, below the caption, SM_CYMENU high,
// its items in the menu face; SetMenu changes it (the frame is laid out again), null removes it.
// A child window has none: its hMenu is its id.
WINBASEAPI BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
WINBASEAPI HMENU WINAPI GetMenu(HWND hWnd);
// The bar drawn again after its items changed.
WINBASEAPI BOOL WINAPI DrawMenuBar(HWND hWnd);
// The window's own copy of the system menu (Restore, Move, Size, Minimize, Maximize, Close),
// made on first use; with bRevert the copy goes and null is answered.
WINBASEAPI HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);
// Takes an item out of a menu, by command or position; DeleteMenu also destroys the popup it
// opens, RemoveMenu leaves that to the caller.
WINBASEAPI BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
WINBASEAPI BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

// --- Popup menus (popup_menus.cpp) ---
// Without a display a popup menu is chosen from by the next scripted pick (plat_ui.h), which
// picks an item or dismisses the menu; where it would have opened is kept for the test API.
// The window gets WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_MENUSELECT and WM_EXITMENULOOP; a
// chosen item is posted to it as WM_COMMAND, or answered with TPM_RETURNCMD (0: dismissed).
WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                                      const RECT* prcRect);
WINBASEAPI BOOL WINAPI TrackPopupMenuEx(HMENU hMenu, UINT uFlags, int x, int y, HWND hWnd, LPTPMPARAMS lptpm);

// --- Accelerators (accelerators.cpp) ---
// The module's RT_ACCELERATOR resource of that name as a table; null when there is none.
WINBASEAPI HACCEL WINAPI LoadAcceleratorsW(HINSTANCE hInstance, LPCWSTR lpTableName);
WINBASEAPI HACCEL WINAPI CreateAcceleratorTableW(LPACCEL paccel, int cAccel);
WINBASEAPI BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel);
// A key-down (virtual keys, with exactly the Shift, Ctrl and Alt the entry names) or character
// message that matches an entry is sent to hWnd as WM_COMMAND (1 in the high word), or as
// WM_SYSCOMMAND for a command of its system menu; nonzero then. A command the window's menu holds
// disabled, after WM_INITMENU and WM_INITMENUPOPUP let the window update it, is taken but not sent.
WINBASEAPI int WINAPI TranslateAcceleratorW(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

// --- Monitors (monitors.cpp) ---
// The one simulated screen, whose work area is the whole screen: the monitor for a rectangle,
// point or window on it; off it, null or the one monitor as the flags say.
WINBASEAPI HMONITOR WINAPI MonitorFromRect(LPCRECT lprc, DWORD dwFlags);
WINBASEAPI HMONITOR WINAPI MonitorFromPoint(POINT pt, DWORD dwFlags);
WINBASEAPI HMONITOR WINAPI MonitorFromWindow(HWND hwnd, DWORD dwFlags);
// MONITORINFO or MONITORINFOEXW by cbSize; FALSE with ERROR_INVALID_PARAMETER for another size.
WINBASEAPI BOOL WINAPI GetMonitorInfoW(HMONITOR hMonitor, LPMONITORINFO lpmi);
}
