// Statement and expression parsing for resource scripts.
#include "rc_parser.h"

#include <algorithm>
#include <cctype>

namespace rc {

namespace {

constexpr int kMaxMacroDepth = 32;

struct BuiltinName {
    const char* name;
    uint32_t value;
};

// The language names scripts use, as the SDK headers define them.
constexpr BuiltinName kBuiltins[] = {
    {"LANG_NEUTRAL", 0x00},        {"LANG_INVARIANT", 0x7f},       {"LANG_ENGLISH", 0x09},
    {"LANG_JAPANESE", 0x11},       {"LANG_FRENCH", 0x0c},          {"LANG_GERMAN", 0x07},
    {"LANG_ITALIAN", 0x10},        {"LANG_SPANISH", 0x0a},         {"LANG_CHINESE", 0x04},
    {"LANG_KOREAN", 0x12},         {"LANG_DUTCH", 0x13},           {"LANG_PORTUGUESE", 0x16},
    {"SUBLANG_NEUTRAL", 0x00},     {"SUBLANG_DEFAULT", 0x01},      {"SUBLANG_SYS_DEFAULT", 0x02},
    {"SUBLANG_ENGLISH_US", 0x01},  {"SUBLANG_ENGLISH_UK", 0x02},   {"SUBLANG_JAPANESE_JAPAN", 0x01},
    {"SUBLANG_FRENCH", 0x01},      {"SUBLANG_FRENCH_CANADIAN", 0x03}, {"SUBLANG_GERMAN", 0x01},
    {"SUBLANG_ITALIAN", 0x01},     {"SUBLANG_SPANISH", 0x01},      {"SUBLANG_SPANISH_MODERN", 0x03},
};

// Options rc.exe accepts on a resource and ignores on 32- and 64-bit Windows.
constexpr const char* kMemoryOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                          "PURE", "IMPURE", "SHARED", "NONSHARED"};

bool keywordIs(const Token& t, const char* word) {
    if (t.kind != Token::Name) return false;
    std::string upper = t.text;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    return upper == word;
}

bool punctIs(const Token& t, char c) { return t.kind == Token::Punct && t.text.size() == 1 && t.text[0] == c; }

std::string show(const Token& t) {
    switch (t.kind) {
    case Token::Name: return "'" + t.text + "'";
    case Token::Number: return "number " + std::to_string(t.number);
    case Token::String: return "a string";
    case Token::Punct: return "'" + t.text + "'";
    case Token::End: return "end of file";
    }
    return "?";
}

// Integer expressions with | & + - ~ and parentheses, C precedence, 32-bit unsigned wrap as in
// rc.exe. Names are macros (expanded recursively) or built-in constants.
class Expressions {
public:
    Expressions(const std::vector<Token>& tokens, size_t& at, const std::map<std::string, Define>& defines, int depth)
        : t_(tokens), at_(at), defines_(defines), depth_(depth) {}

    uint32_t parse() { return orExpr(); }

private:
    uint32_t orExpr() {
        uint32_t v = andExpr();
        while (punctIs(t_[at_], '|')) ++at_, v |= andExpr();
        return v;
    }
    uint32_t andExpr() {
        uint32_t v = addExpr();
        while (punctIs(t_[at_], '&')) ++at_, v &= addExpr();
        return v;
    }
    uint32_t addExpr() {
        uint32_t v = unary();
        for (;;) {
            if (punctIs(t_[at_], '+')) {
                ++at_;
                v += unary();
            } else if (punctIs(t_[at_], '-')) {
                ++at_;
                v -= unary();
            } else {
                return v;
            }
        }
    }
    uint32_t unary() {
        if (punctIs(t_[at_], '-')) return ++at_, 0u - unary();
        if (punctIs(t_[at_], '+')) return ++at_, unary();
        if (punctIs(t_[at_], '~')) return ++at_, ~unary();
        return primary();
    }
    uint32_t primary() {
        const Token& t = t_[at_];
        if (t.kind == Token::Number) {
            ++at_;
            return t.number;
        }
        if (punctIs(t, '(')) {
            ++at_;
            uint32_t v = orExpr();
            if (!punctIs(t_[at_], ')')) throw Error(t_[at_].where, "expected ')' but found " + show(t_[at_]));
            ++at_;
            return v;
        }
        if (t.kind == Token::Name) {
            ++at_;
            return name(t);
        }
        throw Error(t.where, "expected a number but found " + show(t));
    }
    uint32_t name(const Token& t) {
        auto it = defines_.find(t.text);
        if (it == defines_.end()) {
            for (const auto& b : kBuiltins)
                if (t.text == b.name) return b.value;
            throw Error(t.where, "undefined name '" + t.text + "'");
        }
        const Define& d = it->second;
        if (d.functionLike) throw Error(t.where, "macro '" + t.text + "' takes arguments, which is not supported here");
        if (d.value.empty()) throw Error(t.where, "macro '" + t.text + "' has no value");
        if (depth_ + 1 >= kMaxMacroDepth) throw Error(t.where, "macro '" + t.text + "' expands into itself");
        // Whatever goes wrong inside an expansion is reported where the script used the name.
        try {
            std::vector<Token> tokens = tokenize({SourceLine{d.value, d.where}});
            size_t at = 0;
            uint32_t v = Expressions(tokens, at, defines_, depth_ + 1).parse();
            if (tokens[at].kind != Token::End)
                throw Error(t.where, "macro '" + t.text + "' is not a number expression (" + show(tokens[at]) + ")");
            return v;
        } catch (const Error& e) {
            if (depth_ > 0) throw;
            throw Error(t.where, e.message());
        }
    }

