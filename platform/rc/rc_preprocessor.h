// The part of the C preprocessor resource scripts use: #include of headers that #define ids,
// object-like #define/#undef, #ifdef/#ifndef/#else/#endif, comments and line splicing. Its
// output is the script's active lines; macros are expanded later, where a number is expected.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "rc_error.h"

namespace rc {

struct SourceLine {
    std::string text;  // comments removed, continuation lines joined
    Location where;
};

struct Define {
    std::string value;  // the replacement text, trimmed
    Location where;
    bool functionLike = false;
};

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::filesystem::path> includeDirs);

    // Defines NAME as if by "#define NAME value".
    void define(const std::string& name, const std::string& value);
    // Reads a script and everything it includes, appending its active lines.
    void run(const std::filesystem::path& file);

    const std::vector<SourceLine>& lines() const { return lines_; }
    const std::map<std::string, Define>& defines() const { return defines_; }
    // Every file read, the scripts first: what the output depends on.
    const std::vector<std::filesystem::path>& filesRead() const { return filesRead_; }

private:
    struct Conditional {
        bool parentActive;
        bool active;
        bool seenElse;
    };

    void process(const std::filesystem::path& file, int depth);
    void directive(const std::string& text, const Location& where, const std::filesystem::path& file,
                   std::vector<Conditional>& conditionals, int depth);
    std::filesystem::path findInclude(const std::string& name, bool quoted, const std::filesystem::path& from) const;

    std::vector<std::filesystem::path> includeDirs_;
    std::vector<SourceLine> lines_;
    std::map<std::string, Define> defines_;
    std::vector<std::filesystem::path> filesRead_;
    std::set<std::filesystem::path> onceOnly_;
};

}  // namespace rc
