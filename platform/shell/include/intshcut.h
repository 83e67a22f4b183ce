// The Internet shortcut object: an address saved through its IPersistFile as a ".url" file, the
// INI form with the address under [InternetShortcut].
#pragma once

#include "objidl.h"

// Flags of SetURL: an address without a scheme gets one guessed from its start ("www." http,
// "ftp." ftp), or the default one (http).
#define IURL_SETURL_FL_GUESS_PROTOCOL 0x0001
#define IURL_SETURL_FL_USE_DEFAULT_PROTOCOL 0x0002

#define URL_E_INVALID_SYNTAX ((HRESULT)0x80041001L)

struct IUniformResourceLocatorW : IUnknown {
    STDMETHOD(SetURL)(LPCWSTR pcszURL, DWORD dwInFlags) = 0;
    // The address in memory of the task allocator, which the caller frees; S_FALSE with null for none.
    STDMETHOD(GetURL)(LPWSTR* ppszURL) = 0;
    STDMETHOD(InvokeCommand)(void* purlici) = 0;
};

DEFINE_GUID(CLSID_InternetShortcut, 0xFBF23B40, 0xE3F0, 0x101B, 0x84, 0x88, 0x00, 0xAA, 0x00, 0x3E, 0x56, 0xF8);
DEFINE_GUID(IID_IUniformResourceLocatorW, 0xCABB0DA0, 0xDA57, 0x11CF, 0x99, 0x74, 0x00, 0x20, 0xAF, 0xD7, 0x97, 0x62);
