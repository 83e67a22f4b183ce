// Noise reduction: the creates' checks and the two keep rules.
#include "RstNoiseReduction3x3.h"

#include <new>

#include "RstApplyColormap.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr RstFilterWindow kWindow{3, 3, 1, 1};
constexpr unsigned char kClear = 0;
constexpr unsigned char kSet = 255;
constexpr uint32_t kMaxLevel = 8;
constexpr uint32_t kCheck4Keep = 6;
constexpr int kTypeTwoNeighbours = 0;
constexpr int kTypeStroke = 1;
constexpr int kTypeFiveNeighbours = 2;

bool bilevel_layout(const RstHeader& h) {
    return (h.bits_per_sample == 1 || h.bits_per_sample == 8) && h.samples_per_pixel == 1 &&
           h.component_kind == RST_COMPONENT_UINT && h.encode_type == RST_ENCODE_RAW && !h.colormap;
}

// The filter is made on the widened source; the guard covers the caller's source.
template <class Make>
RstRead* create_filter(RstRead* source, RstCreateGuard& guard, Make make) {
    RstRead* wide = RstConvertBits1To8::create(source, kClear, kSet);
    if (!wide) return nullptr;
    return rst_create_end(make(wide), guard);
}

}  // namespace

RstRead* RstNoiseReduction3x3::create(RstRead* source, int type) {
    static const char kText[] = "RstNoiseReduction3x3::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!bilevel_layout(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* result;
    switch (type) {
    case kTypeTwoNeighbours: result = RstNoiseReductionFilter3x3::create(source, 2); break;
    case kTypeFiveNeighbours: result = RstNoiseReductionFilter3x3::create(source, 5); break;
    case kTypeStroke: result = RstNoiseReductionFilter3x3Check4::create(source); break;
    default: return nullptr;
    }
    return rst_create_end(result, guard);
}

RstNoiseReductionFilter3x3::RstNoiseReductionFilter3x3(RstRead* source, uint32_t keep_count)
    : RstFilter<1>(source, kWindow, &kClear), keep_count_(keep_count) {}

RstRead* RstNoiseReductionFilter3x3::create(RstRead* source, uint32_t level) {
    RstCreateGuard guard(source);
    if (!source || level == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstNoiseReductionFilter3x3::create()");
        return nullptr;
    }
    if (level > kMaxLevel) {
        guard.disarm();
        return source;
    }
    if (!bilevel_layout(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, "RstReduceNoiseReductionFilter3x3::create()");
        return nullptr;
    }
    return create_filter(source, guard, [level](RstRead* wide) {
        return new (std::nothrow) RstNoiseReductionFilter3x3(wide, level + 1);
    });
}

int RstNoiseReductionFilter3x3::read(unsigned char* line) {
    if (delivered_ >= height_ || !ring_->advance()) return 0;
    const unsigned char* u = ring_->line(0);
    const unsigned char* c = ring_->line(1);
    const unsigned char* d = ring_->line(2);
    for (uint32_t x = 0; x < width_; ++x) {
        const unsigned char centre = c[x + 1];
        if (!centre) {
            line[x] = 0;
            continue;
        }
        const uint32_t count = (u[x] != 0) + (u[x + 1] != 0) + (u[x + 2] != 0) + (c[x] != 0) + 1 + (c[x + 2] != 0) +
                               (d[x] != 0) + (d[x + 1] != 0) + (d[x + 2] != 0);
        line[x] = count >= keep_count_ ? centre : 0;
    }
    ++delivered_;
    return int(width_);
}

RstNoiseReductionFilter3x3Check4::RstNoiseReductionFilter3x3Check4(RstRead* source)
    : RstFilter<1>(source, kWindow, &kClear), keep_count_(kCheck4Keep) {}

RstRead* RstNoiseReductionFilter3x3Check4::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstNoiseReductionFilter3x3Check4::create()");
        return nullptr;
    }
    if (!bilevel_layout(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, "RstReduceNoiseReductionFilter3x3Check4::create()");
        return nullptr;
    }
    return create_filter(source, guard,
                         [](RstRead* wide) { return new (std::nothrow) RstNoiseReductionFilter3x3Check4(wide); });
}

int RstNoiseReductionFilter3x3Check4::read(unsigned char* line) {
    if (delivered_ >= height_ || !ring_->advance()) return 0;
    const unsigned char* u = ring_->line(0);
    const unsigned char* c = ring_->line(1);
    const unsigned char* d = ring_->line(2);
    for (uint32_t x = 0; x < width_; ++x) {
        const unsigned char centre = c[x + 1];
        if (!centre) {
            line[x] = 0;
            continue;
        }
        if ((u[x + 1] && d[x + 1]) || (c[x] && c[x + 2])) {
            line[x] = centre;
            continue;
        }
        // Edge neighbours weigh 2, corners and the centre 1.
        const uint32_t score = 2 * ((u[x + 1] != 0) + (c[x] != 0) + (c[x + 2] != 0) + (d[x + 1] != 0)) +
                               (u[x] != 0) + (u[x + 2] != 0) + (d[x] != 0) + (d[x + 2] != 0) + 1;
        line[x] = score >= keep_count_ ? centre : 0;
    }
    ++delivered_;
    return int(width_);
}
