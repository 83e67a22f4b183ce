// EndianConversion: the two routines.
#include "EndianConversion.h"

#include <utility>

int EndianConversion::set_order(int order) {
    int previous = routine_ == &keep ? 1 : 0;
    select(order);
    return previous;
}

void EndianConversion::keep(void*, int) {}

void EndianConversion::reverse(void* value, int n) {
    unsigned char* b = static_cast<unsigned char*>(value);
    for (int i = 0; i < n / 2; ++i) std::swap(b[i], b[n - 1 - i]);
}
