// libFuzzer entry of the description reader: the input is split into a main file and a
// secondary file (first two bytes: the main file's length modulo the input size), opened from
// memory and read through everything the driver reads.
#include <cstddef>
#include <cstdint>

#include "ddd_exercise.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x100000) return 0;
    size_t split = (size_t(data[0]) | (size_t(data[1]) << 8)) % (size - 1);
    const BYTE* body = data + 2;
    size_t rest = size - 2;
    if (split > rest) split = rest;
    DddReader m{}, s{};
    if (Ddd_OpenImages(body, DWORD(split), body + split, DWORD(rest - split), &m, &s) == kDddOk) {
        Ddd_ExerciseAll(&m, &s);
        DddReader_Close(&s);
        DddReader_Close(&m);
    }
    return 0;
}
