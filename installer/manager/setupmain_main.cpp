// setupmain.exe: the install program of the medium. Its command line after the program's own
// name goes to InstallerWinMain; it always ends with 0.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "InstallerEntry.h"

namespace {

// The text after the program's name (quoted or not) and the blanks behind it.
const WCHAR* afterProgramName(const WCHAR* line) {
    if (!line) return WTEXT("");
    if (*line == WCHAR('"')) {
        ++line;
        while (*line && *line != WCHAR('"')) ++line;
        if (*line) ++line;
    } else {
        while (*line && *line != WCHAR(' ') && *line != WCHAR('\t')) ++line;
    }
    while (*line == WCHAR(' ') || *line == WCHAR('\t')) ++line;
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "/?") == 0)) {
        std::puts("usage: setupmain [/INSTALLTYPE:PRINTER_ONLY|SCANNER_ONLY|PRINTER_AND_SCANNER] [silent switches]\n"
                  "       installs the M714e from the medium it lies on, as its configuration documents say;\n"
                  "       it always ends with exit code 0 (a second copy, a refusal and a cancelled install too)");
        return 0;
    }
    return InstallerWinMain(GetModuleHandleW(nullptr), nullptr, afterProgramName(GetCommandLineW()), SW_SHOWNORMAL);
}
