// The machine facts queuewizard decides by: the OS kind, 64-bit Windows and the current OS key
// ("WINXP64" for OS kinds 2 to 5 on 64-bit Windows, "WIN2K" otherwise). They are read from the
// helper class's slots 35 and 36 each time they are asked, so one process sees a host setting
// changed between installs.
#pragma once

#include <windows.h>

#include "wtext.h"

namespace QueueWizardFacts {

// The show command printui's entry is called with (a normal window, Windows' SW_SHOW).
inline constexpr UINT kShowCommand = 5;

int OsKind();
// The text as one argument of a command line, in double quotes, read back whole by Windows'
// command-line rules (a quote inside after a backslash, backslashes before a quote doubled).
WString QuotedArgument(const WCHAR* text);
bool Is64BitWindows();
const WCHAR* CurrentOsKey();
// The Windows and system folders (without a trailing backslash).
void WindowsFolder(WCHAR* out, DWORD chars);
void SystemFolder(WCHAR* out, DWORD chars);

}  // namespace QueueWizardFacts
