// The machine facts queuewizard decides by.
#include "WizardFacts.h"

#include "MISCRoutines.h"
#include "wtext.h"

namespace QueueWizardFacts {

WString QuotedArgument(const WCHAR* text) {
    WString out = WTEXT("\"");
    size_t backslashes = 0;
    for (const WCHAR* c = text ? text : WTEXT(""); *c; ++c) {
        if (*c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote stand for themselves only when doubled.
        out.append(*c == '"' ? backslashes * 2 + 1 : backslashes, WCHAR('\\'));
        backslashes = 0;
        out.push_back(*c);
    }
    out.append(backslashes * 2, WCHAR('\\'));
    out += WTEXT("\"");
    return out;
}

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
