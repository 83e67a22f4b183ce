// The module's own resources, as the server's parts read them.
#pragma once

#include <windows.h>

#include "wtext.h"

namespace cbkutil {

constexpr UINT kScanAccountCommentId = 11501;

HINSTANCE ModuleInstance();
// The module's string in that language's table; empty when it has none.
WString ModuleString(UINT id, WORD language);

}  // namespace cbkutil
