// MEP angle detection: the angle table, the block pass and the combining pass.
#include "RstDetectAngleForMEP.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <mutex>
#include <new>
#include <numbers>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr int32_t kNoAngle = 102400;
constexpr uint8_t kFlat = 100, kChecker = 9;
constexpr uint8_t kCheckerShape = 3;
constexpr uint8_t kFlatCode = 255;
// Neighbours further from the centre's direction than this (45 degrees) are not averaged in.
constexpr int32_t kAgree = 2048;
constexpr int32_t kThresholdScale = 50;

// Shape by the pattern of pixels at or above the block's mean (8 a, 4 b, 2 c, 1 d); 255 for
// the pattern that leaves the shape as it was.
constexpr uint8_t kShape[16] = {255, 2, 5, 4, 6, 1, 3, 0, 0, 3, 1, 6, 4, 5, 2, 255};

struct AngleTable {
    int32_t entry[256][511];
};

AngleTable* table_storage() {
    static AngleTable table;
    return &table;
}

void build_table() {
    AngleTable* t = table_storage();
    const double scale = 8192.0 / std::numbers::pi;
    for (int y = -255; y <= 0; ++y)
        for (int x = -255; x <= 255; ++x) {
            double theta = std::atan2(double(y), double(x));
            if (theta < 0) theta += std::numbers::pi;
            t->entry[y + 255][x + 255] = int32_t(std::floor(theta * scale + 0.5));
        }
}

// The angle of (x, y), reflected through the origin when y is positive.
int32_t angle_of(const int32_t (&table)[256][511], int32_t x, int32_t y) {
    if (y > 0) x = -x, y = -y;
    return table[y + 255][x + 255];
}

bool agrees(int32_t centre, int32_t other, uint8_t excluded) { return !excluded && other - centre > -kAgree && other - centre < kAgree; }

}  // namespace

const int32_t (&rst_mep_angle_table())[256][511] {
    static std::once_flag once;
    std::call_once(once, build_table);
    return table_storage()->entry;
}

RstDetectAngleForMEP::RstDetectAngleForMEP(RstRead* source, int32_t angle_threshold, int samples)
    : RstProcess(source), samples_(samples), threshold_(angle_threshold * kThresholdScale) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
}

