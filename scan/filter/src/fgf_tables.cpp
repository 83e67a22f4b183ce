// fgf_Run's tables. The kernels are symmetric in both axes and about the diagonal, so each is
// written as its upper-left 3 x 3 corner and mirrored out; the highlight tables keep the low
// tones and lift only the top of the range; the 16-bit table follows the scan highlight table
// between its 8-bit steps.
#include "fgf_tables.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

using Corner = std::array<double, 9>;
using Kernel = std::array<double, kFgfKernelSize * kFgfKernelSize>;

// [class][sharpness - 1]: rows from the top, the centre last.
constexpr Corner kCorners[3][3] = {
    {{-0.009086, 0.014272, -0.001841, 0.014272, -0.052711, -0.084391, -0.001841, -0.084391, 1.477938},
     {-0.010132, 0.020615, -0.027680, 0.020615, -0.151922, -0.214945, -0.027680, -0.214945, 2.453792},
     {0.012040, -0.040506, 0.001243, -0.040506, 0.081920, 0.142525, 0.001243, 0.142525, 0.373138}},
    {{-0.003971, 0.022660, -0.000642, 0.022660, -0.068517, -0.138151, -0.000642, -0.138151, 1.663844},
     {0.022169, 0.007397, 0.007049, 0.007397, -0.187786, -0.503169, 0.007049, -0.503169, 3.587773},
     {0.025376, -0.040219, 0.019551, -0.040219, 0.099517, 0.108018, 0.019551, 0.108018, 0.311906}},
    {{-0.025126, 0.087300, -0.006228, 0.087300, -0.192456, -0.315319, -0.006228, -0.315319, 2.458111},
     {-0.004049, 0.031334, -0.025611, 0.031334, -0.250227, -0.487871, -0.025611, -0.487871, 3.820361},
     {-0.017577, 0.065090, -0.038028, 0.065090, -0.051807, 0.224330, -0.038028, 0.224330, 0.011610}},
};

Kernel mirrored(const Corner& c) {
    Kernel k{};
    for (int r = 0; r < kFgfKernelSize; ++r)
        for (int col = 0; col < kFgfKernelSize; ++col)
            k[r * kFgfKernelSize + col] = c[std::min(r, 4 - r) * 3 + std::min(col, 4 - col)];
    return k;
}

struct Kernels {
    Kernel k[3][kFgfSharpnessLevels];
    Kernels() {
        for (auto& cls : k) {
            cls[0].fill(0.0);
            cls[0][12] = 1.0;
        }
        for (int cls = 0; cls < 3; ++cls)
            for (int s = 1; s < kFgfSharpnessLevels; ++s) k[cls][s] = mirrored(kCorners[cls][s - 1]);
    }
};

constexpr int kHighlightStart = 196;
// What the preview table maps 196 to 229 to; the scan table takes the first 32 and then its own.
constexpr BYTE kPreviewTop[] = {197, 198, 199, 200, 201, 203, 204, 205, 206, 208, 209, 210,
                                212, 213, 215, 216, 217, 219, 220, 222, 223, 225, 226, 228,
                                229, 231, 232, 234, 236, 237, 239, 241, 244, 249};
static_assert(sizeof kPreviewTop == 229 - kHighlightStart + 1);
constexpr int kSharedTop = 32;
constexpr BYTE kScanTail[] = {242, 244, 246, 248, 250, 251, 253};
static_assert(kSharedTop + sizeof kScanTail == 234 - kHighlightStart + 1);

std::array<BYTE, 256> highlight(bool preview) {
    std::array<BYTE, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = i < kHighlightStart ? BYTE(i) : 255;
    if (preview) {
        for (size_t i = 0; i < sizeof kPreviewTop; ++i) t[kHighlightStart + i] = kPreviewTop[i];
    } else {
        for (int i = 0; i < kSharedTop; ++i) t[kHighlightStart + i] = kPreviewTop[i];
        for (size_t i = 0; i < sizeof kScanTail; ++i) t[kHighlightStart + kSharedTop + i] = kScanTail[i];
    }
    return t;
}

std::array<BYTE, 768> three_channels(const std::array<BYTE, 256>& t) {
    std::array<BYTE, 768> out{};
    for (int c = 0; c < 3; ++c) std::copy(t.begin(), t.end(), out.begin() + 256 * c);
    return out;
}

// The scan table continued past 255 by steps of 2, so that the top 8-bit step interpolates
// towards (and is then clamped at) the 16-bit maximum.
std::vector<uint16_t> table16() {
    const std::array<BYTE, 256> scan = highlight(false);
    constexpr int kLastTableIndex = 234;
    std::array<int32_t, 257> T{};
    for (int k = 0; k <= 256; ++k) T[k] = k <= kLastTableIndex ? scan[k] : 255 + 2 * (k - 235);
    std::vector<uint16_t> out(65536);
    for (int32_t i = 0; i < 65536; ++i) {
        const int32_t k = i >> 8, f = i & 255;
        out[i] = static_cast<uint16_t>(std::min<int32_t>(65535, 256 * T[k] + f * (T[k + 1] - T[k])));
    }
    return out;
}

}  // namespace

int fgf_resolution_class(DWORD resolutionX) {
    if (resolutionX <= 200) return 0;
    if (resolutionX <= 400) return 1;
    return 2;
}

const double* fgf_sharpness_kernel(int resolutionClass, int sharpness) {
    static const Kernels kernels;
    return kernels.k[resolutionClass][sharpness].data();
}

const BYTE* fgf_preview_highlight_table() {
    static const std::array<BYTE, 768> t = three_channels(highlight(true));
    return t.data();
}

const BYTE* fgf_scan_highlight_table() {
    static const std::array<BYTE, 768> t = three_channels(highlight(false));
    return t.data();
}

const uint16_t* fgf_table16() {
    static const std::vector<uint16_t> t = table16();
    return t.data();
}
