// The stamp groups of the mask widening.
#include "RstExpandMask.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kOn = 255;
constexpr unsigned char kOutside = 0;
const RstFilterWindow kWindow = {5, 9, 2, 4};
constexpr uint32_t kGroups = 5;
constexpr uint32_t kReach = 2;  // a square reaches two pixels each way

}  // namespace

RstExpandMask::RstExpandMask(RstRead* source) : RstFilter<1>(source, kWindow, &kOutside) {}

RstExpandMask* RstExpandMask::create(RstRead* source) {
    static const char kText[] = "RstExpandMask::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!RstHeader(source).is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstExpandMask(source), guard);
}

bool RstExpandMask::initiate() {
    if (!ring_) return false;  // reported when it was made
    stride_ = size_t(width_) + 2 * kReach;
    table_.reset(new (std::nothrow) unsigned char[kGroups * 5 * stride_]());
    if (!table_) {
        rst_report(RST_ERROR_MEMORY, "RstExpandMask::initiate()", this);
        return false;
    }
    return true;
}

void RstExpandMask::refill(uint32_t group, uint32_t first, uint32_t line) {
    // Ring rows carry pixel x at x + 2, as the group rows do: both have two columns of margin.
    for (uint32_t r = 0; r < 5; ++r) std::memcpy(group_row(group, r), ring_->line(first + r), stride_);
    const unsigned char* above = ring_->line(line - 1);
    const unsigned char* here = ring_->line(line);
    const unsigned char* below = ring_->line(line + 1);
    for (uint32_t x = 0; x < width_; ++x) {
        const uint32_t i = x + kReach;
        if (here[i] != kOn) continue;
        const bool joined = above[i - 1] == kOn || above[i] == kOn || above[i + 1] == kOn || here[i - 1] == kOn ||
                            here[i + 1] == kOn || below[i - 1] == kOn || below[i] == kOn || below[i + 1] == kOn;
        // An isolated pixel's square is cleared, which also takes back squares stamped before
        // it on this line; the pixel itself comes back from the groups of the lines near it.
        const unsigned char v = joined ? kOn : 0;
        for (uint32_t r = 0; r < 5; ++r) std::memset(group_row(group, r) + x, v, 2 * kReach + 1);
    }
}

bool RstExpandMask::step() {
    if (!ring_->advance()) return false;
    if (delivered_ == 0) {
        // Ring rows 0 … 8 are lines −4 … 4: group g takes line g − 2 and the four around it.
        for (uint32_t g = 0; g < kGroups; ++g) refill(g, g, g + 2);
    } else {
        // Ring row 4 is line y: the group of line y + 2 takes lines y … y + 4.
        refill((delivered_ + 4) % kGroups, 4, 6);
    }
    return true;
}

int RstExpandMask::read(unsigned char* line) {
    if (delivered_ >= height_ || !step()) return 0;
    const uint32_t k = delivered_ % kGroups;
    const unsigned char* rows[5] = {
        group_row((k + 3) % kGroups, 1),  // the stamp of line y + 1
        group_row((k + 2) % kGroups, 2),  // of line y
        group_row(k, 4),                  // of line y − 2
        group_row((k + 1) % kGroups, 3),  // of line y − 1
        group_row((k + 4) % kGroups, 0),  // of line y + 2
    };
    for (uint32_t x = 0; x < width_; ++x) {
        const uint32_t i = x + kReach;
        line[x] = (rows[0][i] | rows[1][i] | rows[2][i] | rows[3][i] | rows[4][i]) == kOn ? kOn : 0;
    }
    ++delivered_;
    return int(width_);
}

int RstExpandMask::skip(int count) {
    int i = 0;
    while (i < count && delivered_ < height_ && step()) {
        ++delivered_;
        ++i;
    }
    return i;
}