RstRead* RstDetectAngleForMEP::create(RstRead* source, int32_t angle_threshold, int32_t bits) {
    static const char kText[] = "RstDetectAngleForMEP::create()";
    RstCreateGuard guard(source);
    if (!source || (bits != 1 && bits != 8)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || (h.samples_per_pixel != 1 && h.samples_per_pixel != 3)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* stage = h.samples_per_pixel == 1 ? RstDetectAngleForMEP8::create(source, angle_threshold)
                                              : RstDetectAngleForMEP8x3::create(source, angle_threshold);
    return stage ? rst_create_end(stage, guard) : nullptr;
}

namespace {
template <class Make>
RstRead* make_detector(RstRead* source, int samples, const char* text, Make make) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    // The output line of W + 2 codes is a 32-bit signed count.
    if (h.bits_per_sample != 8 || h.samples_per_pixel != samples || h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (uint64_t(h.width) + 2 > uint64_t(INT32_MAX) || uint64_t(h.height) + 2 > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    return rst_create_end(make(), guard);
}
}  // namespace

RstRead* RstDetectAngleForMEP8::create(RstRead* source, int32_t angle_threshold) {
    return make_detector(source, 1, "RstDetectAngleForMEP8::create()",
                         [&] { return new (std::nothrow) RstDetectAngleForMEP8(source, angle_threshold); });
}

RstRead* RstDetectAngleForMEP8x3::create(RstRead* source, int32_t angle_threshold) {
    return make_detector(source, 3, "RstDetectAngleForMEP8x3::create()",
                         [&] { return new (std::nothrow) RstDetectAngleForMEP8x3(source, angle_threshold); });
}

void RstDetectAngleForMEP::header(RstHeader& out) {
    source_header(out);
    out.width = width_ + 2;
    out.height = height_ + 2;
    out.samples_per_pixel = 1;
    out.component_kind = RST_COMPONENT_UINT;
    out.color_type = RstColorType::gray();
    out.colormap = {};
}

bool RstDetectAngleForMEP::initiate() {
    rst_mep_angle_table();
    ring_.reset(new (std::nothrow) RstRingBufferOutlineCopy(first_input(), RstFilterWindow{3, 4, 1, 1}));
    try {
        block_store_.assign(3 * (size_t(width_) + 2), AngleBlock{});
    } catch (const std::bad_alloc&) {
        ring_.reset();
    }
    if (!ring_ || !ring_->lines()) {
        rst_report(RST_ERROR_MEMORY, "RstDetectAngleForMEP::initiate()");
        return false;
    }
    lay_rows();
    return true;
}

void RstDetectAngleForMEP::lay_rows() {
    for (int i = 0; i < 3; ++i) rows_[i] = block_store_.data() + i * (size_t(width_) + 2);
}

void RstDetectAngleForMEP::reset() {
    source_reset();
    ring_->set_lines_read(0);
    std::fill(block_store_.begin(), block_store_.end(), AngleBlock{});
    lay_rows();
    line_ = 0;
}

int RstDetectAngleForMEP::read(unsigned char* line) {
    if (line_ >= height_ + 2 || !ring_->advance()) return 0;
    if (line_ == 0) {
        make_blocks(ring_->line(0), ring_->line(1), rows_[0]);
        make_blocks(ring_->line(1), ring_->line(2), rows_[1]);
    }
    make_blocks(ring_->line(2), ring_->line(3), rows_[2]);
    combine_row(line);
    ++line_;
    std::rotate(rows_, rows_ + 1, rows_ + 3);
    return int(width_ + 2);
}

void rst_mep_measure(int32_t a, int32_t b, int32_t c, int32_t d, int32_t threshold, AngleBlock& blk) {
    const int32_t h = a + c - b - d, v = a + b - c - d, sd = a + d - b - c;
    if (!(h * h + v * v > threshold || 2 * sd * sd > threshold)) {
        // A flat block's shape is 0, so a checkerboard beside it reads no stale shape.
        blk = {kNoAngle, kNoAngle, 1, 1, kFlat, 0};
        return;
    }
    const auto& table = rst_mep_angle_table();
    const int32_t hh = h / 2, vh = v / 2;
    blk.angle = angle_of(table, hh, vh);
    blk.cross_angle = angle_of(table, vh, hh);
    blk.kind = uint8_t((blk.angle + 512) >> 10);
    blk.no_angle = blk.no_cross_angle = 0;
    const int32_t m = (a + b + c + d) >> 2;
    const int pattern = (a >= m ? 8 : 0) | (b >= m ? 4 : 0) | (c >= m ? 2 : 0) | (d >= m ? 1 : 0);
    if (kShape[pattern] != 255) blk.shape = kShape[pattern];
    if (blk.shape == kCheckerShape) {
        blk.angle = blk.cross_angle = kNoAngle;
        blk.kind = kChecker;
        blk.no_angle = blk.no_cross_angle = 1;
    }
}

int rst_mep_deciding_channel(const int32_t energy[3]) {
    const int ch = energy[1] > energy[2] ? 1 : 2;
    return energy[0] > energy[ch] ? 0 : ch;
}

void RstDetectAngleForMEP::make_blocks(const unsigned char* upper, const unsigned char* lower, AngleBlock* row) const {
    const int s = samples_;
    for (uint32_t x = 0; x <= width_; ++x) {
        const size_t at = size_t(x) * s;
        int ch = 0;
        if (s == 3) {
            int32_t e[3];
            for (int c = 0; c < 3; ++c) {
                const int32_t a = upper[at + c], b = upper[at + s + c], cc = lower[at + c], d = lower[at + s + c];
                const int32_t h = a + cc - b - d, v = a + b - cc - d;
                e[c] = h * h + v * v;
            }
            ch = rst_mep_deciding_channel(e);
        }
        rst_mep_measure(upper[at + ch], upper[at + s + ch], lower[at + ch], lower[at + s + ch], threshold_, row[x]);
    }
}

uint8_t rst_mep_combine(const AngleBlock& c, const AngleBlock& up, const AngleBlock& left, const AngleBlock& down,
                        const AngleBlock& right) {
    const AngleBlock* around[4] = {&up, &left, &down, &right};
    // The mean of the centre's value and of those neighbours (by index) that agree with it.
    auto mean = [&](bool cross, std::initializer_list<int> which) {
        int32_t sum = cross ? c.cross_angle : c.angle, count = 1;
        for (int k : which) {
            const AngleBlock& n = *around[k];
            if (cross ? agrees(c.cross_angle, n.cross_angle, n.no_cross_angle) : agrees(c.angle, n.angle, n.no_angle))
                sum += cross ? n.cross_angle : n.angle, ++count;
        }
        return sum / count;
    };
    int32_t d;
    switch (c.kind) {
    case kFlat:
        return kFlatCode;
    case kChecker:
        d = left.shape == 6 ? 2 : left.shape == 2 ? 6 : 0;
        break;
    case 2:
    case 3:
    case 5:
    case 6:
        d = (mean(false, {0, 1, 2, 3}) + 512) >> 10;
        break;
    case 4: {
        // A near-horizontal edge snaps to direction 4 within 256 units.
        const int32_t avg = mean(false, {1, 3}), e = avg - 4096;
        d = e < -256 ? avg >> 10 : e <= 256 ? (avg + 512) >> 10 : (avg + 1024) >> 10;
        break;
    }
    case 1:
    case 7: {
        int32_t r = 4096 - mean(true, {0, 1, 2, 3});
        if (r < 0) r += 8192;
        d = (r + 512) >> 10;
        break;
    }
    default: {  // 0 and 8: a near-vertical edge, measured where its angle does not wrap
        const int32_t avg = mean(true, {0, 2}), e = avg - 4096;
        const int32_t q = e < -128 ? avg >> 10 : e <= 128 ? (avg + 512) >> 10 : (avg + 1024) >> 10;
        d = 4 - q;
        if (d < 0) d += 8;
    }
    }
    return uint8_t((c.shape << 4) | d);
}

void RstDetectAngleForMEP::combine_row(unsigned char* line) const {
    const AngleBlock *up = rows_[0], *mid = rows_[1], *down = rows_[2];
    const uint32_t w = width_;
    for (uint32_t i = 0; i + 1 < w; ++i) line[i] = rst_mep_combine(mid[i + 1], up[i + 1], mid[i], down[i + 1], mid[i + 2]);
    // The last three bytes hold no block of the image.
    for (uint32_t i = w > 0 ? w - 1 : 0; i < w + 2; ++i) line[i] = kFlatCode;
}
