// The cleaning stage: line schedule and the four cleaning rules.
#include "RstLCAI_Repair0.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr unsigned char kUndecided = 128;
constexpr int32_t kLastMode = 4;

}  // namespace

RstLCAI_Repair0::RstLCAI_Repair0(RstRead* source, int32_t mode) : RstProcess(source), mode_(mode) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
}

RstRead* RstLCAI_Repair0::create(RstRead* source, int32_t mode) {
    RstCreateGuard guard(source);
    if (!source || mode > kLastMode) {
        rst_report(RST_ERROR_ARGUMENT, "RstLCAI_Repai0r::create()");
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, "RstLCAI_Repair0::create()");
        return nullptr;
    }
    if (h.width < 4 || h.height < 4) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstLCAI_Repair0(source, mode), guard);
}

bool RstLCAI_Repair0::initiate() {
    in_bytes_ = std::max<size_t>(width_, size_t(std::max(first_input()->read_size(), 0)));
    try {
        store_.assign(4 * in_bytes_ + 3 * size_t(width_), 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstLCAI_Repair0::initiate()");
        return false;
    }
    lay_rings();
    return true;
}

void RstLCAI_Repair0::lay_rings() {
    for (int k = 0; k < 4; ++k) window_[k] = store_.data() + k * in_bytes_;
    out_[0] = store_.data() + 4 * in_bytes_;
    out_[1] = out_[0] + width_;
    above_as_read_ = out_[1] + width_;
}

void RstLCAI_Repair0::reset() {
    source_reset();
    lay_rings();
    line_ = 0;
    failed_ = false;
}

void RstLCAI_Repair0::process() {
    const unsigned char *l0 = window_[0], *l1 = window_[1], *l2 = window_[2], *l3 = window_[3];
    const unsigned char* r1 = above_as_read_;
    unsigned char *o1 = out_[0], *o2 = out_[1];
    const int w = int(width_);
    const bool jags = mode_ == 1 || mode_ == 3, isolated = mode_ == 2 || mode_ == 3, ends = mode_ == 4;
    o1[0] = l1[0], o1[w - 2] = l1[w - 2], o1[w - 1] = l1[w - 1];
    auto vote = [](int a, int b, int c, int d, int e) { return static_cast<unsigned char>(a + b + c + d + e > 640 ? 255 : 0); };
    for (int i = 1; i + 3 <= w; ++i) {
        const unsigned char p = l1[i], q = l2[i];
        if (jags && l2[i + 1] != p) {
            // An edge between columns i and i+1 on both lines, or between the lines under both
            // columns: a short piece whose 2 x 2 block is re-decided when its ring is mixed.
            const bool across = l2[i] == p && l1[i - 1] == p && l2[i - 1] == p && l1[i + 1] != p && l1[i + 2] != p && l2[i + 2] != p;
            const bool down = l2[i] != p && l1[i + 1] == p && l0[i] == p && l0[i + 1] == p && l3[i] != p && l3[i + 1] != p;
            if (across || down) {
                int zeros = 0;
                for (int c = i - 1; c <= i + 2; ++c) zeros += (l0[c] == 0) + (l3[c] == 0);
                zeros += (l1[i - 1] == 0) + (l1[i + 2] == 0) + (l2[i - 1] == 0) + (l2[i + 2] == 0);
                if (zeros >= 5 && zeros <= 7) {
                    o1[i] = vote(l0[i - 1], l0[i], l0[i + 1], l1[i - 1], l2[i - 1]);
                    o1[i + 1] = vote(l0[i], l0[i + 1], l0[i + 2], l1[i + 2], l2[i + 2]);
                    o2[i] = vote(l3[i - 1], l3[i], l3[i + 1], l1[i - 1], l2[i - 1]);
                    o2[i + 1] = vote(l3[i], l3[i + 1], l3[i + 2], l1[i + 2], l2[i + 2]);
                }
            }
        }
        if (jags) {
            // One-pixel bumps on straight edges.
            auto all = [](const unsigned char* line, int from, unsigned char v) {
                return line[from] == v && line[from + 1] == v && line[from + 2] == v;
            };
            auto column = [&](int c, unsigned char v) { return l1[c] == v && l2[c] == v && l3[c] == v; };
            if (q != l2[i - 1] && q != l2[i + 1]) {
                const unsigned char r = l2[i + 1];
                if ((all(l1, i - 1, q) && all(l3, i - 1, r)) || (all(l1, i - 1, r) && all(l3, i - 1, q))) o2[i] = r;
            } else if (q != l1[i] && q != l3[i]) {
                const unsigned char r = l3[i];
                if ((column(i - 1, q) && column(i + 1, r)) || (column(i - 1, r) && column(i + 1, q))) o2[i] = r;
            }
        }
        if (isolated && q != l1[i - 1] && q != l1[i] && q != l1[i + 1] && q != l2[i - 1] && q != l2[i + 1] && q != l3[i - 1] &&
            q != l3[i] && q != l3[i + 1])
            o2[i] = l1[i];
        if (ends) {
            if (q != l2[i - 1] && q != l2[i + 1] && (r1[i] == l2[i + 1] || l3[i] == l2[i + 1]))
                o2[i] = l2[i + 1];
            else if (q != l1[i] && q != l3[i] && (l2[i - 1] == l3[i] || l2[i + 1] == l3[i]))
                o2[i] = l3[i];
        }
        if (o1[i] == kUndecided) o1[i] = l1[i];
    }
}

int RstLCAI_Repair0::read(unsigned char* line) {
    if (failed_ || line_ >= height_) return 0;
    const uint32_t c = line_, w = width_;
    if (c == 0) {
        for (int k = 0; k < 4; ++k)
            if (!fetch(window_[k])) return failed_ = true, 0;
        std::memset(out_[1], kUndecided, w);
        std::memcpy(out_[0], window_[0], w);
    } else if (c == 1) {
        std::memcpy(above_as_read_, window_[1], w);
        process();
    } else if (c + 2 < height_) {
        std::rotate(window_, window_ + 1, window_ + 4);
        if (!fetch(window_[3])) return failed_ = true, 0;
        std::memcpy(above_as_read_, window_[1], w);
        for (uint32_t i = 0; i < w; ++i)
            if (out_[0][i] != kUndecided) window_[1][i] = out_[0][i];
        process();
    } else {
        // The last two lines pass as read; what the step before decided for line H-2 is dropped.
        std::memcpy(out_[0], window_[c + 2 == height_ ? 2 : 3], w);
    }
    std::memcpy(line, out_[0], w);
    std::swap(out_[0], out_[1]);
    std::memset(out_[1], kUndecided, w);
    ++line_;
    return int(w);
}
