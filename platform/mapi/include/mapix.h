// Extended MAPI's session and the entry points of MAPI32: initialisation, the logon to a
// profile, and the buffers the library hands out.
#pragma once

#include "mapidefs.h"

#define MAPI_LOGON_UI 0x00000001
#define MAPI_EXTENDED 0x00000020
#define MAPI_USE_DEFAULT 0x00000040
#define MAPI_NO_MAIL 0x00008000
#define MAPI_LOGOFF_UI 0x00000002

struct IMAPISession : IUnknown {
    MAPIMETHOD(OpenAddressBook)(ULONG_PTR ulUIParam, LPCIID lpInterface, ULONG ulFlags, LPADRBOOK* lppAdrBook) = 0;
    MAPIMETHOD(Logoff)(ULONG_PTR ulUIParam, ULONG ulFlags, ULONG ulReserved) = 0;
};
typedef IMAPISession* LPMAPISESSION;

extern "C" {
typedef HRESULT(WINAPI MAPIINITIALIZE)(LPVOID lpMapiInit);
typedef MAPIINITIALIZE* LPMAPIINITIALIZE;
typedef void(WINAPI MAPIUNINITIALIZE)(void);
typedef MAPIUNINITIALIZE* LPMAPIUNINITIALIZE;
typedef HRESULT(WINAPI MAPILOGONEX)(ULONG_PTR ulUIParam, LPTSTR lpszProfileName, LPTSTR lpszPassword, ULONG ulFlags,
                                    LPMAPISESSION* lppSession);
typedef MAPILOGONEX* LPMAPILOGONEX;
typedef SCODE(WINAPI MAPIALLOCATEBUFFER)(ULONG cbSize, LPVOID* lppBuffer);
typedef MAPIALLOCATEBUFFER* LPMAPIALLOCATEBUFFER;
typedef ULONG(WINAPI MAPIFREEBUFFER)(LPVOID lpBuffer);
typedef MAPIFREEBUFFER* LPMAPIFREEBUFFER;
}
