// Calls that act on every kind of kernel handle, and the kernel's one arithmetic call.
#pragma once

#include "win/types.h"

extern "C" {
// Closes a file, event, mutex, semaphore, thread or other kernel handle; FALSE with
// ERROR_INVALID_HANDLE for a handle that is not open.
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002
// A second handle on the same object, within this process (both process handles
// GetCurrentProcess()); DUPLICATE_CLOSE_SOURCE closes the first.
WINBASEAPI BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                                       LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle,
                                       DWORD dwOptions);
// nNumber * nNumerator / nDenominator through 64 bits, rounded half away from zero; -1 for a
// zero denominator or a result outside 32 bits.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
}
