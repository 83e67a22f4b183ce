// The global atom table: a 16-bit number for a text, shared by the windows and libraries of the
// process (on Windows by everything of the window station; here every caller sits in one).
#pragma once

#include "win/types.h"

extern "C" {
// The atom of the text, counted once more when it is already in the table (case is ignored);
// 0 with ERROR_INVALID_PARAMETER for a null or empty text or one longer than 255 characters.
// "#n" is the integer atom n (1 to 0xBFFF) and is not counted.
WINBASEAPI ATOM WINAPI GlobalAddAtomW(LPCWSTR lpString);
// The atom of the text without counting it; 0 with ERROR_FILE_NOT_FOUND when it is not there.
WINBASEAPI ATOM WINAPI GlobalFindAtomW(LPCWSTR lpString);
// Drops one count; the atom goes with its last. 0 on success, the atom itself when it is no atom
// of the table (ERROR_INVALID_HANDLE). Integer atoms are always "deleted".
WINBASEAPI ATOM WINAPI GlobalDeleteAtom(ATOM nAtom);
// The text of the atom into the buffer, cut to fit; its length, 0 for an unknown atom.
WINBASEAPI UINT WINAPI GlobalGetAtomNameW(ATOM nAtom, LPWSTR lpBuffer, int nSize);
}

#define GlobalAddAtom GlobalAddAtomW
#define GlobalFindAtom GlobalFindAtomW
#define GlobalGetAtomName GlobalGetAtomNameW
