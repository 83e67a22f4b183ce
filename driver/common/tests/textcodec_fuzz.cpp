// libFuzzer entry of the stored-text decoders, which read what the registry and printer data
// hold: the first byte chooses. 'D': the rest as Base64 text to Base64_Decode, given exactly its
// length (no terminator after it) and once a capacity just too small, and the rest encoded and
// decoded back; 'S': the rest as UTF-16 code units, ended by the body, restored from the stored
// form by Text_ScrambleCodec (scripts/fuzz-textcodec.sh).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "drvhelpers.h"
#include "drvmem.h"
#include "textcodec.h"

namespace {

void decodeText(const uint8_t* data, size_t size) {
    if (!size || size > 65536) return;
    // The text in a block of its own length: a read past it is the sanitizer's to see.
    std::vector<char> text(data, data + size);
    const int groups = int((size + 3) / 4);
    std::vector<BYTE> out(size_t(groups) * 3);
    int written = -1;
    if (Base64_Decode(text.data(), int(size), out.data(), &written, int(out.size())) == 0 &&
        (written < 0 || written > int(out.size())))
        std::abort();
    written = -1;
    const int r = Base64_Decode(text.data(), int(size), out.data(), &written, int(out.size()) - 1);
    if (r != -3 && r != -2) std::abort();

    // Any bytes survive encoding and decoding.
    std::vector<char> encoded(static_cast<size_t>(Base64_EncodedSize(int(size))));
    int n = 0;
    if (Base64_Encode(data, int(size), encoded.data(), &n, int(encoded.size())) != 0) std::abort();
    std::vector<BYTE> back(size_t(n) / 4 * 3);
    int m = 0;
    if (Base64_Decode(encoded.data(), n, back.data(), &m, int(back.size())) != 0 || size_t(m) != size ||
        std::memcmp(back.data(), data, size) != 0)
        std::abort();
}

void restoreStored(const uint8_t* data, size_t size) {
    std::vector<WCHAR> text(size / 2 + 1, 0);
    std::memcpy(text.data(), data, size / 2 * 2);
    WCHAR* plain = nullptr;
    if (Text_ScrambleCodec(2, text.data(), &plain)) {
        if (!plain) std::abort();
        Mem_Free(plain);
    } else if (plain) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    if (data[0] == 'D') decodeText(data + 1, size - 1);
    if (data[0] == 'S') restoreStored(data + 1, size - 1);
    return 0;
}
