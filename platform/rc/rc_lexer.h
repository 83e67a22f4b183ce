// Tokens of a resource script: names, numbers, string literals decoded to UTF-16, punctuation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rc_error.h"
#include "rc_preprocessor.h"

namespace rc {

struct Token {
    enum Kind { Name, Number, String, Punct, End } kind = End;
    std::string text;     // a name, or the punctuation character
    uint32_t number = 0;  // a number's value
    std::u16string str;   // a string's decoded units
    bool wide = false;    // L"..."
    bool isLong = false;  // a number with the L suffix
    Location where;
};

// Tokenises the preprocessed lines; throws Error on a malformed number or string.
std::vector<Token> tokenize(const std::vector<SourceLine>& lines);
// Decodes the body of a string literal (between the quotes) as rc.exe reads it: "" is a
// quote; \n \t \r \a \\ \" octal \ooo and hex \xhh (up to four digits in a wide string);
// other characters are UTF-8.
std::u16string decodeString(const std::string& body, bool wide, const Location& where);

}  // namespace rc
