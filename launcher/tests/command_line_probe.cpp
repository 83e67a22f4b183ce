// A program that writes the command line it was started with (GetCommandLineW, UTF-8) to
// <host root>/command-line.txt and ends: what a program the launcher starts is handed.
#include <windows.h>

#include <fstream>

#include "win/plat.h"

int main() {
    const LPCWSTR line = GetCommandLineW();
    std::ofstream(plat::hostRoot() / "command-line.txt", std::ios::binary) << plat::toUtf8(line ? line : u"");
    return 0;
}
