// Noise suppression, the detail measure and the luma sharpening of the enhancement chain.
#include "RstBrivoSharpness.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "RstClip.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstConvolutionFilter.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstSelectChannel.h"
#include "RstStatus.h"

namespace {

constexpr uint32_t kSide = 7;
constexpr uint32_t kOrigin = 3;
constexpr int32_t kOne = 4096;
constexpr int32_t kHalf = 2048;
constexpr int kNoResponse = 128;  // table index and value of a response of 0
constexpr int kLevels = 5;
// Responses are summed this many pixels at a time, in a buffer of the stack.
constexpr uint32_t kFilterChunk = 1024;

// The upper-left quadrant of each symmetric 7 x 7 table (the centre at [3][3]), as the 32-bit
// floats they are kept in, and the scale that brings them to weights.
constexpr float kDetailQuadrant[4][4] = {
    {-35.6f, -36.0f, -36.7f, -37.1f},
    {-36.0f, -37.5f, -40.5f, -42.5f},
    {-36.7f, -40.5f, -51.5f, -60.9f},
    {-37.1f, -42.5f, -60.9f, 1966.0f},
};
constexpr double kDetailScale = 0.000508646998982706;
constexpr float kBoostQuadrant[4][4] = {
    {-2.943f, -3.885f, -4.59f, -4.852f},
    {-3.885f, -5.129f, -6.06f, -6.406f},
    {-4.59f, -6.06f, -7.159f, -7.568f},
    {-4.852f, -6.406f, -7.568f, 252.508f},
};
constexpr double kBoostScale = 0.0039602705656850475;

void mirrored_weights(const float quadrant[4][4], double scale, int32_t out[49]) {
    for (uint32_t r = 0; r < kSide; ++r)
        for (uint32_t c = 0; c < kSide; ++c) {
            const float v = quadrant[std::min(r, kSide - 1 - r)][std::min(c, kSide - 1 - c)];
            out[r * kSide + c] = static_cast<int32_t>(std::trunc(static_cast<double>(v) * scale * kOne));
        }
}

RstKernel kernel_of(void (*weights)(int32_t*)) {
    int32_t w[kSide * kSide];
    weights(w);
    RstKernel k;
    k.set(kSide, kSide, kOrigin, kOrigin, w);
    return k;
}

bool one_channel_gray(const RstHeader& h) { return h.is_raw_gray8(); }

}  // namespace

const int32_t kBrivoNoisePlus[9] = {0, 819, 0, 819, 819, 819, 0, 819, 0};
const int32_t kBrivoNoiseBox[9] = {454, 454, 454, 454, 458, 454, 454, 454, 454};

void brivo_detail_weights(int32_t out[49]) { mirrored_weights(kDetailQuadrant, kDetailScale, out); }
void brivo_boost_weights(int32_t out[49]) { mirrored_weights(kBoostQuadrant, kBoostScale, out); }

RstKernel brivo_boost_kernel() { return kernel_of(brivo_boost_weights); }

void brivo_sharpness_table(int level, const BrivoSharpnessTuning& tuning, unsigned char out[256]) {
    assert(level >= 1 && level <= kLevels && "levels run from 1 to 5");
    const int64_t gain = static_cast<int64_t>(std::trunc(tuning.levelGain[level - 1] * kOne));
    const int32_t zone = tuning.levelDeadZone[level - 1];
    int ramp_top = kNoResponse;  // the first entry of the ramp going down
    if (zone >= 0) {
        const int bottom = zone >= kNoResponse ? 0 : kNoResponse - zone;
        for (int e = bottom; e <= kNoResponse; ++e) out[e] = kNoResponse;
        ramp_top = bottom - 1;
    }
    for (int e = ramp_top, n = 0; e >= 0; --e, ++n) {
        const int64_t v = int64_t(kNoResponse) * kOne - gain * (n + 1);
        out[e] = v < 0 ? 0 : static_cast<unsigned char>(std::min<int64_t>(255, (v + kHalf) >> 12));
    }
    for (int k = 1; k < 128; ++k) out[kNoResponse + k] = static_cast<unsigned char>(std::min(255, 256 - out[kNoResponse - k]));
}

int brivo_detail_level(double mean, uint64_t pixels) {
    if (pixels > kBrivoLargePixels) {
        if (mean < 3) return 2;
        if (mean < 7) return 3;
        if (mean <= 20) return 4;
        return 3;
    }
    if (mean < 4) return 0;
    if (mean < 11) return 1;
    if (mean < 20) return 2;
    if (mean <= 30) return 3;
    return 2;
}

