// The 4-byte XOR scramble and standard Base64 of the stored-text form.
#include "textcodec.h"

#include <cstring>
#include <string>

namespace {

BYTE g_key[4] = {kTextScrambleDefaultKey[0], kTextScrambleDefaultKey[1], kTextScrambleDefaultKey[2],
                 kTextScrambleDefaultKey[3]};

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr BYTE reverseOf(BYTE c) {
    for (BYTE i = 0; i < 64; ++i)
        if (BYTE(kAlphabet[i]) == c) return i;
    return 255;
}

}  // namespace

void TextScramble_SetKey(const BYTE key[4]) { std::memcpy(g_key, key, 4); }
void TextScramble_GetKey(BYTE key[4]) { std::memcpy(key, g_key, 4); }

bool Base64_IsSpace(BYTE c) { return (c >= 9 && c <= 13) || c == 32; }

int Text_Scramble(const BYTE* source, int length, BYTE* destination, int* written, int capacity) {
    if (!source || !destination || !written) return -1;
    if (length <= 0 || capacity <= 0) return -2;
    *written = 0;
    int i = 0;
    for (; i + 4 <= length; i += 4) {
        if (*written + 4 > capacity) return -3;
        for (int k = 0; k < 4; ++k) destination[i + k] = BYTE(source[i + k] ^ g_key[k]);
        *written += 4;
    }
    int rest = length - i;
    if (rest) {
        if (*written + rest > capacity) return -3;
        for (int k = 0; k < rest; ++k) destination[i + k] = BYTE(source[i + k] ^ g_key[k]);
        *written += rest;
    }
    return 0;
}

int Base64_Encode(const BYTE* data, int length, char* text, int* written, int capacity) {
    if (!data || !text || !written) return -1;
    if (length <= 0 || capacity <= 0) return -2;
    // Room for the text and for the terminator the caller's zero-filled buffer supplies.
    long long needed = (static_cast<long long>(length) + 2) / 3 * 4 + 1;
    if (capacity < needed) return -3;
    int out = 0;
    for (int i = 0; i < length; i += 3) {
        int n = length - i < 3 ? length - i : 3;
        DWORD v = DWORD(data[i]) << 16;
        if (n > 1) v |= DWORD(data[i + 1]) << 8;
        if (n > 2) v |= data[i + 2];
        text[out++] = kAlphabet[(v >> 18) & 63];
        text[out++] = kAlphabet[(v >> 12) & 63];
        text[out++] = n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        text[out++] = n > 2 ? kAlphabet[v & 63] : '=';
    }
    *written = out;
    return 0;
}

int Base64_Decode(const char* text, int length, BYTE* data, int* written, int capacity) {
    if (!text || !data || !written) return -1;
    if (length <= 0 || capacity <= 0) return -2;
    long long groups = (static_cast<long long>(length) + 3) / 4;
    if (capacity < groups * 3) return -3;
    const BYTE* in = reinterpret_cast<const BYTE*>(text);
    const BYTE* end = in + length;  // never read past the caller's length, even without a zero
    auto next = [&](const BYTE*& p) -> BYTE {
        while (p < end && *p && Base64_IsSpace(*p)) ++p;
        return p < end ? *p : 0;
    };
    const BYTE* p = in;
    int out = 0;
    while (p - in < groups * 4) {
        BYTE c[4] = {};
        c[0] = next(p);
        if (!c[0]) break;
        ++p;
        int have = 1;
        for (; have < 4; ++have) {
            c[have] = next(p);
            if (!c[have]) break;
            ++p;
        }
        if (have < 3) break;  // a group yields nothing without its third character
        BYTE r[4];
        for (int k = 0; k < 4; ++k) r[k] = reverseOf(c[k]);
        data[out++] = BYTE((r[0] << 2) | (r[1] >> 4));
        if (have == 3) break;
        if (c[2] == '=') break;
        data[out++] = BYTE((r[1] << 4) | (r[2] >> 2));
        if (c[3] == '=') break;
        data[out++] = BYTE((r[2] << 6) | r[3]);
    }
    *written = out;
    return 0;
}

void JobText_CleanLine(std::string* text) {
    std::string out;
    out.reserve(text->size());
    for (char ch : *text) {
        const BYTE b = BYTE(ch);
        if (b < 0x20 || b == 0x7F || b == '"') continue;
        out += ch;
    }
    *text = out;
}
