// Arbitrary bytes as the account tool's answer text: the reader stays inside the bytes given
// (the copy is exactly as long as the input, without a terminator of its own) and every field of
// the answer stays terminated within its room.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ps_core.h"
#include "ps_docevents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = CoreInitialize(GetModuleHandleW(nullptr));
    if (!started) return 0;
    std::vector<char> text(data, data + size);
    AccountToolAnswer answer;
    (void)ParseAccountToolAnswer(text.data(), DWORD(text.size()), &answer);
    const WCHAR* fields[] = {answer.userId, answer.accountId, answer.password};
    const size_t rooms[] = {33, 33, 17};
    for (int i = 0; i < 3; ++i) {
        size_t n = 0;
        while (n < rooms[i] && fields[i][n]) ++n;
        if (n == rooms[i]) __builtin_trap();
    }
    return 0;
}
