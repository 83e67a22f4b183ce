// The record of the job check before despooling (DevQueryPrintEx) as the spooler lays it out:
// its documented layout, which not every SDK's winddiui.h spells.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <cstddef>

struct JobCheckInfo {
    WORD cbSize;
    WORD Level;
    HANDLE hPrinter;
    DEVMODEW* pDevMode;
    LPWSTR pszErrorStr;  // the reason a job is refused, cut to cchErrorStr characters
    DWORD cchErrorStr;
    DWORD cchNeeded;     // the characters the whole reason needs
};
static_assert(offsetof(JobCheckInfo, pszErrorStr) == 3 * sizeof(void*) && offsetof(JobCheckInfo, cchNeeded) == 4 * sizeof(void*) + 4);
