// The install program's entry: the medium's folder made current, the install type settled from
// the marker files and the command line, the configuration loaded, one running copy kept, the
// wizards run in the order the install type asks, and the programs the scanner install asked for
// started. Exit code 0 on every path.
#pragma once

#include <windows.h>

#include "InstallerContext.h"

// The single-instance mutex, a named object of the machine.
extern const WCHAR* const kInstallerMutexName;

// The two wizards: the printer path and the scanner path, each run over the run record.
struct InstallerWizards {
    void (*printer)(InstallerContext& record);
    void (*scanner)(InstallerContext& record);
};
// The wizards as far as they are built.
InstallerWizards BuiltWizards();

// Steps 5-6: the marker files of the current folder, then the "/INSTALLTYPE:" switch (the switch
// name in capitals, its token in any case), into the process's settings.
void SettleInstallType(const WCHAR* commandLine);
// Step 8: a page description language the medium does not carry is not the one to use.
void SettlePrintDriver();

// InstallerWinMain of the program file at `programPath`: 0.
int RunInstaller(const WCHAR* programPath, HINSTANCE instance, const WCHAR* commandLine, const InstallerWizards& wizards);
int InstallerWinMain(HINSTANCE instance, HINSTANCE previous, const WCHAR* commandLine, int show);
