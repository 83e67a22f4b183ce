// Message boxes that cannot hang a process no user sees: a service's box goes to the
// interactive user's desktop instead of waiting on a window station nobody looks at.
#pragma once

#include "CXString.h"

namespace ZantoUtilities {

// True unless the process runs on a window station the user sees; true also when the system
// cannot tell (session 0 from 6.0 on is the services' session).
SETUPCORE_API bool MayBeANonInteractiveProcess();
// A message box whose caption names the running program; in a process that may be
// non-interactive without its owner, as a service notification brought to the foreground.
SETUPCORE_API int NoHangDebugMessageBox(HWND owner, const WCHAR* text, const WCHAR* caption, unsigned type);

}  // namespace ZantoUtilities
