// RstKernel: checked copying of the weights.
#include "RstKernel.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstStatus.h"

RstKernel::RstKernel(const RstKernel& other) : RstFilterWindow() {
    set(other.width, other.height, other.origin_x, other.origin_y, other.weights_);
}

RstKernel& RstKernel::operator=(const RstKernel& other) {
    if (this != &other) set(other.width, other.height, other.origin_x, other.origin_y, other.weights_);
    return *this;
}

RstKernel::~RstKernel() { delete[] weights_; }

void RstKernel::set(uint32_t w, uint32_t h, uint32_t ox, uint32_t oy, const int32_t* weights) {
    // The count must fit the allocation as well; a kernel that large is as unusable as an
    // empty one.
    uint64_t count = static_cast<uint64_t>(w) * h;
    if (!weights || w == 0 || h == 0 || ox >= w || oy >= h || count > (1u << 28)) {
        rst_report(RST_ERROR_ARGUMENT, "RstKernel::set()");
        return;
    }
    // Copied before the old weights go, since they may be the very ones given. Without
    // memory the kernel stays as it was: new sizes without weights would be read by the next
    // filter.
    int32_t* copy = new (std::nothrow) int32_t[count];
    if (!copy) {
        rst_report(RST_ERROR_MEMORY, "RstKernel::set()");
        return;
    }
    std::memcpy(copy, weights, static_cast<size_t>(count) * sizeof(int32_t));
    width = w;
    height = h;
    origin_x = ox;
    origin_y = oy;
    delete[] weights_;
    weights_ = copy;
}
