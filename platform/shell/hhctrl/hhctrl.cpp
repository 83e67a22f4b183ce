// The HTML Help control, "hhctrl.ocx", which programs load by name and bind HtmlHelpW from by
// ordinal 15: the same recorder the shell's HtmlHelpW is.
#include <windows.h>

#include "plat_shell.h"

extern "C" WINBASEAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
    return plat::shell::htmlHelp(hwndCaller, pszFile, uCommand, dwData);
}

MODULE_ORDINALS({15, "HtmlHelpW"});
