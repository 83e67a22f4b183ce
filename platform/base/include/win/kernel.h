// Calls that act on every kind of kernel handle, and the kernel's scaling helper.
#pragma once

#include "win/types.h"

extern "C" {
// Closes a file, event, mutex, semaphore, thread or other kernel handle; FALSE with
// ERROR_INVALID_HANDLE for a handle that is not open.
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
// nNumber * nNumerator / nDenominator with a 64-bit product, rounded half away from zero; -1 when
// the denominator is 0 or the result does not fit in an int.
WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);
}