RstRead* RstBrivoNoiseSuppression::create(RstRead* source, const BrivoExifInfo& exif) {
    RstCreateGuard guard(source);
    if (!brivo_check_source(source, "RstBrivoNoiseSuppression::create()", true)) return nullptr;
    const bool gain_raised = exif.gainControl == 1 || exif.gainControl == 2;
    const int32_t* weights;
    if (exif.sceneType == kBrivoSceneNight)
        weights = gain_raised ? kBrivoNoiseBox : kBrivoNoisePlus;
    else if (gain_raised)
        weights = kBrivoNoisePlus;
    else {
        guard.disarm();
        return source;
    }
    RstKernel kernel;
    kernel.set(3, 3, 1, 1, weights);
    RstRead* smoothed = RstConvolutionFilterN<3>::create(source, kernel, false);
    return smoothed ? rst_create_end(smoothed, guard) : nullptr;
}

RstRead* RstClarixAbsoluteFilter::create(RstRead* source, const RstKernel& kernel) {
    static const char kText[] = "RstClarixAbsoluteFilter::create()";
    RstCreateGuard guard(source);
    if (!source || !kernel.weights()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!one_channel_gray(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    // The convolution's magnitude form rounds half away from zero and limits to 255, as asked.
    RstRead* response = RstConvolutionFilterN<1>::create(source, kernel, true);
    return response ? rst_create_end(response, guard) : nullptr;
}

RstRead* RstClarixSumAllPixels::create(RstRead* source, double* sum) {
    static const char kText[] = "RstClarixSumAllPixels::create()";
    RstCreateGuard guard(source);
    if (!source || !sum) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!one_channel_gray(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstClarixSumAllPixels(source, sum), guard);
}

bool RstClarixSumAllPixels::initiate() {
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[line_size_ ? line_size_ : 1]);
    if (!line) {
        rst_report(RST_ERROR_MEMORY, "RstClarixSumAllPixels::initiate()");
        return false;
    }
    const RstHeader h(first_input());
    *sum_ = 0.0;
    for (uint32_t y = 0; y < h.height; ++y) {
        if (first_input()->read(line.get()) != line_size_) return false;
        uint32_t s = 0;
        for (int x = 0; x < line_size_; ++x) s += line[x];
        *sum_ += s;
    }
    return true;
}

RstClarixSharpnessFilter::RstClarixSharpnessFilter(RstRead* source, const RstKernel& kernel,
                                                   const unsigned char table[256])
    : RstFilter<3>(source, kernel, nullptr), kernel_(kernel) {
    std::memcpy(table_, table, sizeof table_);
}

RstRead* RstClarixSharpnessFilter::creator(RstRead* source, const RstKernel& kernel, const unsigned char table[256]) {
    static const char kText[] = "RstClarixSharpnessFilter::creator()";
    RstCreateGuard guard(source);
    if (!source || !table || !kernel.weights()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (kernel.width == 1 && kernel.height == 1 && kernel.weights()[0] == kOne) {
        guard.disarm();
        return source;
    }
    if (!brivo_source_image(RstHeader(source), true)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    // The sums are taken over 16-bit weights in 32 bits: a kernel beyond either is not served.
    int64_t bound = int64_t(kNoResponse) * kOne + kHalf;
    bool short_weights = true;
    for (uint32_t i = 0; i < kernel.width * kernel.height; ++i) {
        const int32_t v = kernel.weights()[i];
        short_weights = short_weights && v >= INT16_MIN && v <= INT16_MAX;
        bound += int64_t(std::abs(v)) * 255;
    }
    if (!short_weights || bound > INT32_MAX) {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstClarixSharpnessFilter(source, kernel, table), guard);
}

bool RstClarixSharpnessFilter::initiate() {
    // Every chunk is computed whole, so the loops run a fixed count; the rows are padded to it.
    const size_t padded = (size_t(width_) + kFilterChunk - 1) / kFilterChunk * kFilterChunk + kernel_.width;
    try {
        luma_.assign(size_t(kernel_.height) * padded, 0);
        weights16_.assign(kernel_.weights(), kernel_.weights() + kernel_.width * kernel_.height);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstClarixSharpnessFilter::initiate()");
        return false;
    }
    luma_stride_ = padded;
    return true;
}

int RstClarixSharpnessFilter::read(unsigned char* line) {
    if (delivered_ >= height_ || !ring_->advance()) return 0;
    const uint32_t w = width_;
    const size_t bytes = size_t(w) * 3;
    std::memcpy(line, ring_->line(kernel_.origin_y) + size_t(kernel_.origin_x) * 3, bytes);
    // Y of the window's rows (their margins included) side by side, so that the sums run along
    // contiguous bytes.
    const size_t row_pixels = size_t(w) + kernel_.width - 1;
    for (uint32_t r = 0; r < kernel_.height; ++r) {
        const unsigned char* from = ring_->line(r);
        int16_t* to = luma_.data() + r * luma_stride_;
        for (size_t x = 0; x < row_pixels; ++x) to[x] = from[x * 3];
    }
    // A response of 0 sits at 128 so that the table is indexed directly.
    int32_t sums[kFilterChunk];
    for (uint32_t x0 = 0; x0 < w; x0 += kFilterChunk) {
        for (uint32_t x = 0; x < kFilterChunk; ++x) sums[x] = kNoResponse * kOne;
        for (uint32_t r = 0; r < kernel_.height; ++r)
            for (uint32_t c = 0; c < kernel_.width; ++c) {
                const int16_t weight = weights16_[r * kernel_.width + c];
                const int16_t* p = luma_.data() + r * luma_stride_ + x0 + c;
                // 16-bit operands widened to 32: the form the compiler vectorises.
                for (uint32_t x = 0; x < kFilterChunk; ++x) sums[x] += int32_t(weight) * int32_t(p[x]);
            }
        const uint32_t n = std::min<uint32_t>(kFilterChunk, w - x0);
        unsigned char* out = line + size_t(x0) * 3;
        for (uint32_t x = 0; x < n; ++x) {
            const int32_t d = std::clamp((sums[x] + kHalf) >> 12, 0, 255);
            out[size_t(x) * 3] = static_cast<unsigned char>(std::clamp(table_[d] + out[size_t(x) * 3] - kNoResponse, 0, 255));
        }
    }
    ++delivered_;
    return int(bytes);
}

int RstBrivoSharpnessForExifPrint::measure(RstRead* analysis, const BrivoSharpnessTuning& tuning) {
    const RstHeader h(analysis);
    const uint32_t top = static_cast<uint32_t>(std::trunc(h.height * double(tuning.clipStart)));
    const uint32_t rows = static_cast<uint32_t>(std::trunc(h.height * double(tuning.clipSize)));
    const uint32_t left = static_cast<uint32_t>(std::trunc(h.width * double(tuning.clipStart)));
    const uint32_t columns = static_cast<uint32_t>(std::trunc(h.width * double(tuning.clipSize)));
    RstRead* stage = RstSelectChannel::create(analysis, 0, RstColorType::none());
    if (stage) stage = RstClipHeight::create(stage, top, rows);
    if (stage) stage = RstClipWidth::create(stage, left, columns);
    if (stage) stage = RstClarixAbsoluteFilter::create(stage, kernel_of(brivo_detail_weights));
    double sum = 0;
    RstRead* summed = stage ? RstClarixSumAllPixels::create(stage, &sum) : nullptr;
    if (!summed) {
        // What was built on the branch goes with it.
        analysis->release();
        return -1;
    }
    summed->release();
    const double mean = sum / (double(columns) * double(rows));
    return brivo_detail_level(mean, uint64_t(h.width) * h.height);
}

RstRead* RstBrivoSharpnessForExifPrint::create(RstRead* source, const BrivoExifInfo& exif,
                                               const BrivoSharpnessTuning* tuning, bool page_buffer) {
    RstCreateGuard guard(source);
    if (!brivo_check_source(source, "RstBrivoSharpnessForExifPrint::create()", false)) return nullptr;
    const RstHeader h(source);
    const uint64_t pixels = uint64_t(h.width) * h.height;
    if (pixels < kBrivoSharpenMinPixels) {
        guard.disarm();
        return source;
    }
    const BrivoSharpnessTuning t = tuning ? *tuning : BrivoSharpnessTuning{};
    const bool landscape = exif.sceneType == kBrivoSceneLandscape;
    const bool portrait = exif.sceneType == kBrivoScenePortrait;
    RstRead* image = source;
    int level;
    if (exif.sharpness == 1 || exif.sharpness == 2) {
        if (portrait) {
            guard.disarm();
            return source;
        }
        level = landscape ? 2 : 1;
    } else if (t.analyse == 1) {
        RstRead* analysis = nullptr;
        if (!brivo_split(source, page_buffer, image, analysis)) return nullptr;
        level = measure(analysis, t);
        // A centre that could not be read leaves the image as it is, as every other refusal.
        if (level < 0) return rst_create_end(image, guard);
        if (landscape && level < kLevels) ++level;
        if (portrait && level > 0) --level;
        if (level == 0) return rst_create_end(image, guard);
    } else {
        level = pixels > kBrivoLargePixels ? 3 : 2;
        if (landscape) ++level;
        if (portrait) --level;
    }
    unsigned char table[256];
    brivo_sharpness_table(level, t, table);
    RstRead* sharpened = RstClarixSharpnessFilter::creator(image, brivo_boost_kernel(), table);
    return sharpened ? rst_create_end(sharpened, guard) : nullptr;
}
