// The program driver's step language: a verb and its arguments a line, words apart, a text in
// double quotes (\" and \\ inside them) where it holds blanks. `type`, `expect` and `tree` take
// the rest of their line after the control id as one argument.
#include "plat_ui_driver.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "ui_state.h"

namespace plat::ui::driver {

namespace {

// `control`: a control's id, or a path of ids (<id>/<id>...) to one inside another.
enum class Arg { any, number, control, text, key, message, onOff, modifier, listKey, menuState, pick, trayClick };

struct Verb {
    const char* name;
    int minArgs;
    int maxArgs;  // -1: any number more of the last kind
    std::vector<Arg> kinds;
    bool restIsText;  // the argument after the control id is the rest of the line
};

const std::vector<Verb>& verbs() {
    static const std::vector<Verb> v = {
        {"window", 0, 1, {Arg::any}, false},
        {"dialog", 0, 0, {}, false},
        {"menu", 1, 1, {Arg::number}, false},
        {"hover", 1, 1, {Arg::number}, false},
        {"click", 1, 1, {Arg::any}, false},
        {"double-click", 1, 2, {Arg::any, Arg::text}, true},
        {"right-click", 1, 2, {Arg::any, Arg::text}, true},
        {"type", 2, 2, {Arg::control, Arg::text}, true},
        {"key", 1, 4, {Arg::key, Arg::modifier, Arg::modifier, Arg::modifier}, false},
        {"choose", 2, 2, {Arg::control, Arg::number}, false},
        {"check", 2, 2, {Arg::control, Arg::onOff}, false},
        {"row", 2, 3, {Arg::control, Arg::number, Arg::listKey}, false},
        {"open-row", 2, 2, {Arg::control, Arg::number}, false},
        {"tree", 2, 2, {Arg::control, Arg::text}, true},
        {"drop", 2, -1, {Arg::control, Arg::text}, false},
        {"drag", 3, 7, {Arg::control, Arg::number, Arg::control, Arg::text, Arg::text, Arg::text, Arg::text}, false},
        {"answer", 1, 1, {Arg::number}, false},
        {"pick", 1, 1, {Arg::pick}, false},
        {"popup", 0, 0, {}, false},
        {"text", 1, 2, {Arg::control, Arg::number}, false},
        {"expect", 2, 2, {Arg::control, Arg::text}, true},
        {"expect-menu", 2, 2, {Arg::number, Arg::menuState}, false},
        {"picture", 1, 1, {Arg::text}, false},
        {"post", 2, 3, {Arg::message, Arg::number, Arg::number}, false},
        {"send", 2, 3, {Arg::message, Arg::number, Arg::number}, false},
        {"wait-idle", 0, 0, {}, false},
        {"close", 0, 0, {}, false},
        {"wait-exit", 0, 1, {Arg::number}, false},
        {"tray", 2, 2, {Arg::text, Arg::trayClick}, false},
        {"tray-restart", 0, 0, {}, false},
    };
    return v;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The words of the line from `at`: each a run without blanks or a quoted text; false for a
// quote left open.
bool words(const std::string& line, size_t at, std::vector<std::string>& out, std::vector<bool>& quoted, std::string& why) {
    while (at < line.size()) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        if (at >= line.size()) break;
        std::string w;
        if (line[at] == '"') {
            bool closed = false;
            for (++at; at < line.size(); ++at) {
                if (line[at] == '\\' && at + 1 < line.size() && (line[at + 1] == '"' || line[at + 1] == '\\')) {
                    w += line[++at];
                } else if (line[at] == '"') {
                    closed = true;
                    ++at;
                    break;
                } else {
                    w += line[at];
                }
            }
            if (!closed) return why = "a quoted text is not closed", false;
            out.push_back(w);
            quoted.push_back(true);
        } else {
            while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) w += line[at++];
            out.push_back(w);
            quoted.push_back(false);
        }
    }
    return true;
}

// The position after the first `n` words.
size_t afterWords(const std::string& line, int n) {
    size_t at = 0;
    for (int i = 0; i < n; ++i) {
        while (at < line.size() && std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        if (at < line.size() && line[at] == '"') {
            for (++at; at < line.size() && line[at] != '"'; ++at)
                if (line[at] == '\\' && at + 1 < line.size()) ++at;
            if (at < line.size()) ++at;
        } else {
            while (at < line.size() && !std::isspace(static_cast<unsigned char>(line[at]))) ++at;
        }
    }
    return at;
}

bool fits(Arg kind, const std::string& a, std::string& why) {
    long long n = 0;
    int key = 0;
    UINT msg = 0;
    const std::string l = lower(a);
    switch (kind) {
    case Arg::any:
    case Arg::text: return true;
    case Arg::number:
        if (stepNumber(a, n)) return true;
        return why = "\"" + a + "\" is no number", false;
    case Arg::control: {
        size_t start = 0;
        for (;;) {
            const size_t slash = a.find('/', start);
            if (!stepNumber(a.substr(start, slash == std::string::npos ? std::string::npos : slash - start), n))
                return why = "\"" + a + "\" is no control id", false;
            if (slash == std::string::npos) return true;
            start = slash + 1;
        }
    }
    case Arg::key:
        if (stepKey(a, key)) return true;
        return why = "\"" + a + "\" is no key", false;
    case Arg::message:
        if (stepMessage(a, msg)) return true;
        return why = "\"" + a + "\" is no message", false;
    case Arg::onOff:
        if (l == "on" || l == "off") return true;
        return why = "\"" + a + "\" is neither on nor off", false;
    case Arg::modifier:
        if (l == "shift" || l == "ctrl" || l == "alt") return true;
        return why = "\"" + a + "\" is no key held with another (shift, ctrl, alt)", false;
    case Arg::listKey:
        if (l == "ctrl" || l == "shift") return true;
        return why = "\"" + a + "\" is neither ctrl nor shift", false;
    case Arg::menuState:
        if (l == "enabled" || l == "disabled" || l == "checked" || l == "absent") return true;
        return why = "\"" + a + "\" is none of enabled, disabled, checked, absent", false;
    case Arg::pick:
        if (l == "dismiss" || stepNumber(a, n)) return true;
        return why = "\"" + a + "\" is neither a command id nor dismiss", false;
    case Arg::trayClick:
        if (l == "click" || l == "double-click" || l == "right-click") return true;
        return why = "\"" + a + "\" is none of click, double-click, right-click", false;
    }
    return false;
}

struct KeyName {
    const char* name;
    int vk;
};
constexpr KeyName kKeys[] = {{"back", VK_BACK},     {"backspace", VK_BACK}, {"tab", VK_TAB},       {"return", VK_RETURN},
                             {"enter", VK_RETURN},  {"escape", VK_ESCAPE},  {"esc", VK_ESCAPE},    {"space", VK_SPACE},
                             {"prior", VK_PRIOR},   {"pageup", VK_PRIOR},   {"next", VK_NEXT},     {"pagedown", VK_NEXT},
                             {"end", VK_END},       {"home", VK_HOME},      {"left", VK_LEFT},     {"up", VK_UP},
                             {"right", VK_RIGHT},   {"down", VK_DOWN},      {"insert", VK_INSERT}, {"delete", VK_DELETE},
                             {"del", VK_DELETE},    {"shift", VK_SHIFT},    {"control", VK_CONTROL}, {"menu", VK_MENU}};

}  // namespace

bool stepNumber(const std::string& text, long long& out) {
    if (text.empty()) return false;
    const char* s = text.c_str();
    const bool negative = *s == '-';
    if (negative) ++s;
    const bool hex = s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    if (hex) s += 2;
    if (!*s) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(s, &end, hex ? 16 : 10);
    if (*end || errno || v > 0xFFFFFFFFFFFFULL) return false;
    out = negative ? -(long long)v : (long long)v;
    return true;
}

bool stepMessage(const std::string& text, UINT& out) {
    long long n = 0;
    if (stepNumber(text, n)) {
        if (n < 0 || n > 0xFFFF) return false;
        out = UINT(n);
        return true;
    }
    // The messages the layer knows by name.
    for (UINT m = 0; m < WM_USER; ++m) {
        const char16_t* name = detail::messageName(m);
        if (!name) continue;
        std::string ascii;
        for (const char16_t* p = name; *p; ++p) ascii += char(*p);
        if (ascii == text) return out = m, true;
    }
    return false;
}

bool stepKey(const std::string& text, int& out) {
    long long n = 0;
    if (text.size() > 1 && stepNumber(text, n)) {
        if (n <= 0 || n > 0xFE) return false;
        out = int(n);
        return true;
    }
    if (text.size() == 1 && std::isalnum(static_cast<unsigned char>(text[0]))) {
        out = std::toupper(static_cast<unsigned char>(text[0]));
        return true;
    }
    std::string l = lower(text);
    if (l.rfind("vk_", 0) == 0) l = l.substr(3);
    if (l.size() >= 2 && l[0] == 'f' && std::isdigit(static_cast<unsigned char>(l[1]))) {
        const int f = std::atoi(l.c_str() + 1);
        if (f >= 1 && f <= 24 && l == "f" + std::to_string(f)) return out = 0x6F + f, true;
    }
    for (const KeyName& k : kKeys)
        if (l == k.name) return out = k.vk, true;
    return false;
}

bool parseStep(const std::string& raw, Step& out, std::string& why) {
    out = Step{};
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t start = 0;
    while (start < line.size() && std::isspace(static_cast<unsigned char>(line[start]))) ++start;
    if (start >= line.size() || line[start] == '#') return true;
    line = line.substr(start);
    std::vector<std::string> w;
    std::vector<bool> quoted;
    if (!words(line, 0, w, quoted, why)) return false;
    const std::string verb = lower(w[0]);
    const Verb* v = nullptr;
    for (const Verb& candidate : verbs())
        if (verb == candidate.name) v = &candidate;
    if (!v) return why = "\"" + w[0] + "\" is no step", false;
    std::vector<std::string> args(w.begin() + 1, w.end());
    std::vector<bool> argQuoted(quoted.begin() + 1, quoted.end());
    if (v->restIsText && args.size() >= 2) {
        // The text is the line after the id, blanks and all (a quoted one without its quotes).
        std::string rest = line.substr(afterWords(line, 2));
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.erase(rest.begin());
        while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
        if (args.size() == 2 && argQuoted[1]) rest = args[1];
        args.resize(1);
        args.push_back(rest);
    }
    const int n = int(args.size());
    if (n < v->minArgs) return why = "\"" + verb + "\" needs " + std::to_string(v->minArgs) + " argument" + (v->minArgs == 1 ? "" : "s"), false;
    if (v->maxArgs >= 0 && n > v->maxArgs) return why = "\"" + verb + "\" takes at most " + std::to_string(v->maxArgs) + " argument" + (v->maxArgs == 1 ? "" : "s"), false;
    for (int i = 0; i < n; ++i) {
        const Arg kind = v->kinds.empty() ? Arg::any : v->kinds[std::min<size_t>(size_t(i), v->kinds.size() - 1)];
        if (!fits(kind, args[size_t(i)], why)) return false;
    }
    out.verb = verb;
    out.args = std::move(args);
    out.quoted = !argQuoted.empty() && argQuoted[0];
    return true;
}

}  // namespace plat::ui::driver
