// MulDiv: scaling through a 64-bit intermediate, as kernel32 rounds it.
#include "win/kernel.h"

#include <climits>
#include <cstdint>

extern "C" WINBASEAPI int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    int64_t product = int64_t(nNumber) * nNumerator;
    int64_t d = nDenominator;
    if (d < 0) d = -d, product = -product;
    // Half the denominator added away from zero, then the division cut toward zero.
    const int64_t q = product >= 0 ? (product + d / 2) / d : (product - d / 2) / d;
    return q > INT_MAX || q < INT_MIN ? -1 : int(q);
}
