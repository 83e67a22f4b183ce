// The unattended install: a device named on the command line by the Core document's switches,
// a pending driver update announced in the registry, or the Admin document's port value.
#pragma once

#include <windows.h>

#include "InstallerContext.h"

// Message texts of the unattended road.
enum SilentText : UINT {
    kTextNotResolvedCaption = 40459,
    kTextPortValueNotFound = 40545,
    kTextNotResolved = 40817,
    kTextPrinterNotFound = 40820,
    kTextScannerNotFound = 40821,
    kTextNotFoundCaption = 40822,
};

// 1 when the run was handled here, whatever its outcome; 0 when the wizard goes on.
int RunSilentInstall(InstallerContext& record, WString commandLine);
// The value of a switch: the token right behind its name (a File_Path value runs to the next
// slash and loses one trailing space); found reports whether the name occurs at all.
WString SilentSwitchValue(const WString& commandLine, const WString& name, bool pathValue, bool& found);
