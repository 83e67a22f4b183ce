// RstSmoothLUT: the create's checks, the smoothing and spreading of the table, and the
// dithered look-up.
#include "RstSmoothLUT.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"
#include <windows.h>

namespace {

constexpr int kSteps = 16;
constexpr int kRandomRange = 32768;

// The offset of a draw r, round(r / 32767 x 15 - 8) half away from zero. The whole index is
// round(r / 32767 x 15 - 8 + 16 x sample); since 30r is even and 32767 odd, r / 32767 x 15
// never lies within 1e-5 of a half, so adding the whole 16 x sample first or last gives the
// same integer, and the offset can be taken once per draw value.
const std::array<int8_t, kRandomRange>& draw_offsets() {
    static const std::array<int8_t, kRandomRange> offsets = [] {
        std::array<int8_t, kRandomRange> o{};
        for (int r = 0; r < kRandomRange; ++r) o[r] = static_cast<int8_t>(std::round(r / 32767.0 * 15 - 8));
        return o;
    }();
    return offsets;
}

// Seconds since 1970 from the platform clock, as the C runtime's time() counts them.
uint32_t clock_seconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    constexpr uint64_t kUnixEpoch = 116444736000000000ull;
    return static_cast<uint32_t>((ticks - kUnixEpoch) / 10000000ull);
}

unsigned char clamp_round(double v) {
    const double r = std::round(v);
    return static_cast<unsigned char>(r < 0 ? 0 : r > 255 ? 255 : r);
}

}  // namespace

RstSmoothLUT* RstSmoothLUT::create(RstRead* source, const unsigned char* table) {
    RstCreateGuard guard(source);
    if (!source || !table) {
        rst_report(RST_ERROR_ARGUMENT, "RstSmoothLUT::create() - invalid param");
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 8 || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, "RstSmoothLUT::create() - invalid data");
        return nullptr;
    }
    auto* stage = new (std::nothrow) RstSmoothLUTInternal(source, h.samples_per_pixel > 0 ? h.samples_per_pixel : 0);
    // A failed table leaves the guard armed: the half-built stage goes with the source.
    if (stage && !stage->set_lut(table)) return nullptr;
    return rst_create_end(stage, guard);
}

RstSmoothLUTInternal::RstSmoothLUTInternal(RstRead* source, int channels) : RstSmoothLUT(source), channels_(channels) {}

bool RstSmoothLUTInternal::set_lut(const unsigned char* table) {
    const size_t entries = size_t(channels_) * kSmoothLUTEntries;
    table_.reset(new (std::nothrow) unsigned char[entries ? entries : 1]);
    std::unique_ptr<double[]> v(new (std::nothrow) double[256]);
    if (!table_ || !v) {
        table_.reset();
        rst_report(RST_ERROR_MEMORY, "RstSmoothLUTInternal::set_lut() - no memory");
        return false;
    }
    for (int c = 0; c < channels_; ++c) {
        for (int i = 0; i < 256; ++i) v[i] = table[c * 256 + i];
        for (int pass = 0; pass < kSmoothLUTMaxPasses; ++pass) {
            double largest = 0.0;
            for (int j = 1; j < 255; ++j) {
                const double next = (v[j - 1] + v[j + 1]) / 2;
                largest = std::max(largest, std::fabs(next - v[j]));
                v[j] = next;
            }
            if (largest < kSmoothLUTSettled) break;
        }
        unsigned char* out = table_.get() + size_t(c) * kSmoothLUTEntries;
        for (int k = 0; k < 255; ++k)
            for (int s = 0; s < kSteps; ++s) out[kSteps * k + s] = clamp_round(v[k] + s * (v[k + 1] - v[k]) * 0.0625);
        // The last value goes on along the last step.
        for (int s = 0; s < kSteps; ++s) out[kSteps * 255 + s] = clamp_round(v[255] + s * (v[255] - v[254]) * 0.0625);
    }
    return true;
}

bool RstSmoothLUTInternal::initiate() {
    line_size_ = first_input()->read_size();
    random_ = RstSmoothLUTRandom(clock_seconds());
    return true;
}

int RstSmoothLUTInternal::read(unsigned char* line) {
    const int n = first_input()->read(line);
    if (n != line_size_ || n <= 0) return 0;
    const std::array<int8_t, kRandomRange>& offsets = draw_offsets();
    const int C = channels_;
    for (int c = 0; c < C; ++c) {
        const unsigned char* t = table_.get() + size_t(c) * kSmoothLUTEntries;
        for (int i = c; i < n; i += C) {
            // Input 0 may draw below the table: such indexes read entry 0.
            const int index = kSteps * line[i] + offsets[random_.next()];
            line[i] = t[index < 0 ? 0 : index];
        }
    }
    return n;
}
