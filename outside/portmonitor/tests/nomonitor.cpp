// A module that loads but is no port monitor: it has no InitializePrintMonitor2.
#include <windows.h>

extern "C" __declspec(dllexport) DWORD WINAPI InitializePrintMonitor(LPWSTR) { return 0; }
