// The machine facts queuewizard decides by.
#include "WizardFacts.h"

#include "MISCRoutines.h"
#include "wtext.h"

namespace QueueWizardFacts {

int OsKind() { return _MISCRoutines().GetOsKind(); }

bool Is64BitWindows() { return _MISCRoutines().Is64BitWindows() != 0; }

const WCHAR* CurrentOsKey() {
    _MISCRoutines misc;
    const int kind = misc.GetOsKind();
    return kind >= 2 && kind <= 5 && misc.Is64BitWindows() ? WTEXT("WINXP64") : WTEXT("WIN2K");
}

void WindowsFolder(WCHAR* out, DWORD chars) {
    if (GetWindowsDirectoryW(out, chars) == 0 && chars) out[0] = 0;
}

void SystemFolder(WCHAR* out, DWORD chars) {
    if (GetSystemDirectoryW(out, chars) == 0 && chars) out[0] = 0;
}

}  // namespace QueueWizardFacts
