// m714e-install: puts a program of the suite on the simulated machine as its installer would.
//   m714e-install <program> [--language CODE]   stages it and prints the machine path it was staged to
//   m714e-install list        the programs it stages, each with its machine folder
// Exit status: 0 done, 1 staging failed (the reason on standard error), 2 a command line it does
// not know.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "stage_program.h"
#include "win/plat.h"

namespace {

constexpr char kUsage[] =
    "usage: m714e-install <program> [--language CODE]\n"
    "                                 stage a program of the suite on the simulated machine and print its\n"
    "                                 machine path ($M714E_HOST_ROOT, else ~/.m714e/host); CODE is the\n"
    "                                 language its installer records (contactbook, launcher: eng, ger ...)\n"
    "       m714e-install list        the programs it stages and their machine folders\n";

int usage(bool asked) {
    std::fputs(kUsage, asked ? stdout : stderr);
    return asked ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[2], "--language") == 0) {
        const std::string code = argv[3];
        if (code.empty() || code.size() > 3) return usage(false);
        m714e::hosts::setStageLanguage(plat::fromUtf8(code));
    } else if (argc != 2) {
        return usage(false);
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") return usage(true);
    if (command == "list") {
        for (const auto& p : m714e::hosts::stageablePrograms())
            std::printf("%s\t%s\n", plat::toUtf8(p.name).c_str(), plat::toUtf8(p.folder).c_str());
        return 0;
    }
    if (command.empty() || command[0] == '-') return usage(false);
    std::u16string path;
    if (!m714e::hosts::stageProgram(plat::fromUtf8(command), path)) {
        const DWORD error = GetLastError();
        std::fprintf(stderr, "m714e-install: %s could not be staged: %s (error %lu)\n", command.c_str(),
                     error == ERROR_FILE_NOT_FOUND ? "no such program of the suite, or it was not built"
                                                   : "a file or value could not be written",
                     static_cast<unsigned long>(error));
        return 1;
    }
    std::printf("%s\n", plat::toUtf8(path).c_str());
    return 0;
}
