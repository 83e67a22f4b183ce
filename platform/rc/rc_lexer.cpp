// Tokenising and string-literal decoding for resource scripts.
#include "rc_lexer.h"

#include <cctype>

namespace rc {

namespace {

bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendCodePoint(std::u16string& out, uint32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

// One UTF-8 sequence starting at s[i]; advances i past it.
uint32_t decodeUtf8(const std::string& s, size_t& i, const Location& where) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0 || i + n > s.size()) throw Error(where, "string is not valid UTF-8");
    uint32_t c = n == 1 ? b : b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) throw Error(where, "string is not valid UTF-8");
        c = (c << 6) | (t & 0x3F);
    }
    static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) throw Error(where, "string is not valid UTF-8");
    i += n;
    return c;
}

}  // namespace

std::u16string decodeString(const std::string& body, bool wide, const Location& where) {
    std::u16string out;
    size_t i = 0;
    while (i < body.size()) {
        const char c = body[i];
        if (c == '"') {  // the lexer only lets doubled quotes through
            out += u'"';
            i += 2;
            continue;
        }
        if (c != '\\' || i + 1 == body.size()) {
            appendCodePoint(out, decodeUtf8(body, i, where));
            continue;
        }
        const char e = body[i + 1];
        i += 2;
        switch (e) {
        case 'n': out += u'\n'; break;
        case 't': out += u'\t'; break;
        case 'r': out += u'\r'; break;
        case 'a': out += u'\b'; break;  // rc.exe has always made \a a backspace
        case '\\': out += u'\\'; break;
        case '"': out += u'"'; break;
        case 'x':
        case 'X': {
            const size_t maxDigits = wide ? 4 : 2;
            uint32_t v = 0;
            size_t n = 0;
            while (n < maxDigits && i < body.size() && hexValue(body[i]) >= 0) v = v * 16 + hexValue(body[i++]), ++n;
            if (n == 0) throw Error(where, "\\x needs hexadecimal digits");
            out += static_cast<char16_t>(v);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                uint32_t v = static_cast<uint32_t>(e - '0');
                for (int n = 1; n < 3 && i < body.size() && body[i] >= '0' && body[i] <= '7'; ++n)
                    v = v * 8 + static_cast<uint32_t>(body[i++] - '0');
                out += static_cast<char16_t>(v);
            } else {
                // An escape rc.exe does not know stays as written.
                out += u'\\';
                i -= 1;
            }
        }
    }
    return out;
}

std::vector<Token> tokenize(const std::vector<SourceLine>& lines) {
    std::vector<Token> tokens;
    for (const SourceLine& line : lines) {
        const std::string& s = line.text;
        size_t i = 0;
        while (i < s.size()) {
            const char c = s[i];
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++i;
                continue;
            }
            Token t;
            t.where = line.where;
            const bool widePrefix = (c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"';
            if (c == '"' || widePrefix) {
                t.kind = Token::String;
                t.wide = widePrefix;
                i += widePrefix ? 2 : 1;
                std::string body;
                for (;;) {
                    if (i >= s.size()) throw Error(line.where, "unterminated string");
                    if (s[i] == '\\' && i + 1 < s.size()) {
                        body += s[i];
                        body += s[i + 1];
                        i += 2;
                    } else if (s[i] == '"') {
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            body += "\"\"";
                            i += 2;
                        } else {
                            ++i;
                            break;
                        }
                    } else {
                        body += s[i++];
                    }
                }
                t.str = decodeString(body, t.wide, line.where);
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Token::Number;
                uint64_t v = 0;
                if (c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
                    i += 2;
                    size_t digits = 0;
                    while (i < s.size() && hexValue(s[i]) >= 0) v = v * 16 + hexValue(s[i++]), ++digits;
                    if (digits == 0) throw Error(line.where, "malformed hexadecimal number");
                    if (digits > 8) v = UINT64_MAX;
                } else {
                    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v <= UINT32_MAX)
                        v = v * 10 + static_cast<uint64_t>(s[i++] - '0');
                }
                if (v > UINT32_MAX) throw Error(line.where, "number out of range");
                while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u')) {
                    if (s[i] == 'L' || s[i] == 'l') t.isLong = true;
                    ++i;
                }
                if (i < s.size() && isNameChar(s[i])) throw Error(line.where, "malformed number");
                t.number = static_cast<uint32_t>(v);
            } else if (isNameStart(c)) {
                t.kind = Token::Name;
                size_t start = i;
                while (i < s.size() && isNameChar(s[i])) ++i;
                t.text = s.substr(start, i - start);
            } else {
                t.kind = Token::Punct;
                t.text = std::string(1, c);
                ++i;
            }
            tokens.push_back(std::move(t));
        }
    }
    Token end;
    if (!lines.empty()) end.where = lines.back().where;
    tokens.push_back(end);
    return tokens;
}

}  // namespace rc
