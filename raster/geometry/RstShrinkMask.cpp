// The run-shrinking judgement and its window walk.
#include "RstShrinkMask.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kOn = 255;
constexpr unsigned char kOff = 0;
constexpr unsigned char kOutside = 0;
const RstFilterWindow kWindow = {5, 5, 2, 2};
constexpr uint32_t kCentreRow = 2;

inline bool mid(unsigned char v) { return v != kOn && v != kOff; }

}  // namespace

RstShrinkMask::RstShrinkMask(RstRead* source, bool vertical)
    : RstFilter<1>(source, kWindow, &kOutside), vertical_(vertical) {}

RstShrinkMask* RstShrinkMask::create(RstRead* source, bool vertical) {
    static const char kText[] = "RstShrinkMask::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!RstHeader(source).is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstShrinkMask(source, vertical), guard);
}

bool RstShrinkMask::initiate() {
    if (!ring_) return false;  // reported when it was made
    if (!vertical_) return true;
    column_states_.reset(new (std::nothrow) unsigned char[width_ ? width_ : 1]());
    if (!column_states_) {
        rst_report(RST_ERROR_MEMORY, "RstShrinkMask::initiate()", this);
        return false;
    }
    return true;
}

unsigned char RstShrinkMask::judge(unsigned char a, unsigned char b, unsigned char c, unsigned char d,
                                   unsigned char e, unsigned char& s) {
    if (c == kOff) {
        s = 0;
        return kOff;
    }
    if (c != kOn) {
        s = 0;
        return c;
    }
    // Where a neighbour the rule looks at is neither on nor off, the pixel stays.
    if (mid(b)) return kOn;
    if (b == kOff) {
        if (mid(d)) return kOn;
        return d == kOff ? kOn : kOff;  // a run's first pixel goes, a single pixel stays
    }
    if (mid(a)) return kOn;
    if (mid(d)) return kOn;
    if (a == kOn) {
        if (d == kOff) return kOff;  // the run's last pixel
        if (mid(e)) return kOn;
        if (e == kOn) {
            s = 0;
            return kOn;  // deep inside the run
        }
        // Second to last: kept only where the run was too short to keep anything else.
        const unsigned char result = s == 0 ? kOff : kOn;
        if (s == 1) s = 0;
        return result;
    }
    if (d == kOff) return kOn;  // the right pixel of a run of two
    if (mid(e)) return kOn;
    if (e == kOff) return kOn;  // the middle of a run of three
    s = 1;                      // second of a longer run: the next pixel may be the one kept
    return kOff;
}

unsigned char RstShrinkMask::judge_column(uint32_t x) {
    const uint32_t i = x + kWindow.origin_x;
    return judge(ring_->line(0)[i], ring_->line(1)[i], ring_->line(2)[i], ring_->line(3)[i], ring_->line(4)[i],
                 column_states_[x]);
}

int RstShrinkMask::read(unsigned char* line) {
    if (delivered_ >= height_ || !ring_->advance()) return 0;
    const unsigned char* row = ring_->line(kCentreRow);
    unsigned char state = 0;
    for (uint32_t x = 0; x < width_; ++x) {
        // Across alone, eight pixels off at once stay off and clear the state, as judge has it:
        // most of a mask is paper.
        if (!vertical_) {
            uint64_t centres = 0;
            while (x + 8 <= width_ && (std::memcpy(&centres, row + x + 2, 8), centres == 0)) {
                std::memset(line + x, kOff, 8);
                state = 0;
                x += 8;
            }
            if (x >= width_) break;
        }
        const unsigned char* w = row + x;  // pixels x − 2 … x + 2
        const unsigned char across = judge(w[0], w[1], w[2], w[3], w[4], state);
        if (!vertical_) {
            line[x] = across;
            continue;
        }
        const unsigned char down = judge_column(x);
        line[x] = across == kOn && down == kOn ? kOn : kOff;
    }
    ++delivered_;
    return int(width_);
}

int RstShrinkMask::skip(int count) {
    int i = 0;
    while (i < count && delivered_ < height_ && ring_->advance()) {
        if (vertical_)
            for (uint32_t x = 0; x < width_; ++x) (void)judge_column(x);
        ++delivered_;
        ++i;
    }
    return i;
}
