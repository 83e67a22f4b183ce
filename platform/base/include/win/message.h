// The system's message formatting: numbered inserts (%1 ... %99, each with an optional !printf
// form!, %s by default) into a caller's text or into the system's texts of error codes.
#pragma once

#include <cstdarg>

#include "win/types.h"

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

extern "C" {
// Returns the characters stored without the terminator; 0 on failure: ERROR_MR_MID_NOT_FOUND
// for a code without a text (message tables of modules hold none here),
// ERROR_INSUFFICIENT_BUFFER when the text does not fit in nSize characters,
// ERROR_INVALID_PARAMETER for an insert number beyond 99 or a missing argument list.
// With ALLOCATE_BUFFER lpBuffer receives a LocalAlloc'd text (at least nSize characters),
// which the caller frees with LocalFree. Inserts read the argument list in their number's order:
// an insert number the text does not use takes one pointer-sized argument. MAX_WIDTH_MASK
// turns the text's own line breaks into spaces (%n still breaks); other widths do not wrap.
WINBASEAPI DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId,
                                       LPWSTR lpBuffer, DWORD nSize, va_list* Arguments);
}

#define FormatMessage FormatMessageW
