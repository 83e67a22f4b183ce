// The shell's execution and file-drop calls. Nothing of the machine is opened: every request is
// recorded (plat_shell.h); a program of the suite's own folder of programs is started, an address
// or a document with an opener is answered as opened, and file drops come from the test API.
#pragma once

#include <cstddef>

#include "win/types.h"

DECLARE_HANDLE(HDROP);

// ShellExecute's answers at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_DLLNOTFOUND 32
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_DDETIMEOUT 28
#define SE_ERR_DDEFAIL 29
#define SE_ERR_DDEBUSY 30
#define SE_ERR_NOASSOC 31

#define SEE_MASK_DEFAULT 0x00000000
#define SEE_MASK_CLASSNAME 0x00000001
#define SEE_MASK_CLASSKEY 0x00000003
#define SEE_MASK_IDLIST 0x00000004
#define SEE_MASK_INVOKEIDLIST 0x0000000C
#define SEE_MASK_HOTKEY 0x00000020
#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_CONNECTNETDRV 0x00000080
#define SEE_MASK_NOASYNC 0x00000100
#define SEE_MASK_FLAG_DDEWAIT SEE_MASK_NOASYNC
#define SEE_MASK_DOENVSUBST 0x00000200
#define SEE_MASK_FLAG_NO_UI 0x00000400
#define SEE_MASK_UNICODE 0x00004000
#define SEE_MASK_NO_CONSOLE 0x00008000
#define SEE_MASK_ASYNCOK 0x00100000
#define SEE_MASK_NOQUERYCLASSSTORE 0x01000000
#define SEE_MASK_WAITFORINPUTIDLE 0x02000000
#define SEE_MASK_FLAG_LOG_USAGE 0x04000000

typedef struct _SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;  // out: the answer ShellExecuteW would give
    void* lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;  // out, with SEE_MASK_NOCLOSEPROCESS: the program started, or null
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

typedef struct _SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    union {
        HANDLE hIcon;
        HANDLE hMonitor;
    };
    HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;

static_assert(sizeof(SHELLEXECUTEINFOW) == 112 && sizeof(SHELLEXECUTEINFOA) == 112);
static_assert(offsetof(SHELLEXECUTEINFOW, hwnd) == 8 && offsetof(SHELLEXECUTEINFOW, lpFile) == 24 &&
              offsetof(SHELLEXECUTEINFOW, nShow) == 48 && offsetof(SHELLEXECUTEINFOW, hInstApp) == 56 &&
              offsetof(SHELLEXECUTEINFOW, dwHotKey) == 88 && offsetof(SHELLEXECUTEINFOW, hProcess) == 104);

// The block a WM_DROPFILES handle holds: this header, then the names, each terminated, and an
// empty one.
typedef struct _DROPFILES {
    DWORD pFiles;  // offset of the first name from the block's start
    POINT pt;      // where the drop was, in the client area unless fNC
    BOOL fNC;
    BOOL fWide;    // the names are UTF-16 (else ANSI)
} DROPFILES, *LPDROPFILES;

static_assert(sizeof(DROPFILES) == 20 && offsetof(DROPFILES, fWide) == 16);

// What SHGetFileInfoW tells of a file; only SHGFI_EXETYPE is answered here, as the call's result.
#define SHGFI_EXETYPE 0x000002000
typedef struct _SHFILEINFOW {
    HICON hIcon;
    int iIcon;
    DWORD dwAttributes;
    WCHAR szDisplayName[MAX_PATH];
    WCHAR szTypeName[80];
} SHFILEINFOW;
static_assert(sizeof(SHFILEINFOW) == 696);

// --- The notification area ---
#define NIM_ADD 0x00000000
#define NIM_MODIFY 0x00000001
#define NIM_DELETE 0x00000002
#define NIM_SETFOCUS 0x00000003
#define NIM_SETVERSION 0x00000004
#define NIF_MESSAGE 0x00000001
#define NIF_ICON 0x00000002
#define NIF_TIP 0x00000004
#define NIF_STATE 0x00000008
#define NIF_INFO 0x00000010
#define NIF_GUID 0x00000020

