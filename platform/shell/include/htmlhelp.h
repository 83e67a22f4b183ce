// HTML Help, which on this machine opens no viewer: each call is recorded for the tests and
// host programs to read (plat_shell.h).
#pragma once

#include "win/types.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_CLOSE_ALL 0x0012
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_INITIALIZE 0x001C
#define HH_UNINITIALIZE 0x001D

#ifdef __cplusplus
extern "C" {
#endif

// Recorded with its file, command and data. HH_INITIALIZE stores a cookie (not 0) in the DWORD
// dwData points at; HH_UNINITIALIZE takes it back. No help window is made, so the answer is
// null for every command.
WINBASEAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);

#ifdef __cplusplus
}
#endif

#define HtmlHelp HtmlHelpW
