// UTF-8 buffers through the system's code-page conversions.
#include "Utf8Buffers.h"

#include <cstring>

namespace ZantoUtilities {

ByteBuffer UTF8_Encode(const WCHAR* text) {
    if (text == nullptr) return ByteBuffer();
    const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return ByteBuffer();
    ByteBuffer out(unsigned(needed), 0);
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, reinterpret_cast<char*>(out.getLpbyte()), needed, nullptr, nullptr) !=
        needed)
        return ByteBuffer();
    return out;
}

namespace {

// UTF-16 already: the units up to the wide terminator, or to the end of length bytes.
ByteBuffer copyWide(const char* text, size_t length) {
    size_t units = 0;
    while (2 * units + 1 < length && (text[2 * units] != 0 || text[2 * units + 1] != 0)) ++units;
    return ByteBuffer(reinterpret_cast<const unsigned char*>(text), DWORD(2 * units));
}

ByteBuffer fromUtf8(const char* text, int bytes) {
    const int needed = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, bytes, nullptr, 0);
    if (needed < 0 || (needed == 0 && bytes != 0)) return ByteBuffer();
    std::vector<WCHAR> units(size_t(needed) + 1, 0);
    if (needed > 0 && MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, bytes, units.data(), needed) != needed)
        return ByteBuffer();
    ByteBuffer out;
    for (int i = 0; i <= needed; ++i) {
        out.push_back(static_cast<unsigned char>(units[size_t(i)]));
        out.push_back(static_cast<unsigned char>(units[size_t(i)] >> 8));
    }
    return out;
}

}  // namespace

ByteBuffer UTF8_Decode(const char* text) {
    if (text == nullptr) return ByteBuffer();
    if (text[0] != 0 && text[1] == 0) return copyWide(text, size_t(-1) / 2);
    return fromUtf8(text, int(std::strlen(text)));
}

ByteBuffer UTF8_Decode(const char* text, DWORD length) {
    if (text == nullptr) return ByteBuffer();
    if (length >= 2 && text[0] != 0 && text[1] == 0) return copyWide(text, length);
    const void* zero = std::memchr(text, 0, length);
    const size_t bytes = zero != nullptr ? size_t(static_cast<const char*>(zero) - text) : length;
    return fromUtf8(text, int(bytes));
}

}  // namespace ZantoUtilities
