// The Windows C runtime's random numbers: its linear congruential sequence and 15-bit range,
// one state per thread starting from seed 1.
//
// Two sets of names: the ones win/crt.h binds rand/srand to, and the plain C names, which
// take the place of glibc's for code that never saw the header, in every process whose
// executable links plat_base. (This file must not include win/crt.h, which renames rand.)
#include <cstdlib>

#include "win/types.h"

namespace {
thread_local unsigned int t_seed = 1;
}

extern "C" WINBASEAPI void m714e_srand(unsigned int seed) noexcept { t_seed = seed; }

extern "C" WINBASEAPI int m714e_rand(void) noexcept {
    t_seed = t_seed * 214013u + 2531011u;
    return static_cast<int>((t_seed >> 16) & 0x7FFF);
}

extern "C" WINBASEAPI void srand(unsigned int seed) noexcept { m714e_srand(seed); }
extern "C" WINBASEAPI int rand(void) noexcept { return m714e_rand(); }
