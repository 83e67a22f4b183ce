// The gap-middle marks of a mask line.
#include "RstMoveMid.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kOn = 255;

}  // namespace

RstMoveMid::RstMoveMid(RstRead* source) : RstProcess(source), length_(source->read_size()) {}

RstMoveMid* RstMoveMid::create(RstRead* source) {
    static const char kText[] = "RstMoveMid::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!RstHeader(source).is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstMoveMid(source), guard);
}

bool RstMoveMid::initiate() {
    in_.reset(new (std::nothrow) unsigned char[size_t(length_ > 0 ? length_ : 1)]);
    if (!in_) {
        rst_report(RST_ERROR_MEMORY, "RstMoveMid::initiate()", this);
        return false;
    }
    return true;
}

int RstMoveMid::read(unsigned char* line) {
    std::memset(line, 0, size_t(length_));
    if (first_input()->read(in_.get()) != length_) return 0;
    const unsigned char* in = in_.get();
    // Pixel 0 opens no gap: a gap is counted from the first pixel after it.
    int gap = 0;
    for (int i = 1; i < length_; ++i) {
        if (in[i] != kOn) {
            ++gap;
        } else if (in[i - 1] == 0) {
            line[i - gap / 2] = kOn;
            gap = 0;
        }
    }
    return length_;
}
