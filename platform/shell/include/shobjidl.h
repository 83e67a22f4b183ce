// The shell's link object: a shortcut to a file, saved through its IPersistFile in the public
// shell-link format (".lnk").
#pragma once

#include "objidl.h"

struct _WIN32_FIND_DATAW;

// Flags of IShellLinkW::GetPath.
#define SLGP_SHORTPATH 0x0001
#define SLGP_UNCPRIORITY 0x0002
#define SLGP_RAWPATH 0x0004

struct IShellLinkW : IUnknown {
    STDMETHOD(GetPath)(LPWSTR pszFile, int cch, struct _WIN32_FIND_DATAW* pfd, DWORD fFlags) = 0;
    STDMETHOD(GetIDList)(void** ppidl) = 0;
    STDMETHOD(SetIDList)(const void* pidl) = 0;
    STDMETHOD(GetDescription)(LPWSTR pszName, int cch) = 0;
    STDMETHOD(SetDescription)(LPCWSTR pszName) = 0;
    STDMETHOD(GetWorkingDirectory)(LPWSTR pszDir, int cch) = 0;
    STDMETHOD(SetWorkingDirectory)(LPCWSTR pszDir) = 0;
    STDMETHOD(GetArguments)(LPWSTR pszArgs, int cch) = 0;
    STDMETHOD(SetArguments)(LPCWSTR pszArgs) = 0;
    STDMETHOD(GetHotkey)(WORD* pwHotkey) = 0;
    STDMETHOD(SetHotkey)(WORD wHotkey) = 0;
    STDMETHOD(GetShowCmd)(int* piShowCmd) = 0;
    STDMETHOD(SetShowCmd)(int iShowCmd) = 0;
    STDMETHOD(GetIconLocation)(LPWSTR pszIconPath, int cch, int* piIcon) = 0;
    STDMETHOD(SetIconLocation)(LPCWSTR pszIconPath, int iIcon) = 0;
    STDMETHOD(SetRelativePath)(LPCWSTR pszPathRel, DWORD dwReserved) = 0;
    STDMETHOD(Resolve)(HWND hwnd, DWORD fFlags) = 0;
    STDMETHOD(SetPath)(LPCWSTR pszFile) = 0;
};

DEFINE_GUID(CLSID_ShellLink, 0x00021401, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
DEFINE_GUID(IID_IShellLinkW, 0x000214F9, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
