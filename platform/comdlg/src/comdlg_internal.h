// What the common dialogs share: the area's own module (whose templates they run) and the
// calling thread's extended error.
#pragma once

#include "win/types.h"

namespace plat::comdlg {

// This library's module handle, under which its templates are found.
HINSTANCE ownModule();
// Sets what CommDlgExtendedError answers next on this thread.
void setError(DWORD code);

}  // namespace plat::comdlg