typedef struct _NOTIFYICONDATAW {
    DWORD cbSize;
    HWND hWnd;
    UINT uID;
    UINT uFlags;
    UINT uCallbackMessage;
    HICON hIcon;
    WCHAR szTip[128];
    DWORD dwState;
    DWORD dwStateMask;
    WCHAR szInfo[256];
    union {
        UINT uTimeout;
        UINT uVersion;
    };
    WCHAR szInfoTitle[64];
    DWORD dwInfoFlags;
    GUID guidItem;
    HICON hBalloonIcon;
} NOTIFYICONDATAW, *PNOTIFYICONDATAW;

#ifndef FIELD_OFFSET
#define FIELD_OFFSET(type, field) ((LONG)offsetof(type, field))
#endif
// The record's sizes of the shell's versions before the last: the first one's tip has 64
// characters, the later ones 128.
#define NOTIFYICONDATAW_V1_SIZE FIELD_OFFSET(NOTIFYICONDATAW, szTip[64])
#define NOTIFYICONDATAW_V2_SIZE FIELD_OFFSET(NOTIFYICONDATAW, guidItem)
#define NOTIFYICONDATAW_V3_SIZE FIELD_OFFSET(NOTIFYICONDATAW, hBalloonIcon)

#ifdef __cplusplus
extern "C" {
#endif

// With SHGFI_EXETYPE: 0 for a file that is no program, MAKELONG('MZ', 0) for a batch or command
// file, MAKELONG('PE', version) for a windowed program (the suite's programs, built here as host
// programs, answer version 6.0) and MAKELONG('PE', 0) for a console one; every other request 0.
WINBASEAPI DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR pszPath, DWORD dwFileAttributes, SHFILEINFOW* psfi, UINT cbFileInfo,
                                           UINT uFlags);

// Above 32 when the request was taken; SE_ERR_FNF for a file that is not there (SE_ERR_PNF its
// folder), SE_ERR_NOASSOC for a document nothing opens.
WINBASEAPI HINSTANCE WINAPI ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                                          LPCWSTR lpDirectory, INT nShowCmd);
WINBASEAPI HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                                          LPCSTR lpDirectory, INT nShowCmd);
// TRUE when taken (hInstApp above 32), else FALSE with hInstApp the answer and the last error
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or ERROR_NO_ASSOCIATION; ERROR_INVALID_PARAMETER for
// a bad cbSize.
WINBASEAPI BOOL WINAPI ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo);
WINBASEAPI BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);

// Sets or clears WS_EX_ACCEPTFILES, which lets drops reach the window.
WINBASEAPI void WINAPI DragAcceptFiles(HWND hWnd, BOOL fAccept);
// iFile 0xFFFFFFFF: the number of names. lpszFile null: the length of name iFile. Otherwise the
// name, cut to cch - 1 characters and terminated; the characters copied. 0 for no such name.
WINBASEAPI UINT WINAPI DragQueryFileW(HDROP hDrop, UINT iFile, LPWSTR lpszFile, UINT cch);
WINBASEAPI UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch);
// Where the drop was; TRUE when in the client area.
WINBASEAPI BOOL WINAPI DragQueryPoint(HDROP hDrop, POINT* ppt);
// Frees the drop's block.
WINBASEAPI void WINAPI DragFinish(HDROP hDrop);
// Adds, changes or deletes the window's icon of that id in the notification area; FALSE when
// the record's size is none of the shell's, the window is no window, or (NIM_ADD) the icon is
// there already or (NIM_MODIFY, NIM_DELETE) is not.
WINBASEAPI BOOL WINAPI Shell_NotifyIconW(DWORD dwMessage, PNOTIFYICONDATAW lpData);

#ifdef __cplusplus
}
#endif

#define SHELLEXECUTEINFO SHELLEXECUTEINFOW
#define LPSHELLEXECUTEINFO LPSHELLEXECUTEINFOW
#define ShellExecute ShellExecuteW
#define SHGetFileInfo SHGetFileInfoW
#define SHFILEINFO SHFILEINFOW
#define ShellExecuteEx ShellExecuteExW
#define DragQueryFile DragQueryFileW
#define NOTIFYICONDATA NOTIFYICONDATAW
#define PNOTIFYICONDATA PNOTIFYICONDATAW
#define Shell_NotifyIcon Shell_NotifyIconW
