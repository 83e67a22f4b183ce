// A failed file operation of the library as its result: the Windows error number, with the
// error line of the operation in the log.
#pragma once

#include <afx.h>

#include <string>

#include "wtext.h"

namespace abif {

// Logs "<where>: (cause, 0x<error>, <file>)" at the error level in the area; the error number
// (ERROR_GEN_FAILURE when the exception carries none).
DWORD fileErrorResult(DWORD area, const char* where, const CFileException& e);

// The text in the ANSI code page.
std::string ansiText(const WString& text);

}  // namespace abif
