// Reading the statements of a resource script: a position in its tokens with the helpers every
// statement parser shares (keywords, punctuation, number expressions, strings, BEGIN/END).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "rc_lexer.h"
#include "rc_preprocessor.h"

namespace rc {

class Cursor {
public:
    Cursor(const std::vector<Token>& tokens, const std::map<std::string, Define>& defines)
        : t_(tokens), defines_(defines) {}

    const Token& peek(size_t ahead = 0) const { return t_[std::min(at_ + ahead, t_.size() - 1)]; }
    const Token& next() { return t_[at_ < t_.size() - 1 ? at_++ : at_]; }
    bool atEnd() const { return peek().kind == Token::End; }

    bool isKeyword(const char* word, size_t ahead = 0) const;
    bool isPunct(char c, size_t ahead = 0) const;
    bool isBegin() const { return isKeyword("BEGIN") || isPunct('{'); }
    bool isEnd() const { return isKeyword("END") || isPunct('}'); }
    // Takes the keyword or character when it is next.
    bool take(const char* word);
    bool takePunct(char c);
    void skipComma() { (void)takePunct(','); }
    // Throws "expected BEGIN" unless one is next, and takes it.
    void expectBegin();
    // Throws "expected ','" unless one is next, and takes it.
    void expectComma();
    // Takes the memory options rc.exe accepts and ignores.
    void skipMemoryOptions();

    // A number, a #define'd or built-in name, a sign or an opening parenthesis is next.
    bool startsExpression(size_t ahead = 0) const;
    // An integer expression (| & + - ~ and parentheses, 32-bit wrap as in rc.exe).
    uint32_t expression();
    // A style: an expression whose terms may be "NOT term", which clears the term's bits from
    // the defaults and from what came before instead of setting them.
    uint32_t style(uint32_t defaults);
    // A string literal; throws unless one is next.
    const Token& string(const char* what);

    // What a token is, for messages.
    static std::string show(const Token& t);
    const std::map<std::string, Define>& defines() const { return defines_; }

private:
    const std::vector<Token>& t_;
    size_t at_ = 0;
    const std::map<std::string, Define>& defines_;
};

// The value of a built-in name (LANG_, SUBLANG_, the window, dialog and control style names
// and the dialog answers, as the SDK headers define them); false when it is none.
bool builtinValue(const std::string& name, uint32_t& value);

}  // namespace rc
