// Conversions between the ANSI code page and UTF-16 with the installer's buffer rules: the
// count written includes the terminator, which is forced into the last written unit. Below both
// CXString and ZantoUtilities, which each convert.
#pragma once

#include "SetupCoreApi.h"

namespace ZantoUtilities {

// Returns the bytes written including the terminator; with a null out and outBytes 0 the size
// needed; 0 when out is given with outBytes 0 or the conversion fails.
SETUPCORE_API int WideCharStrToMultiByteStr(const WCHAR* text, char* out, unsigned outBytes);
// The same in the other direction, counting characters.
SETUPCORE_API int MultiByteStrToWideCharStr(const char* text, WCHAR* out, unsigned outChars);

}  // namespace ZantoUtilities
