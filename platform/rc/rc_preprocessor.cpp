// Preprocessing of resource scripts and the headers they include.
#include "rc_preprocessor.h"

#include <cctype>
#include <fstream>
#include <sstream>

namespace rc {

namespace {

constexpr int kMaxIncludeDepth = 32;

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// Splits off a leading identifier; empty when the text does not start with one.
std::string takeIdentifier(const std::string& text, size_t& at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    size_t start = at;
    if (at < text.size() && isIdentStart(text[at]))
        while (at < text.size() && isIdentChar(text[at])) ++at;
    return text.substr(start, at - start);
}

// Removes // and /* */ comments from one logical line, outside string literals; a block
// comment left open carries on into the next line.
std::string stripComments(const std::string& line, bool& inBlockComment) {
    std::string out;
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (inBlockComment) {
            if (c == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                inBlockComment = false;
                ++i;
                out += ' ';
            }
            continue;
        }
        if (inString) {
            out += c;
            if (c == '\\' && i + 1 < line.size()) {
                out += line[++i];
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
            out += c;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '/') {
            break;
        } else if (c == '/' && i + 1 < line.size() && line[i + 1] == '*') {
            inBlockComment = true;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Preprocessor::Preprocessor(std::vector<std::filesystem::path> includeDirs) : includeDirs_(std::move(includeDirs)) {}

void Preprocessor::define(const std::string& name, const std::string& value) {
    defines_[name] = Define{trim(value), Location{"<command line>", 0}, false};
}

void Preprocessor::run(const std::filesystem::path& file) { process(file, 0); }

std::filesystem::path Preprocessor::findInclude(const std::string& name, bool quoted,
                                                const std::filesystem::path& from) const {
    std::error_code ec;
    if (quoted) {
        auto beside = from.parent_path() / name;
        if (std::filesystem::is_regular_file(beside, ec)) return beside;
    }
    for (const auto& dir : includeDirs_) {
        auto candidate = dir / name;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return {};
}

void Preprocessor::process(const std::filesystem::path& file, int depth) {
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    if (onceOnly_.count(canonical)) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) throw Error(Location{}, "cannot open " + file.string());
    filesRead_.push_back(file);
    std::stringstream content;
    content << in.rdbuf();

    std::vector<Conditional> conditionals;
    bool inBlockComment = false;
    std::string physical;
    int lineNo = 0;
    std::istringstream lines(content.str());
    while (std::getline(lines, physical)) {
        ++lineNo;
        Location where{file.string(), lineNo};
        std::string logical;
        // Backslash-newline joins lines before anything else, as in C.
        for (;;) {
            if (!physical.empty() && physical.back() == '\r') physical.pop_back();
            if (physical.empty() || physical.back() != '\\') {
                logical += physical;
                break;
            }
            physical.pop_back();
            logical += physical;
            if (!std::getline(lines, physical)) break;
            ++lineNo;
        }
        if (where.line == 1 && logical.compare(0, 3, "\xEF\xBB\xBF") == 0) logical.erase(0, 3);  // UTF-8 BOM
        const bool commentBefore = inBlockComment;
        std::string text = trim(stripComments(logical, inBlockComment));
        if (text.empty()) continue;
        if (!commentBefore && text[0] == '#') {
            directive(text.substr(1), where, file, conditionals, depth);
            continue;
        }
        if (conditionals.empty() || conditionals.back().active) lines_.push_back(SourceLine{text, where});
    }
    if (inBlockComment) throw Error(Location{file.string(), lineNo}, "unterminated comment");
    if (!conditionals.empty()) throw Error(Location{file.string(), lineNo}, "#if without #endif");
}

void Preprocessor::directive(const std::string& text, const Location& where, const std::filesystem::path& file,
                             std::vector<Conditional>& conditionals, int depth) {
    size_t at = 0;
    const std::string name = takeIdentifier(text, at);
    const std::string rest = trim(text.substr(at));
    const bool active = conditionals.empty() || conditionals.back().active;

    if (name == "ifdef" || name == "ifndef") {
        size_t p = 0;
        std::string macro = takeIdentifier(rest, p);
        if (macro.empty() || !trim(rest.substr(p)).empty()) throw Error(where, "#" + name + " needs one macro name");
        bool defined = defines_.count(macro) != 0;
        conditionals.push_back(Conditional{active, active && (name == "ifdef" ? defined : !defined), false});
        return;
    }
    if (name == "else") {
        if (conditionals.empty() || conditionals.back().seenElse) throw Error(where, "#else without #if");
        Conditional& c = conditionals.back();
        c.seenElse = true;
        c.active = c.parentActive && !c.active;
        return;
    }
    if (name == "endif") {
        if (conditionals.empty()) throw Error(where, "#endif without #if");
        conditionals.pop_back();
        return;
    }
    if (name == "if" || name == "elif") {
        // Only the nesting of a skipped block matters; an expression to evaluate does not.
        if (name == "if" && !active) {
            conditionals.push_back(Conditional{false, false, false});
            return;
        }
        if (name == "elif" && !conditionals.empty() && !conditionals.back().parentActive) return;
        throw Error(where, "#" + name + " is not supported here; use #ifdef or #ifndef");
    }
    if (!active) return;  // other directives in a skipped block are not looked at

    if (name == "define") {
        size_t p = 0;
        std::string macro = takeIdentifier(rest, p);
        if (macro.empty()) throw Error(where, "#define needs a macro name");
        Define d{trim(rest.substr(p)), where, p < rest.size() && rest[p] == '('};
        defines_[macro] = std::move(d);
    } else if (name == "undef") {
        size_t p = 0;
        std::string macro = takeIdentifier(rest, p);
        if (macro.empty()) throw Error(where, "#undef needs a macro name");
        defines_.erase(macro);
    } else if (name == "include") {
        if (rest.size() < 2 || !((rest.front() == '"' && rest.back() == '"') || (rest.front() == '<' && rest.back() == '>')))
            throw Error(where, "#include needs \"file\" or <file>");
        const bool quoted = rest.front() == '"';
        const std::string header = rest.substr(1, rest.size() - 2);
        if (depth + 1 >= kMaxIncludeDepth) throw Error(where, "#include nested too deeply");
        std::filesystem::path found = findInclude(header, quoted, file);
        if (found.empty()) {
            // System headers (<windows.h>, <winres.h>...) only bring the LANG_/SUBLANG_ and
            // other names rcc knows built in.
            if (!quoted) return;
            throw Error(where, "cannot find include file " + header);
        }
        process(found, depth + 1);
    } else if (name == "pragma") {
        // code_page and friends: scripts are read as UTF-8 whatever they declare.
        size_t p = 0;
        if (takeIdentifier(rest, p) == "once") {
            std::error_code ec;
            onceOnly_.insert(std::filesystem::weakly_canonical(file, ec));
        }
    } else if (name == "error") {
        throw Error(where, "#error " + rest);
    } else {
        throw Error(where, "unknown directive #" + name);
    }
}

}  // namespace rc
