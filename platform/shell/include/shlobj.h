// The shell's special folders, mapped to the simulated machine's folders under the host root,
// its change notifications and its folder browser.
#pragma once

#include "unknwn.h"
#include "win/errors.h"
#include "win/types.h"

#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_COMMON_PROGRAMS 0x0017
#define CSIDL_INTERNET_CACHE 0x0020
#define CSIDL_COOKIES 0x0021
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_PROGRAM_FILES_COMMON 0x002B
#define CSIDL_APPDATA 0x001A
#define CSIDL_LOCAL_APPDATA 0x001C
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_COMMON_DOCUMENTS 0x002E
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_MASK 0xFF00

#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// An item list names a folder as the shell hands it out: here one item holding the folder's
// machine path (UTF-16 with its terminator), then the empty item that ends every list. Lists
// come from the shell allocator, the task allocator of COM.
typedef struct _SHITEMID {
    USHORT cb;  // the item's size with this count; 0 ends the list
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

#ifndef M714E_IMALLOC_DEFINED
#define M714E_IMALLOC_DEFINED
// The task allocator's interface: what the shell allocates, this frees.
struct IMalloc : IUnknown {
    STDMETHOD_(void*, Alloc)(SIZE_T cb) = 0;
    STDMETHOD_(void*, Realloc)(void* pv, SIZE_T cb) = 0;
    STDMETHOD_(void, Free)(void* pv) = 0;
    STDMETHOD_(SIZE_T, GetSize)(void* pv) = 0;
    STDMETHOD_(int, DidAlloc)(void* pv) = 0;
    STDMETHOD_(void, HeapMinimize)() = 0;
};
typedef IMalloc* LPMALLOC;
DEFINE_GUID(IID_IMalloc, 0x00000002, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
#endif

// Change notifications: what an application tells the shell it changed.
#define SHCNE_RENAMEITEM 0x00000001L
#define SHCNE_CREATE 0x00000002L
#define SHCNE_DELETE 0x00000004L
#define SHCNE_MKDIR 0x00000008L
#define SHCNE_RMDIR 0x00000010L
#define SHCNE_UPDATEDIR 0x00001000L
#define SHCNE_NETSHARE 0x00000200L
#define SHCNE_NETUNSHARE 0x00000400L
#define SHCNE_ASSOCCHANGED 0x08000000L
#define SHCNF_IDLIST 0x0000
#define SHCNF_PATHA 0x0001
#define SHCNF_PATHW 0x0005
#define SHCNF_FLUSH 0x1000

#ifdef __cplusplus
extern "C" {
#endif

// The folder browser: a modal dialog of the shell with the caller's title above a tree of the
// machine's drives and their folders (those under the host root), its callback told when it
// starts and when the selection changes, and able to set the status text, the selection (a
// path) and whether OK may be pressed. OK gives the chosen folder's item list (freed by
// ILFree or the shell allocator) and its name in pszDisplayName (MAX_PATH units); Cancel gives
// null. BIF_RETURNONLYFSDIRS is always met: every item is a file-system folder.
typedef int(CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
typedef struct _browseinfoW {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;
    LPWSTR pszDisplayName;
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
} BROWSEINFOW, *PBROWSEINFOW, *LPBROWSEINFOW;
#define BIF_RETURNONLYFSDIRS 0x0001
#define BIF_DONTGOBELOWDOMAIN 0x0002
#define BIF_STATUSTEXT 0x0004
#define BIF_NEWDIALOGSTYLE 0x0040
#define BFFM_INITIALIZED 1
#define BFFM_SELCHANGED 2
#define BFFM_ENABLEOK 0x0465  // WM_USER + 101
#define BFFM_SETSELECTIONW 0x0467  // WM_USER + 103
#define BFFM_SETSTATUSTEXTW 0x0468  // WM_USER + 104
#define BFFM_SETSELECTION BFFM_SETSELECTIONW
#define BFFM_SETSTATUSTEXT BFFM_SETSTATUSTEXTW

// Recorded with its event and its first two items as paths (plat_shell.h): SHCNF_PATHW texts,
// SHCNF_PATHA texts in the ANSI code page, SHCNF_IDLIST item lists read as SHGetPathFromIDListW
// reads them.
WINBASEAPI void WINAPI SHChangeNotify(LONG wEventId, UINT uFlags, LPCVOID dwItem1, LPCVOID dwItem2);
WINBASEAPI PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderW(LPBROWSEINFOW lpbi);

// The folder's item list into *ppidl, to be freed by the shell allocator or ILFree. S_OK, or
// E_INVALIDARG for a folder this machine does not know or a null ppidl (then *ppidl is null).
WINBASEAPI HRESULT WINAPI SHGetSpecialFolderLocation(HWND hwndOwner, int nFolder, LPITEMIDLIST* ppidl);
// The path an item list names into pszPath (MAX_PATH units); FALSE, with an empty text, for a
// list that is not a folder's.
WINBASEAPI BOOL WINAPI SHGetPathFromIDListW(LPCITEMIDLIST pidl, LPWSTR pszPath);
// The shell allocator, counted as a COM object though it lives as long as the process.
WINBASEAPI HRESULT WINAPI SHGetMalloc(IMalloc** ppMalloc);
// Frees an item list the shell handed out; null is allowed.
WINBASEAPI void WINAPI ILFree(LPITEMIDLIST pidl);

// The folder's path (at most MAX_PATH units with its terminator) into pszPath. S_OK, or
// E_INVALIDARG for a folder this machine does not know or a null pszPath. The folders always
// exist on the simulated machine: they are made on first use.
WINBASEAPI HRESULT WINAPI SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);
WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathW(HWND hwnd, LPWSTR pszPath, int csidl, BOOL fCreate);
// The same in the ANSI code page; FALSE with an empty text when the path has no ANSI form of
// at most MAX_PATH bytes.
WINBASEAPI BOOL WINAPI SHGetSpecialFolderPathA(HWND hwnd, LPSTR pszPath, int csidl, BOOL fCreate);

#ifdef __cplusplus
}
#endif
