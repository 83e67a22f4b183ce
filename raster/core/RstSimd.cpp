// RstSimd: the CPU's features, capped by M714E_SIMD.
#include "RstSimd.h"

#include <cstdlib>
#include <cstring>

namespace {

RstSimdLevel detect_cpu() {
    RstSimdLevel level = kRstSimdNone;
#if RST_SIMD_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("sse2")) level = kRstSimdSse2;
    if (level == kRstSimdSse2 && __builtin_cpu_supports("avx2") && __builtin_cpu_supports("ssse3") &&
        __builtin_cpu_supports("sse4.1"))
        level = kRstSimdAvx2;
#endif
    return level;
}

RstSimdLevel detect() {
    RstSimdLevel level = rst_cpu_simd_level();
    if (const char* cap = std::getenv("M714E_SIMD")) {
        if (std::strcmp(cap, "none") == 0) level = kRstSimdNone;
        else if (std::strcmp(cap, "sse2") == 0 && level > kRstSimdSse2) level = kRstSimdSse2;
    }
    return level;
}

}  // namespace

RstSimdLevel rst_cpu_simd_level() {
    static const RstSimdLevel level = detect_cpu();
    return level;
}

RstSimdLevel rst_simd_level() {
    static const RstSimdLevel level = detect();
    return level;
}
