// The extended error of the common dialogs, kept per thread as each dialog runs on its caller's.
#include <windows.h>

#include "commdlg.h"
#include "comdlg_internal.h"
#include "win/plat.h"

namespace {
thread_local DWORD t_error = 0;
const char anchor = 0;
}  // namespace

namespace plat::comdlg {
HINSTANCE ownModule() { return plat::moduleFromAddress(&anchor); }
void setError(DWORD code) { t_error = code; }
}  // namespace plat::comdlg

extern "C" WINBASEAPI DWORD WINAPI CommDlgExtendedError(void) { return t_error; }
