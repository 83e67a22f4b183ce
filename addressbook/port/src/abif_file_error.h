// A failed file operation of the library as its result: the Windows error number, with the
// error line of the operation in the log.
#pragma once

#include <afx.h>

#include <functional>
#include <string>

#include "wtext.h"

namespace abif {

// Logs "<where>: (cause, 0x<error>, <file>)" at the error level in the area; the error number
// (ERROR_GEN_FAILURE when the exception carries none).
DWORD fileErrorResult(DWORD area, const char* where, const CFileException& e);

// Makes a file whole beside path (f opened there with openFlags, write filling it) and only then
// puts it in path's place, so that a failure at any step leaves path as it was and no side file
// behind. Side files of path that writers killed while writing left are deleted first. 0, or the
// failed step's file error through fileErrorResult.
DWORD replaceWhole(LPCWSTR path, CFile& f, UINT openFlags, DWORD area, const char* where,
                   const std::function<void()>& write);

// The text in the ANSI code page.
std::string ansiText(const WString& text);

}  // namespace abif
