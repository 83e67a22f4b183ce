// How the host programs say why a step failed: the Windows error by its name and number.
#pragma once

#include <windows.h>

#include <string>

namespace m714e::hosts {

// "ERROR_ACCESS_DENIED (5)"; a code without a known name gives "error 1234".
std::string windowsError(DWORD code);

}  // namespace m714e::hosts
