// The windowing calls of the Windows interface layer that the suite needs so far: message
// boxes, the active window, and a table of windows without a display. A message box is
// answered by what the host program or test has set (plat_ui.h); without an answer it cannot
// be shown and returns 0. Windows are records (parent, module instance, slots), not drawn;
// a handle is never reused, so a destroyed window's handle stays dead.
#pragma once

#include "win/types.h"

// Buttons
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
// Icons
#define MB_ICONHAND 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION MB_ICONASTERISK
// Modality and placement
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L

// Answers
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Window styles that decide the parent chain.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
// GetAncestor
#define GA_PARENT 1
#define GA_ROOT 2
// Window slots (negative) and the dialog slots of the extra bytes (64-bit layout).
#define GWLP_HINSTANCE (-6)
#define GWLP_ID (-12)
#define GWLP_USERDATA (-21)
#define DWLP_MSGRESULT 0
#define DWLP_DLGPROC 8
#define DWLP_USER 16

extern "C" {
// An icon from its AND mask (1 bit a pixel) and XOR image (planes x bits a pixel), rows padded
// to 16 bits, top row first; the bits are copied.
WINBASEAPI HICON WINAPI CreateIcon(HINSTANCE hInstance, int nWidth, int nHeight, BYTE cPlanes, BYTE cBitsPixel,
                                   const BYTE* lpbANDbits, const BYTE* lpbXORbits);
WINBASEAPI BOOL WINAPI DestroyIcon(HICON hIcon);
// A window of any class name, recorded with its parent (for WS_CHILD) or owner and the module
// instance; null with ERROR_INVALID_WINDOW_HANDLE for a parent that is not a live window.
WINBASEAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle,
                                       int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam);
// Destroys the window and its child windows.
WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd);
WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd);
WINBASEAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags);
WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex);
// The slot's previous value; 0 with ERROR_INVALID_WINDOW_HANDLE for a dead window.
WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
// The answer the box got, or 0 when it could not be shown.
WINBASEAPI int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType);
// The process has no windows: always null.
WINBASEAPI HWND WINAPI GetActiveWindow();
}

#define MessageBox MessageBoxW
#define CreateWindowEx CreateWindowExW
#define GetWindowLongPtr GetWindowLongPtrW
#define SetWindowLongPtr SetWindowLongPtrW
