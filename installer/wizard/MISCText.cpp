// Bounded copies of wide texts.
#include "MISCText.h"

namespace MiscText {

size_t Length(const WCHAR* s) {
    size_t n = 0;
    while (s && s[n]) ++n;
    return n;
}

bool CopyPart(WCHAR* dst, size_t chars, const WCHAR* src, size_t count) {
    if (!dst || chars == 0) return false;
    size_t n = 0;
    while (src && n < count && src[n] && n + 1 < chars) {
        dst[n] = src[n];
        ++n;
    }
    dst[n] = 0;
    return !src || n == count || !src[n];
}

bool Copy(WCHAR* dst, size_t chars, const WCHAR* src) { return CopyPart(dst, chars, src, Length(src)); }

bool Append(WCHAR* dst, size_t chars, const WCHAR* src) {
    const size_t at = Length(dst);
    if (!dst || at + 1 > chars) return false;
    return Copy(dst + at, chars - at, src);
}

bool Join(WCHAR* dst, size_t chars, const WCHAR* folder, const WCHAR* name) {
    bool whole = Copy(dst, chars, folder);
    const size_t n = Length(dst);
    if (n > 0 && dst[n - 1] != WTEXT('\\')) whole = Append(dst, chars, WTEXT("\\")) && whole;
    return Append(dst, chars, name) && whole;
}

bool Same(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) return a == b;
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}

void CopyTip(WCHAR* dst, const WCHAR* src, bool stripMnemonics) {
    size_t out = 0;
    for (size_t i = 0; src && src[i]; ++i) {
        if (stripMnemonics && src[i] == WTEXT('&')) {
            if (src[i + 1] != WTEXT('&')) continue;
            ++i;
        }
        dst[out++] = src[i];
    }
    dst[out] = 0;
}

}  // namespace MiscText
