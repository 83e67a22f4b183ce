// libFuzzer entry of a download address's file name: the input, taken as UTF-16 text, is an
// address; the name must be a terminated text inside its buffer, hold no "/" and, when the part
// after the last "/" holds "=", no "=", and be found for every buffer size the download uses.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FileGroups.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<WCHAR> address(size / 2 + 1, 0);
    std::memcpy(address.data(), data, size / 2 * 2);
    for (const size_t chars : {size_t(1), size_t(8), size_t(260), size_t(2000)}) {
        std::vector<WCHAR> name(chars + 1, 0x7777);
        const bool found = DownloadFileName(address.data(), name.data(), chars);
        if (name[chars] != 0x7777) __builtin_trap();  // written past the buffer
        size_t n = 0;
        while (n < chars && name[n] != 0) ++n;
        if (n == chars) __builtin_trap();  // no terminator inside the buffer
        if (found != (n > 0)) __builtin_trap();
        for (size_t i = 0; i < n; ++i)
            if (name[i] == '/' || name[i] == '=') __builtin_trap();
    }
    return 0;
}
