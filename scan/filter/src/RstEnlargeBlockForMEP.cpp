// MEP block enlargement: the line schedule, the kernels over each edge block, the averaging.
#include "RstEnlargeBlockForMEP.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstMepKernels.h"
#include "RstMepPreStages.h"
#include "RstStatus.h"

namespace {

constexpr uint8_t kFlatCode = 255;
constexpr int32_t kKernelSum = 50;

// The headers of the three branches, as the doubling builds them; samples 0 takes 1 or 3.
bool suitable(const std::vector<RstRead*>& sources, int samples) {
    const RstHeader in(sources[0]), codes(sources[1]), base(sources[2]);
    const bool ints = in.bits_per_sample == 32 && in.encode_type == RST_ENCODE_RAW && in.component_kind == kRstMepSignedSamples &&
                      (samples == 0 ? in.samples_per_pixel == 1 || in.samples_per_pixel == 3 : in.samples_per_pixel == samples);
    const bool map = codes.bits_per_sample == 8 && codes.samples_per_pixel == 1 && codes.encode_type == RST_ENCODE_RAW &&
                     codes.component_kind == RST_COMPONENT_UINT;
    if (!ints || !map || in.width < 3 || in.height < 3 || codes.width < in.width) return false;
    // The base must deliver lines of the output's layout, or the merge would read past them.
    return base.bits_per_sample == 8 && base.samples_per_pixel == in.samples_per_pixel && base.encode_type == RST_ENCODE_RAW &&
           uint64_t(base.width) == 2 * (uint64_t(in.width) - 2);
}

template <class Make>
RstRead* make_stage(const std::vector<RstRead*>& sources, int samples, const char* text, Make make) {
    RstCreateGuard guard(sources);
    if (sources.size() != 3 || !sources[0] || !sources[1] || !sources[2]) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (!suitable(sources, samples)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    const RstHeader in(sources[0]);
    if ((uint64_t(in.width) - 2) * 2 * 4 * uint64_t(in.samples_per_pixel) > uint64_t(INT32_MAX) ||
        (uint64_t(in.height) - 2) * 2 > uint64_t(INT32_MAX)) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    return rst_create_end(make(), guard);
}

}  // namespace

RstEnlargeBlockForMEP::RstEnlargeBlockForMEP(const std::vector<RstRead*>& sources, int samples)
    : RstCompose(sources), samples_(samples) {
    const RstHeader h(sources[0]);
    width_ = h.width - 2;
    height_ = h.height - 2;
    int_len_ = h.width * uint32_t(samples);
    out_len_ = 2 * width_ * uint32_t(samples);
}

RstRead* RstEnlargeBlockForMEP::create(const std::vector<RstRead*>& sources) {
    static const char kText[] = "RstEnlargeBlockForMEP::create()";
    RstCreateGuard guard(sources);
    if (sources.size() != 3 || !sources[0] || !sources[1] || !sources[2]) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!suitable(sources, 0)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstRead* stage = RstHeader(sources[0]).samples_per_pixel == 1 ? RstEnlargeBlockForMEP8::create(sources)
                                                                  : RstEnlargeBlockForMEP24::create(sources);
    return stage ? rst_create_end(stage, guard) : nullptr;
}

RstRead* RstEnlargeBlockForMEP8::create(const std::vector<RstRead*>& sources) {
    return make_stage(sources, 1, "RstEnlargeBlockForMEP8::create()",
                      [&] { return new (std::nothrow) RstEnlargeBlockForMEP8(sources); });
}

RstRead* RstEnlargeBlockForMEP8x3::create(const std::vector<RstRead*>& sources) {
    return make_stage(sources, 3, "RstEnlargeBlockForMEP24::create()",
                      [&] { return new (std::nothrow) RstEnlargeBlockForMEP8x3(sources); });
}

void RstEnlargeBlockForMEP::header(RstHeader& out) {
    input(0)->header(out);
    out.width = 2 * width_;
    out.height = 2 * height_;
    out.bits_per_sample = 8;
    out.component_kind = RST_COMPONENT_UINT;
}

bool RstEnlargeBlockForMEP::initiate() {
    try {
        int_store_.assign(4 * size_t(int_len_), 0);
        acc_store_.assign(4 * size_t(out_len_), 0);
        count_store_.assign(2 * size_t(out_len_), 0);
        codes_.assign(std::max<size_t>(size_t(width_) + 2, size_t(std::max(input(1)->read_size(), 0))), kFlatCode);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstEnlargeBlockForMEP::initiate()");
        return false;
    }
    failed_ = !start();
    return true;
}

bool RstEnlargeBlockForMEP::start() {
    std::fill(int_store_.begin(), int_store_.end(), 0);
    std::fill(acc_store_.begin(), acc_store_.end(), 0);
    std::fill(count_store_.begin(), count_store_.end(), 0);
    for (int i = 0; i < 4; ++i) rows_[i] = int_store_.data() + i * size_t(int_len_), acc_[i] = acc_store_.data() + i * size_t(out_len_);
    for (int i = 0; i < 2; ++i) counts_[i] = count_store_.data() + i * size_t(out_len_);
    line_ = 0;
    const int size = int(4 * size_t(int_len_));
    for (int i = 0; i < 3; ++i)
        if (input(0)->read_size() != size || input(0)->read(reinterpret_cast<unsigned char*>(rows_[i])) != size) return false;
    return true;
}

void RstEnlargeBlockForMEP::reset() {
    for (int i = 0; i < 3; ++i) input(i)->reset();
    failed_ = !start();
}

int RstEnlargeBlockForMEP::read(unsigned char* line) {
    const uint32_t n = line_;
    if (failed_ || n >= 2 * height_) return 0;
    if (n % 2 == 0) {
        const uint32_t t = n / 2;
        // The last block row needs no further integer line: its fourth row only reaches output
        // rows past the image.
        if (t + 1 < height_) {
            if (input(0)->read(reinterpret_cast<unsigned char*>(rows_[3])) != int(4 * int_len_)) return failed_ = true, 0;
        }
        if (input(1)->read(codes_.data()) != input(1)->read_size()) return failed_ = true, 0;
        std::swap(counts_[0], counts_[1]);
        std::fill(counts_[1], counts_[1] + out_len_, 0);
        add_blocks();
        std::rotate(rows_, rows_ + 1, rows_ + 4);
        std::fill(rows_[3], rows_[3] + int_len_, 0);
    }
    if (input(2)->read(line) != int(out_len_)) return failed_ = true, 0;
    const int32_t* acc = acc_[0];
    const int32_t* count = counts_[0];
    for (uint32_t j = 0; j < out_len_; ++j) {
        if (count[j] == 0) continue;
        const int32_t q = acc[j] / count[j];
        line[j] = q <= 0 ? 0 : q >= 255 ? 255 : static_cast<unsigned char>(q);
    }
    ++line_;
    std::rotate(acc_, acc_ + 1, acc_ + 4);
    std::fill(acc_[3], acc_[3] + out_len_, 0);
    return int(out_len_);
}

void RstEnlargeBlockForMEP::add_blocks() {
    const size_t s = size_t(samples_);
    for (uint32_t p = 0; p + 1 < width_; ++p) {
        const int kernel = rst_mep_kernel_of(codes_[p]);
        if (kernel < 0) continue;
        for (size_t c = 0; c < s; ++c) {
            int32_t window[16], out[16];
            for (int r = 0; r < 4; ++r)
                for (int k = 0; k < 4; ++k) window[r * 4 + k] = rows_[r][(p + k) * s + c];
            rst_mep_apply(kernel, window, out);
            for (int u = 0; u < 4; ++u)
                for (int v = 0; v < 4; ++v) acc_[u][(2 * p + v) * s + c] += out[u * 4 + v];
            for (int v = 0; v < 4; ++v) {
                counts_[0][(2 * p + v) * s + c] += kKernelSum;
                counts_[1][(2 * p + v) * s + c] += kKernelSum;
            }
        }
    }
}
