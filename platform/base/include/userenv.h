// The user profile's folder (userenv).
#pragma once

#include <windows.h>

extern "C" {
// The folder of the user whose token is given; this machine has one user at a time, the one the
// host setting M714E_USER names, whatever the token. *lpcchSize is the room in characters and
// receives the length with the terminator; FALSE with ERROR_INSUFFICIENT_BUFFER when short.
WINBASEAPI BOOL WINAPI GetUserProfileDirectoryW(HANDLE hToken, LPWSTR lpProfileDir, LPDWORD lpcchSize);
}
