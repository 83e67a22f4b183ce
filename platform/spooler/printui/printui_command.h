// printui's command line: split as Windows splits a program's command line, then read as its
// switches and their values.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace printui {

std::vector<std::u16string> splitCommandLine(std::u16string_view line);

struct Command {
    enum class Action { None, InstallDriver, InstallPrinter, TestPage } action = Action::None;
    std::u16string printer, driver, port, inf, architecture, version, sourcePath, base;
    bool quiet = false, useExistingDriver = false, share = false, noShare = false, numberedArchitecture = false;
};

// The command the words give, or nothing for a switch printui does not know, a value missing
// or two actions at once.
std::optional<Command> readCommand(const std::vector<std::u16string>& words);

}  // namespace printui