    const std::vector<Token>& t_;
    size_t& at_;
    const std::map<std::string, Define>& defines_;
    int depth_;
};

class Parser {
public:
    Parser(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines, uint16_t language,
           ResourceSet& out)
        : t_(tokens), defines_(defines), language_(language), out_(out) {}

    void parse() {
        while (t_[at_].kind != Token::End) {
            const Token& t = t_[at_];
            if (keywordIs(t, "LANGUAGE")) {
                ++at_;
                language_ = languageValue(t);
            } else if (keywordIs(t, "STRINGTABLE")) {
                ++at_;
                stringTable(t);
            } else if (startsExpression(t)) {
                numberedResource(t);
            } else {
                throw Error(t.where, "expected a resource statement but found " + show(t));
            }
        }
    }

private:
    uint32_t expression() { return Expressions(t_, at_, defines_, 0).parse(); }

    uint16_t languageValue(const Token& keyword) {
        const uint32_t primary = expression();
        if (!punctIs(t_[at_], ',')) throw Error(t_[at_].where, "LANGUAGE needs a language and a sublanguage");
        ++at_;
        const uint32_t sub = expression();
        if (primary > 0x3FF || sub > 0x3F) throw Error(keyword.where, "LANGUAGE value out of range");
        return static_cast<uint16_t>((sub << 10) | primary);
    }

    bool isBegin(const Token& t) { return keywordIs(t, "BEGIN") || punctIs(t, '{'); }
    bool isEnd(const Token& t) { return keywordIs(t, "END") || punctIs(t, '}'); }

    // STRINGTABLE [memory options] [LANGUAGE l, s | CHARACTERISTICS n | VERSION n]... BEGIN
    //     id [,] "text" ...
    // END
    void stringTable(const Token& keyword) {
        uint16_t language = language_;
        for (;;) {
            const Token& t = t_[at_];
            if (std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions),
                            [&](const char* o) { return keywordIs(t, o); })) {
                ++at_;
            } else if (keywordIs(t, "LANGUAGE")) {
                ++at_;
                language = languageValue(t);
            } else if (keywordIs(t, "CHARACTERISTICS") || keywordIs(t, "VERSION")) {
                ++at_;
                (void)expression();
            } else {
                break;
            }
        }
        if (!isBegin(t_[at_])) throw Error(t_[at_].where, "expected BEGIN but found " + show(t_[at_]));
        ++at_;
        while (!isEnd(t_[at_])) {
            const Token& start = t_[at_];
            if (start.kind == Token::End) throw Error(keyword.where, "STRINGTABLE without END");
            const uint32_t id = expression();
            if (id > 0xFFFF) throw Error(start.where, "string id " + std::to_string(id) + " out of range");
            if (punctIs(t_[at_], ',')) ++at_;
            const Token& text = t_[at_];
            if (text.kind != Token::String) throw Error(text.where, "expected a string but found " + show(text));
            ++at_;
            out_.addString(static_cast<uint16_t>(id), language, text.str, start.where);
        }
        ++at_;
    }

    // A number, a #define'd name or an opening parenthesis or sign.
    bool startsExpression(const Token& t) const {
        return t.kind == Token::Number || (t.kind == Token::Name && defines_.count(t.text)) || punctIs(t, '(') ||
               punctIs(t, '-') || punctIs(t, '+') || punctIs(t, '~');
    }

    // name type [memory options] BEGIN data END: a resource of a numbered type whose bytes are
    // the data in order, numbers as 16-bit words (32-bit with the L suffix), "strings" as their
    // bytes and L"strings" as their UTF-16 units, without terminators; commas optional.
    void numberedResource(const Token& start) {
        const uint32_t name = expression();
        if (!startsExpression(t_[at_])) throw Error(start.where, "expected a resource statement but found " + show(t_[at_]));
        const uint32_t type = expression();
        if (name == 0 || name > 0xFFFF) throw Error(start.where, "resource id " + std::to_string(name) + " out of range");
        if (type == 0 || type > 0xFFFF) throw Error(start.where, "resource type " + std::to_string(type) + " out of range");
        while (std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions),
                           [&](const char* o) { return keywordIs(t_[at_], o); }))
            ++at_;
        if (!isBegin(t_[at_])) throw Error(t_[at_].where, "expected BEGIN but found " + show(t_[at_]));
        ++at_;
        Resource r;
        r.type = ResourceName::fromId(static_cast<uint16_t>(type));
        r.name = ResourceName::fromId(static_cast<uint16_t>(name));
        r.language = language_;
        auto put = [&](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i) r.data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        while (!isEnd(t_[at_])) {
            const Token& item = t_[at_];
            if (item.kind == Token::End) throw Error(start.where, "resource data without END");
            if (item.kind == Token::String) {
                for (char16_t u : item.str) {
                    if (!item.wide && u > 0xFF) throw Error(item.where, "a narrow string holds only bytes");
                    put(u, item.wide ? 2 : 1);
                }
                ++at_;
            } else {
                const bool isLong = item.kind == Token::Number && item.isLong;
                const uint32_t v = expression();
                if (!isLong && v > 0xFFFF && v < 0xFFFF8000u)
                    throw Error(item.where, "value " + std::to_string(v) + " needs the L suffix");
                put(v, isLong ? 4 : 2);
            }
            if (punctIs(t_[at_], ',')) ++at_;
        }
        ++at_;
        out_.add(std::move(r), start.where);
    }

    const std::vector<Token>& t_;
    size_t at_ = 0;
    const std::map<std::string, Define>& defines_;
    uint16_t language_;
    ResourceSet& out_;
};

}  // namespace

void parseScript(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines,
                 uint16_t defaultLanguage, ResourceSet& out) {
    Parser(tokens, defines, defaultLanguage, out).parse();
}

}  // namespace rc
