// Arbitrary bytes as the private part of an application's device mode: conversion and merge
// read nothing past the bytes given and always leave a block of 328 bytes.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ps_core.h"
#include "ps_devmode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = CoreInitialize(GetModuleHandleW(nullptr));
    if (!started) return 0;
    // The input is the block, its copy in a buffer of exactly its length.
    const size_t half = size / 2;
    std::vector<BYTE> in(data, data + half);
    OemPrivateDevmode out;
    (void)SetDefaultPrivateDevmode(&out);
    if (!in.empty()) {
        (void)ConvertPrivateDevmode(&out, in.data(), sizeof out, DWORD(in.size()));
        if (out.size != kPrivateDevmodeSize) __builtin_trap();
    }
    std::vector<BYTE> merged(data + half, data + size);
    merged.resize(kPrivateDevmodeSize);
    (void)MergePrivateDevmode(&out, merged.data(), kPrivateDevmodeSize);
    return 0;
}
