// Calls that act on every kind of kernel handle.
#pragma once

#include "win/types.h"

extern "C" {
// Closes a file, event, mutex, semaphore, thread or other kernel handle; FALSE with
// ERROR_INVALID_HANDLE for a handle that is not open.
WINBASEAPI BOOL WINAPI CloseHandle(HANDLE hObject);
}
