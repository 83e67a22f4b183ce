// Arbitrary bytes as the private escape's job information (first byte even) or as a property
// line (odd): the reader stays inside the bytes given, the block's texts stay readable, and a
// property line gives back no more data than it says.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ps_core.h"
#include "ps_jobinfo.h"
#include "ps_memory.h"
#include "ps_rendering.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = CoreInitialize(GetModuleHandleW(nullptr));
    if (!started || size == 0) return 0;
    if ((data[0] & 1) == 0) {
        // A copy of exactly the input's length, so a read past it is caught.
        std::vector<BYTE> bytes(data + 1, data + size);
        JobInfoBlock info(nullptr, FALSE);
        (void)LoadJobInfoEscape(&info, bytes.data(), ULONG(bytes.size()));
        WCHAR wide[600];
        char ansi[1200];
        for (DWORD id = 1; id <= kJobInfoItemCount; ++id) {
            (void)info.GetTextW(id, wide, sizeof wide);
            (void)info.GetTextA(id, ansi, sizeof ansi);
        }
        std::vector<BYTE> again(info.GetSerialisedSize());
        if (info.Serialise(again.data(), DWORD(again.size())) != again.size()) __builtin_trap();
    } else {
        std::vector<char> line(data + 1, data + size);
        line.push_back(0);
        char owner[81], name[81];
        DWORD type = 0, got = 0;
        BYTE* out = nullptr;
        const char* next = nullptr;
        if (SUCCEEDED(ParseProperty(line.data(), owner, name, &type, &got, &out, &next))) {
            if (next < line.data() || next > line.data() + line.size() - 1) __builtin_trap();
            MemFree(out);
        }
        (void)IsPropertyLine(line.data());
    }
    return 0;
}
