// InstallerWinMain and its steps.
#include "InstallerEntry.h"

#include <winuser.h>

#include <cstdlib>
#include <cwctype>

#include "AdminMessage.h"
#include "ScannerWizard.h"

const WCHAR* const kInstallerMutexName = WTEXT("ZTOINSTALLER_MUTEX");

namespace {

bool exists(const WCHAR* file) { return GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES; }

bool sameNoCase(WStringView a, const WCHAR* b) {
    const WStringView other(b);
    if (a.size() != other.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(wint_t(a[i])) != std::towupper(wint_t(other[i]))) return false;
    return true;
}

void exitHandler() { ReleaseProcessResources(); }

}  // namespace

InstallerWizards BuiltWizards() { return {RunPrinterWizard, RunScannerWizard}; }

void SettleInstallType(const WCHAR* commandLine) {
    InstallerSettings& s = Installer();
    if (exists(WTEXT("printandscaninstall.txt")))
        s.InstallType = 3;
    else if (exists(WTEXT("scanonlyinstall.txt")))
        s.InstallType = 2;
    if (exists(WTEXT("psonly.txt")))
        s.PclAvailable = 0;
    else if (exists(WTEXT("pclonly.txt")))
        s.PostScriptAvailable = 0;
    const WStringView line(commandLine ? commandLine : WTEXT(""));
    const WStringView name(WTEXT("/INSTALLTYPE:"));
    const size_t at = line.find(name);
    if (at == WStringView::npos) return;
    const size_t start = at + name.size();
    size_t end = start;
    while (end < line.size() && line[end] != WCHAR(' ') && line[end] != WCHAR('/') && line[end] != WCHAR('\n')) ++end;
    const WStringView token = line.substr(start, end - start);
    if (sameNoCase(token, WTEXT("PRINTER_ONLY")))
        s.InstallType = 1;
    else if (sameNoCase(token, WTEXT("SCANNER_ONLY")))
        s.InstallType = 2;
    else if (sameNoCase(token, WTEXT("PRINTER_AND_SCANNER")))
        s.InstallType = 3;
}

void SettlePrintDriver() {
    InstallerSettings& s = Installer();
    if (s.PostScriptAvailable == 0 && s.PrintDriverToUse == 1)
        s.PrintDriverToUse = 2;
    else if (s.PclAvailable == 0 && s.PrintDriverToUse != 1)
        s.PrintDriverToUse = 1;
}

int RunInstaller(const WCHAR* programPath, HINSTANCE instance, const WCHAR* commandLine, const InstallerWizards& wizards) {
    InstallerSettings& s = Installer();
    // 2: the program's folder is the current one; every plain file name is found there.
    WString program(programPath ? programPath : WTEXT(""));
    if (program.size() >= MAX_PATH) program.resize(MAX_PATH - 1);
    const size_t slash = program.rfind(WCHAR('\\'));
    s.ProgramFolder = slash == WString::npos ? WString() : program.substr(0, slash + 1);
    if (!s.ProgramFolder.empty()) (void)SetCurrentDirectoryW(s.ProgramFolder.c_str());
    // 3.
    if (exists(WTEXT("debug.txt"))) MessageBoxW(nullptr, WTEXT("Attach now for debugging."), WTEXT(""), MB_OK);
    // 4-6.
    s.Instance = instance;
    s.CommandLine = commandLine ? commandLine : WTEXT("");
    SettleInstallType(s.CommandLine.c_str());
    // 7.
    InstallerContext record;
    try {
        if (!LoadInstallerConfiguration(record, instance)) return 0;
        // 8-9.
        SettlePrintDriver();
        if (s.InstallType < 1 || s.InstallType > 3) s.InstallType = 1;
        // 10: one running copy; a copy that died holding the mutex does not count.
        if (record.SingleInstance) {
            SetLastError(ERROR_SUCCESS);
            s.InstanceMutex = CreateMutexW(nullptr, TRUE, kInstallerMutexName);
            if (!s.InstanceMutex || GetLastError() == ERROR_ALREADY_EXISTS) {
                if (s.InstanceMutex) CloseHandle(s.InstanceMutex);
                s.InstanceMutex = nullptr;
                return 0;
            }
        }
        // 11.
        if (s.InstallType == 1 || s.InstallType == 3) wizards.printer(record);
        if (s.InstallType == 2 || (s.InstallType == 3 && s.PrinterInstallResult)) wizards.scanner(record);
    } catch (...) {
        // Whatever escapes ends the run quietly; the mutex goes below.
    }
    if (s.InstanceMutex) {
        ReleaseMutex(s.InstanceMutex);
        CloseHandle(s.InstanceMutex);
        s.InstanceMutex = nullptr;
    }
    return 0;
}

int InstallerWinMain(HINSTANCE instance, HINSTANCE, const WCHAR* commandLine, int) {
    // 1: what the process's settings own goes at a normal exit.
    static const bool registered = std::atexit(exitHandler) == 0;
    (void)registered;
    WCHAR program[MAX_PATH] = {};
    (void)GetModuleFileNameW(nullptr, program, MAX_PATH);
    const int result = RunInstaller(program, instance, commandLine, BuiltWizards());
    ReleaseProcessResources();
    return result;
}
