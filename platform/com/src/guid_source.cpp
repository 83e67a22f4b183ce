// The machine's one source of new GUIDs: version-4 UUIDs made from CryptGenRandom, as UuidCreate
// and CoCreateGuid hand them out, and the UUIDs' standard text form.
#include <windows.h>
#include <objbase.h>
#include <rpc.h>
#include <wincrypt.h>

#include <cstdlib>
#include <cstring>

namespace {

// One verification context for the process: asking for random bytes needs no key container. It
// is given back when the process ends, so nothing of it outlives the layer.
struct RandomSource {
    HCRYPTPROV provider = 0;
    RandomSource() {
        if (!CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) provider = 0;
    }
    ~RandomSource() {
        if (provider) (void)CryptReleaseContext(provider, 0);
    }
};

HCRYPTPROV randomSource() {
    static const RandomSource source;
    return source.provider;
}

int hexValue(WCHAR c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

extern "C" {

RPC_STATUS WINAPI UuidCreate(UUID* uuid) {
    if (!uuid) return RPC_S_INVALID_ARG;
    BYTE bytes[16];
    const HCRYPTPROV source = randomSource();
    if (!source || !CryptGenRandom(source, sizeof bytes, bytes)) return RPC_S_UUID_NO_ADDRESS;
    // RFC 4122: the version in the high nibble of the third group, the variant 10 in the two high
    // bits of the fourth group's first byte.
    std::memcpy(uuid, bytes, sizeof bytes);
    uuid->Data3 = WORD((uuid->Data3 & 0x0FFF) | 0x4000);
    uuid->Data4[0] = BYTE((uuid->Data4[0] & 0x3F) | 0x80);
    return RPC_S_OK;
}

HRESULT WINAPI CoCreateGuid(GUID* guid) {
    if (!guid) return E_INVALIDARG;
    return UuidCreate(guid) == RPC_S_OK ? S_OK : E_FAIL;
}

RPC_STATUS WINAPI UuidToStringW(const UUID* uuid, RPC_WSTR* text) {
    if (!uuid || !text) return RPC_S_INVALID_ARG;
    constexpr size_t kChars = 36;
    auto* out = static_cast<WCHAR*>(std::malloc((kChars + 1) * sizeof(WCHAR)));
    if (!out) return RPC_S_OUT_OF_MEMORY;
    static const char kDigits[] = "0123456789abcdef";
    size_t at = 0;
    auto put = [&](unsigned long long value, int digits) {
        for (int i = digits - 1; i >= 0; --i) out[at++] = WCHAR(kDigits[(value >> (i * 4)) & 0xF]);
    };
    put(uuid->Data1, 8);
    out[at++] = '-';
    put(uuid->Data2, 4);
    out[at++] = '-';
    put(uuid->Data3, 4);
    out[at++] = '-';
    put(uuid->Data4[0], 2);
    put(uuid->Data4[1], 2);
    out[at++] = '-';
    for (int i = 2; i < 8; ++i) put(uuid->Data4[i], 2);
    out[at] = 0;
    *text = out;
    return RPC_S_OK;
}

RPC_STATUS WINAPI UuidFromStringW(RPC_WSTR text, UUID* uuid) {
    if (!uuid) return RPC_S_INVALID_ARG;
    if (!text) {
        std::memset(uuid, 0, sizeof *uuid);
        return RPC_S_OK;
    }
    // 8-4-4-4-12 hex digits and nothing after them.
    BYTE digits[32];
    size_t n = 0, i = 0;
    for (; text[i] && i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return RPC_S_INVALID_STRING_UUID;
            continue;
        }
        const int v = hexValue(text[i]);
        if (v < 0) return RPC_S_INVALID_STRING_UUID;
        digits[n++] = BYTE(v);
    }
    if (i != 36 || text[i] || n != 32) return RPC_S_INVALID_STRING_UUID;
    auto take = [&](size_t from, int count) {
        unsigned long long v = 0;
        for (int k = 0; k < count; ++k) v = v << 4 | digits[from + k];
        return v;
    };
    UUID out{};
    out.Data1 = DWORD(take(0, 8));
    out.Data2 = WORD(take(8, 4));
    out.Data3 = WORD(take(12, 4));
    for (int k = 0; k < 8; ++k) out.Data4[k] = BYTE(take(16 + 2 * k, 2));
    *uuid = out;
    return RPC_S_OK;
}

RPC_STATUS WINAPI RpcStringFreeW(RPC_WSTR* text) {
    if (!text) return RPC_S_INVALID_ARG;
    std::free(*text);
    *text = nullptr;
    return RPC_S_OK;
}

}  // extern "C"
