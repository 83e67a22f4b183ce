// The Windows Address Book's entry point WABOpen and the object it hands out beside the
// address book, whose buffers the caller frees through it.
#pragma once

#include "mapidefs.h"

struct IWABObject : IUnknown {
    MAPIMETHOD(FreeBuffer)(LPVOID lpBuffer) = 0;
};
typedef IWABObject* LPWABOBJECT;

typedef struct _tagWAB_PARAM {
    ULONG cbSize;
    HWND hwnd;
    LPSTR szFileName;
    ULONG ulFlags;
    GUID guidPSExt;
} WAB_PARAM, *LPWAB_PARAM;

extern "C" {
typedef HRESULT(WINAPI WABOPEN)(LPADRBOOK* lppAdrBook, LPWABOBJECT* lppWABObject, LPWAB_PARAM lpWP, DWORD Reserved2);
typedef WABOPEN* LPWABOPEN;
}
