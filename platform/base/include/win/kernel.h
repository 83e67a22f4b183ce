// Calls that act on every kind of kernel handle, and the kernel's one arithmetic call.
#pragma once

#include "win/types.h"

extern "C" {
// Closes a file, event, mutex, semaphore, thread or other kernel handle; FALSE with
// ERROR_INVALID_HANDLE for a handle that is not open.
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
// nNumber * nNumerator / nDenominator through 64 bits, rounded half away from zero; -1 for a
// zero denominator or a result outside 32 bits.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
}
