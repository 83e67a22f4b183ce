// Token helpers and number expressions for resource scripts.
#include "rc_cursor.h"

#include <algorithm>
#include <cctype>

namespace rc {

namespace {

constexpr int kMaxMacroDepth = 32;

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

// Integer expressions with | & + - ~ and parentheses, C precedence, 32-bit unsigned wrap as in
// rc.exe. Names are macros (expanded recursively) or built-in constants.
class Expressions {
public:
    Expressions(const std::vector<Token>& tokens, size_t& at, const std::map<std::string, Define>& defines, int depth)
        : t_(tokens), at_(at), defines_(defines), depth_(depth) {}

    uint32_t parse() { return orExpr(); }
    // One operand of '|': what a style's NOT applies to.
    uint32_t term() { return andExpr(); }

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
            if (!punctIs(t_[at_], ')')) throw Error(t_[at_].where, "expected ')' but found " + Cursor::show(t_[at_]));
            ++at_;
            return v;
        }
        if (t.kind == Token::Name) {
            ++at_;
            return name(t);
        }
        throw Error(t.where, "expected a number but found " + Cursor::show(t));
    }
    uint32_t name(const Token& t) {
        auto it = defines_.find(t.text);
        if (it == defines_.end()) {
            uint32_t v = 0;
            if (builtinValue(t.text, v)) return v;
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
                throw Error(t.where, "macro '" + t.text + "' is not a number expression (" + Cursor::show(tokens[at]) + ")");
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

}  // namespace

std::string Cursor::show(const Token& t) {
    switch (t.kind) {
    case Token::Name: return "'" + t.text + "'";
    case Token::Number: return "number " + std::to_string(t.number);
    case Token::String: return "a string";
    case Token::Punct: return "'" + t.text + "'";
    case Token::End: return "end of file";
    }
    return "?";
}

bool Cursor::isKeyword(const char* word, size_t ahead) const { return keywordIs(peek(ahead), word); }
bool Cursor::isPunct(char c, size_t ahead) const { return punctIs(peek(ahead), c); }

bool Cursor::take(const char* word) {
    if (!isKeyword(word)) return false;
    ++at_;
    return true;
}

bool Cursor::takePunct(char c) {
    if (!isPunct(c)) return false;
    ++at_;
    return true;
}

void Cursor::expectBegin() {
    if (!isBegin()) throw Error(peek().where, "expected BEGIN but found " + show(peek()));
    ++at_;
}

void Cursor::expectComma() {
    if (!takePunct(',')) throw Error(peek().where, "expected ',' but found " + show(peek()));
}

void Cursor::skipMemoryOptions() {
    while (std::any_of(std::begin(kMemoryOptions), std::end(kMemoryOptions), [&](const char* o) { return isKeyword(o); }))
        ++at_;
}

bool Cursor::startsExpression(size_t ahead) const {
    const Token& t = peek(ahead);
    uint32_t ignored = 0;
    return t.kind == Token::Number ||
           (t.kind == Token::Name && (defines_.count(t.text) || builtinValue(t.text, ignored))) || punctIs(t, '(') ||
           punctIs(t, '-') || punctIs(t, '+') || punctIs(t, '~');
}

uint32_t Cursor::expression() { return Expressions(t_, at_, defines_, 0).parse(); }

uint32_t Cursor::style(uint32_t defaults) {
    uint32_t v = defaults;
    do {
        const bool clear = take("NOT");
        const uint32_t term = Expressions(t_, at_, defines_, 0).term();
        v = clear ? v & ~term : v | term;
    } while (takePunct('|'));
    return v;
}

const Token& Cursor::string(const char* what) {
    if (peek().kind != Token::String) throw Error(peek().where, std::string("expected ") + what + " but found " + show(peek()));
    return next();
}

}  // namespace rc
