// Passcodes as the family stores them: the text's ANSI bytes scrambled with the shared key and
// written in Base64. Not encryption: it keeps stored passcodes from being read at a glance, and
// every module that reads or writes them uses the same codec and key.
#include "ps_pdvalue.h"

#include <cstring>

#include "textcodec.h"

namespace {

constexpr int kAnsiBytes = 128;
constexpr int kScrambledBytes = 64;

}  // namespace

BOOL EncodeStoredText(const WCHAR* text, WCHAR* out, DWORD outChars) {
    if (!text || !out || outChars == 0) return FALSE;
    if (!*text) {
        out[0] = 0;
        return TRUE;
    }
    char ansi[kAnsiBytes] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, kAnsiBytes, nullptr, nullptr);
    BOOL ok = FALSE;
    if (n > 1 && n - 1 <= kScrambledBytes) {
        BYTE scrambled[kScrambledBytes] = {};
        char coded[kScrambledBytes * 2] = {};
        int written = 0, length = 0;
        ok = Text_Scramble(reinterpret_cast<const BYTE*>(ansi), n - 1, scrambled, &written, kScrambledBytes) == 0 &&
             Base64_Encode(scrambled, written, coded, &length, int(sizeof coded)) == 0 && DWORD(length) < outChars &&
             MultiByteToWideChar(CP_ACP, 0, coded, length + 1, out, int(outChars)) > 0;
        SecureZeroMemory(scrambled, sizeof scrambled);
    }
    SecureZeroMemory(ansi, sizeof ansi);
    return ok;
}

BOOL DecodeStoredText(const WCHAR* coded, WCHAR* out, DWORD outChars) {
    if (!coded || !out || outChars == 0) return FALSE;
    if (!*coded) {
        out[0] = 0;
        return TRUE;
    }
    char ansi[kAnsiBytes] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, coded, -1, ansi, kAnsiBytes, nullptr, nullptr);
    if (n <= 1) return FALSE;
    // Base64 of 64 bytes is 88 characters; the decoder needs room for whole groups.
    BYTE bytes[kScrambledBytes + 3] = {};
    int got = 0;
    if (n - 1 > 88 || Base64_Decode(ansi, n - 1, bytes, &got, int(sizeof bytes)) != 0 || got > kScrambledBytes) return FALSE;
    char plain[kScrambledBytes + 1] = {};
    int written = 0;
    BOOL ok = got == 0 || Text_Scramble(bytes, got, reinterpret_cast<BYTE*>(plain), &written, kScrambledBytes) == 0;
    plain[ok ? written : 0] = 0;
    ok = ok && MultiByteToWideChar(CP_ACP, 0, plain, -1, out, int(outChars)) > 0;
    SecureZeroMemory(plain, sizeof plain);
    SecureZeroMemory(bytes, sizeof bytes);
    return ok;
}
