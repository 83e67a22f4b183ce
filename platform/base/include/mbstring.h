// The C run time's multi-byte string functions, in the multi-byte code page the run time starts
// with: the ANSI code page ($M714E_ACP).
#pragma once

#include "win/types.h"

extern "C" {
// Compares two multi-byte strings ignoring case: a lead byte and its trail byte are one
// character; each character is compared by its code in the code page after its lower-case
// mapping (a character without one in the code page stays as it is). <0, 0 or >0; with a null
// string errno is EINVAL and the answer 0x7fffffff.
WINBASEAPI int __cdecl _mbsicmp(const unsigned char* a, const unsigned char* b);
}
