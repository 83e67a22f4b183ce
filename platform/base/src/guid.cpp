// GUID text parse and format in the registry's braced form.
#include "win/guid.h"

namespace {

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads `digits` hex digits at s[pos]; false when any is not a hex digit.
bool readHex(LPCOLESTR s, int pos, int digits, uint64_t& out) {
    out = 0;
    for (int i = 0; i < digits; ++i) {
        int v = hexValue(s[pos + i]);
        if (v < 0) return false;
        out = (out << 4) | static_cast<uint64_t>(v);
    }
    return true;
}

}  // namespace

extern "C" int WINAPI StringFromGUID2(REFGUID g, LPOLESTR out, int cchMax) {
    if (!out || cchMax < 39) return 0;
    static const char digits[] = "0123456789ABCDEF";
    int pos = 0;
    auto put = [&](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) out[pos++] = static_cast<char16_t>(digits[(v >> (4 * i)) & 0xF]);
    };
    out[pos++] = u'{';
    put(g.Data1, 8);
    out[pos++] = u'-';
    put(g.Data2, 4);
    out[pos++] = u'-';
    put(g.Data3, 4);
    out[pos++] = u'-';
    put(g.Data4[0], 2);
    put(g.Data4[1], 2);
    out[pos++] = u'-';
    for (int i = 2; i < 8; ++i) put(g.Data4[i], 2);
    out[pos++] = u'}';
    out[pos++] = 0;
    return pos;
}

extern "C" HRESULT WINAPI CLSIDFromString(LPCOLESTR s, LPCLSID out) {
    if (!s || !out) return E_INVALIDARG;
    for (int i = 0; i < 38; ++i)
        if (s[i] == 0) return CO_E_CLASSSTRING;
    if (s[0] != u'{' || s[9] != u'-' || s[14] != u'-' || s[19] != u'-' || s[24] != u'-' || s[37] != u'}' ||
        s[38] != 0)
        return CO_E_CLASSSTRING;
    GUID g{};
    uint64_t v = 0;
    if (!readHex(s, 1, 8, v)) return CO_E_CLASSSTRING;
    g.Data1 = static_cast<DWORD>(v);
    if (!readHex(s, 10, 4, v)) return CO_E_CLASSSTRING;
    g.Data2 = static_cast<WORD>(v);
    if (!readHex(s, 15, 4, v)) return CO_E_CLASSSTRING;
    g.Data3 = static_cast<WORD>(v);
    static const int bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(s, bytePos[i], 2, v)) return CO_E_CLASSSTRING;
        g.Data4[i] = static_cast<BYTE>(v);
    }
    *out = g;
    return S_OK;
}

extern "C" HRESULT WINAPI IIDFromString(LPCOLESTR s, LPIID out) {
    HRESULT hr = CLSIDFromString(s, out);
    return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}
