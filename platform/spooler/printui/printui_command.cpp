#include "printui_command.h"

namespace printui {

// The rules of Windows' own split: blanks and tabs separate words outside quotes; 2n
// backslashes before a quote give n and the quote opens or closes, 2n+1 give n and a quote
// character; "" inside a quoted part gives a quote character.
std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
    std::vector<std::u16string> words;
    size_t i = 0;
    const size_t n = line.size();
    for (;;) {
        while (i < n && (line[i] == u' ' || line[i] == u'\t')) ++i;
        if (i >= n) break;
        std::u16string word;
        bool quoted = false;
        while (i < n && (quoted || (line[i] != u' ' && line[i] != u'\t'))) {
            if (line[i] == u'\\') {
                size_t slashes = 0;
                while (i < n && line[i] == u'\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == u'"') {
                    word.append(slashes / 2, u'\\');
                    if (slashes % 2) {
                        word.push_back(u'"');
                        ++i;
                    }
                } else {
                    word.append(slashes, u'\\');
                }
                continue;
            }
            if (line[i] == u'"') {
                if (quoted && i + 1 < n && line[i + 1] == u'"') {
                    word.push_back(u'"');
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            word.push_back(line[i++]);
        }
        words.push_back(std::move(word));
    }
    return words;
}

std::optional<Command> readCommand(const std::vector<std::u16string>& words) {
    Command c;
    auto act = [&](Command::Action a) {
        if (c.action != Command::Action::None && c.action != a) return false;
        c.action = a;
        return true;
    };
    for (size_t i = 0; i < words.size(); ++i) {
        const std::u16string& w = words[i];
        std::u16string* value = nullptr;
        if (w == u"/ia") {
            if (!act(Command::Action::InstallDriver)) return std::nullopt;
        } else if (w == u"/if") {
            if (!act(Command::Action::InstallPrinter)) return std::nullopt;
        } else if (w == u"/k") {
            if (!act(Command::Action::TestPage)) return std::nullopt;
        } else if (w == u"/q") {
            c.quiet = true;
        } else if (w == u"/u") {
            c.useExistingDriver = true;
        } else if (w == u"/Z") {
            c.share = true;
        } else if (w == u"/z") {
            c.noShare = true;
        } else if (w == u"/K") {
            c.numberedArchitecture = true;
        } else if (w == u"/n") {
            value = &c.printer;
        } else if (w == u"/b") {
            value = &c.base;
        } else if (w == u"/m") {
            value = &c.driver;
        } else if (w == u"/r") {
            value = &c.port;
        } else if (w == u"/f") {
            value = &c.inf;
        } else if (w == u"/h") {
            value = &c.architecture;
        } else if (w == u"/v") {
            value = &c.version;
        } else if (w == u"/l") {
            value = &c.sourcePath;
        } else {
            return std::nullopt;
        }
        if (value) {
            if (i + 1 >= words.size() || words[i + 1].empty()) return std::nullopt;
            *value = words[++i];
        }
    }
    if (c.share && c.noShare) return std::nullopt;
    return c;
}

}  // namespace printui
