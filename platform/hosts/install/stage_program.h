// The suite's programs on the simulated machine, each laid out as its installer lays it out: the
// built program and the libraries it loads copied from beside the host programs into its machine
// folder, its machine values written, so that CreateProcessW of its machine path starts it as
// Windows would. The copy still finds the platform's libraries of the build it came from.
#pragma once

#include <string>
#include <vector>

namespace m714e::hosts {

struct StageableProgram {
    const char16_t* name;                // as m714e-install takes it
    const char16_t* folder;              // its machine folder
    std::vector<const char16_t*> files;  // the program first, then the libraries it loads
    bool (*machineValues)();             // what its installer writes besides the files; may be null
    const char16_t* machineName = nullptr;  // the program's name in its machine folder, when not its own
};

// The language code a program's installer records (contactbook's CBKLANG: "eng", "ger" ...);
// "eng" unless set before staging.
void setStageLanguage(const std::u16string& code);

// The programs that can be staged, in the order m714e-install lists them.
const std::vector<StageableProgram>& stageablePrograms();

// Stages the program of that name and gives its machine path (C:\...). False with the last
// error set: ERROR_FILE_NOT_FOUND for a name no program has (or a file not built), or the error of
// the copy or the value that failed; what was staged before stays.
bool stageProgram(const std::u16string& name, std::u16string& machinePath);

// The machine's fonts, as Windows has them: the installed faces the dialog fonts stand in for,
// copied into C:\Windows\Fonts where the graphics engine finds them, each when it is missing.
bool stageFonts();

}  // namespace m714e::hosts
