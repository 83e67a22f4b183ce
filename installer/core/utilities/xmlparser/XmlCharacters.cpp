// The character classes of XML 1.0 (fifth edition): Char, NameStartChar and NameChar.
#include "XmlCharacters.h"

namespace {

// The character starting at index i and the units it takes; a lone surrogate gives itself.
unsigned long characterAt(const CXString& s, int i, int& units) {
    const unsigned long c = static_cast<unsigned short>(s[i]);
    units = 1;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.GetLength()) {
        const unsigned long low = static_cast<unsigned short>(s[i + 1]);
        if (low >= 0xDC00 && low < 0xE000) {
            units = 2;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

bool isChar(unsigned long c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

bool isNameStart(unsigned long c) {
    return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(unsigned long c) {
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

}  // namespace

namespace XmlCharacters {

int FirstForbidden(const CXString& text) {
    for (int i = 0, units = 1; i < text.GetLength(); i += units) {
        if (!isChar(characterAt(text, i, units))) return i;
    }
    return -1;
}

bool IsName(const CXString& name) {
    if (name.IsEmpty()) return false;
    for (int i = 0, units = 1; i < name.GetLength(); i += units) {
        const unsigned long c = characterAt(name, i, units);
        if (!(i == 0 ? isNameStart(c) : isNameChar(c))) return false;
    }
    return true;
}

}  // namespace XmlCharacters
