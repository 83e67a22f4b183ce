// The resampling frame of the library's own kernel scalers (cubic convolution, B-spline,
// quadratic): a width stage that weighs Taps neighbouring pixels of the edge-extended line
// through a table built once, and a height stage that weighs a window of Taps lines moved down
// the image by exchanging buffer pointers. A kernel class K supplies the tap count, where the
// first sample lies, the weights for a fraction of a pixel and the family's failure texts.
// Pulled one output line per read; both stages sit on the raster geometry's scaling frame.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "RstContext.h"
#include "RstScaleFrame.h"
#include "RstScaleTapsKernels.h"
#include "RstStatus.h"

// The texts a family reports its failures under.
struct RstScaleTapsTexts {
    const char* width;           // the width stage's create that picks the depth form
    const char* forms[3];        // the 8-, 24- and 32-bit forms' creates
    const char* line_buffer;     // no memory for the width stage's line
    const char* table;           // no memory for the weight table
    const char* height;          // the height stage's create
    const char* height_buffers;  // no memory for the window
};

// The fixed-point product of the kernels' weight formulas: the exact 64-bit product divided by
// 4096 and rounded down.
constexpr int32_t rst_fixed_product(int32_t a, int32_t b) { return int32_t((int64_t(a) * b) >> 12); }

template <class K>
class RstScaleWidthTaps : public RstScaleWidth {
public:
    static constexpr int kStride = K::kTaps + 1;  // first-tap byte offset, then the weights

    // Picks the depth form by samples per pixel. -2 for no source or width 0; -3 unless raw
    // 8-bit 1, 3 or 4-sample lines without a colour map, whatever the width.
    static RstRead* create(RstRead* source, int32_t width);
    // Allocates the line and builds the table; false after the family's -1.
    bool initiate() override;
    // kStride entries per output pixel of |width|: the byte offset of the first tap in the
    // edge-extended line (kept as a plain offset: one scaled by 4096 would overflow 32 bits for
    // lines of 2^19 bytes), then the weights. False after -1 when the table cannot be had.
    static bool make_table(uint32_t source_width, int32_t width, int bytes, std::vector<int32_t>& table);

protected:
    RstScaleWidthTaps(RstRead* source, int32_t width, int bytes) : RstScaleWidth(source, width), requested_(width), bytes_(bytes) {}
    // The next source line between its edge copies; false when it came short.
    bool fetch();

    std::unique_ptr<unsigned char[]> line_;
    std::vector<int32_t> table_;
    int32_t requested_;
    int bytes_;
};

// Bytes: 1, 3 or 4 bytes per pixel, each byte weighed on its own.
template <class K, int Bytes>
class RstScaleWidthTapsForm final : public RstScaleWidthTaps<K> {
public:
    // -2 for no source or width 0; the source for its own width; -3 unless raw 8-bit lines of
    // the form's sample count (the one-sample form also refuses a colour map); -2 for widths
    // of 2^19 and more.
    static RstRead* create(RstRead* source, int32_t width);
    int read(unsigned char* line) override;

private:
    RstScaleWidthTapsForm(RstRead* source, int32_t width) : RstScaleWidthTaps<K>(source, width, Bytes) {}
    RstTapsColumnsKernel columns_ = rst_taps_columns_kernel<Bytes, K::kTaps>();
};

template <class K>
class RstScaleHeightTaps final : public RstScaleHeight {
public:
    // -2 for no source or height 0; the source at its own height; -3 for a colour map, other
    // than 8 bits or coded lines (any samples per pixel); -2 for 2^19 lines and more. Reads the
    // first one or two source lines at once.
    static RstRead* create(RstRead* source, uint32_t height);
    bool initiate() override { return window_[0] != nullptr; }
    int read(unsigned char* line) override;

private:
    static constexpr int kLead = K::kTaps / 2;  // edge copies above source line 0

    RstScaleHeightTaps(RstRead* source, uint32_t height);
    // Primes the window: edge copies of line 0, line 0, and the lines after it.
    void init_step() override;
    // Puts window line consumed_ into buffer: a source line read in order, or past the last
    // source line a copy of it. False when the source came short.
    bool fill(unsigned char* buffer);

    std::unique_ptr<unsigned char[]> storage_;
    std::array<unsigned char*, K::kTaps> window_{};  // window lines top to bottom
    unsigned char* last_ = nullptr;                  // the buffer that took the latest source line
    RstTapsRowsKernel rows_ = rst_taps_rows_kernel();
    bool failed_ = false;
};

// A kernel scaler's front end: -2 under text for no source or a size of 0; otherwise the
// frame's chain of the two stages (the source itself when neither size changes).
template <class K>
RstRead* rst_scale_taps_create(RstRead* source, int32_t width, uint32_t height, const char* text) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    return rst_scale_chain<RstScaleWidthTaps<K>, RstScaleHeightTaps<K>>(source, h.height, width, height, guard);
}
