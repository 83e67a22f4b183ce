// Helpers shared by the tests of setupcore's value and settings classes: text and byte
// literals, and the code of the installer exception an action throws.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "ByteBuffer.h"
#include "ZantoException.h"

namespace setupcore_test {

inline WString text(const CXString& s) { return WString(static_cast<const WCHAR*>(s), size_t(s.GetLength())); }
// ASCII text for test messages; other code units become '?'.
inline std::string narrow(const CXString& s) {
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i) out += s[i] < 0x80 ? char(s[i]) : '?';
    return out;
}
inline ByteBuffer bytes(std::initializer_list<unsigned char> b) { return ByteBuffer(b.begin(), DWORD(b.size())); }

// "026:000" for the installer exception the action throws, "" when it returns, "other" for any
// other exception.
inline std::string thrownCode(const std::function<void()>& action) {
    try {
        action();
    } catch (const ZantoException& e) {
        return narrow(e.GetExceptionTypeByNumericCode());
    } catch (...) {
        return "other";
    }
    return "";
}

}  // namespace setupcore_test
