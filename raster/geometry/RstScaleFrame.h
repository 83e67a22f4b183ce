// The scaling frame: the two stage bases every scaling method builds on. A width stage turns
// each source line into one output line of the new width; a height stage makes the requested
// number of lines out of the source's without changing their width. Positions along a line
// and down the image are int32 with 12 fraction bits (4096ths of a source pixel or line).
#pragma once

#include <cstdint>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRead.h"
#include "RstStatus.h"

class RstScaleWidth : public RstProcess {
public:
    // The source's header with the output width.
    void header(RstHeader& out) override;
    // Each output line comes from exactly one source line.
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return output_line_bytes_; }

protected:
    // width < 0 asks for a left-right mirrored line of |width| pixels.
    RstScaleWidth(RstRead* source, int32_t width);
    // source width × numerator / denominator, rounded down.
    RstScaleWidth(RstRead* source, uint32_t numerator, uint32_t denominator);

    uint32_t source_width_;
    uint32_t output_width_;
    int32_t source_line_bytes_;
    int32_t output_line_bytes_ = 0;

private:
    void set_output_bytes();
};

class RstScaleHeight : public RstProcess {
public:
    // The source's header with the output height.
    void header(RstHeader& out) override;
    // The source from the top again, with a fresh position.
    void reset() override;
    int read_size() override { return line_bytes_; }

protected:
    RstScaleHeight(RstRead* source, uint32_t height);
    // source height × numerator / denominator, rounded down.
    RstScaleHeight(RstRead* source, uint32_t numerator, uint32_t denominator);
    // Sets step and position for a pass from the top. Each leaf's constructor calls it last.
    virtual void init_step() = 0;

    uint32_t consumed_ = 0;  // source lines read or skipped in this pass
    uint32_t produced_ = 0;  // output lines asked for in this pass, the one finding the end included
    int32_t step_ = 0;
    int32_t position_ = 0;
    uint32_t source_height_;
    uint32_t output_height_;
    int32_t line_bytes_;
};

// The size refusal of every scaling create: an extent whose positions cannot be held in the
// 12-fraction-bit int32 is -2 with the create's text. True when both fit.
[[nodiscard]] bool rst_scale_extents_fit(uint64_t source_extent, uint64_t output_extent, const char* text);

// Raw lines of 8-bit samples: samples 0 takes any count; refuse_map also refuses a colour map.
inline bool rst_scale_raw8(const RstHeader& h, int32_t samples, bool refuse_map) {
    return h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8 && (samples == 0 || h.samples_per_pixel == samples) &&
           h.samples_per_pixel > 0 && !(refuse_map && h.colormap);
}

// 0 for raw lines of 8-bit samples as rst_scale_raw8 takes them, else -3.
inline int rst_scale_raw8_status(const RstHeader& h, int32_t samples, bool refuse_map) {
    return rst_scale_raw8(h, samples, refuse_map) ? 0 : RST_ERROR_UNSUITABLE;
}

// The request that needs no stage: the source's width or height already, a factor of 1, or
// none (a create whose leaf stages take the short-cut).
enum class RstScaleSame { kWidth, kHeight, kUnit, kNone };

// The opening every scaling stage's create shares, in this order: no source or a request of 0
// is -2; a request that needs no stage (same) hands the source back with the guard disarmed;
// then refuse(header) gives 0 for a source the stage takes, or the status it is refused with.
// Failures are reported with text. True when the create goes on to build its stage; false
// when it ends with done (the source, or none).
template <class Refuse>
bool rst_scale_open(RstRead* source, int64_t request, RstScaleSame same, Refuse&& refuse, const char* text,
                    RstCreateGuard& guard, RstRead*& done) {
    done = nullptr;
    if (!source || request == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    const RstHeader h(source);
    const bool needless = same == RstScaleSame::kWidth    ? request == int64_t(h.width)
                          : same == RstScaleSame::kHeight ? request == int64_t(h.height)
                                                          : same == RstScaleSame::kUnit && request == 1;
    if (needless) {
        guard.disarm();
        done = source;
        return false;
    }
    if (const int status = refuse(h)) {
        rst_report(status, text);
        return false;
    }
    return true;
}

// The magnitude of a signed request, in 64 bits so that INT32_MIN has one.
inline uint64_t rst_scale_magnitude(int32_t v) { return v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v); }

// Ends a chain: a null stage (reported by its create) stays null.
RstRead* rst_scale_finish(RstRead* stage, RstCreateGuard& guard);

// A method's width and height stages in the frame's order: when the height shrinks the height
// stage reads the source, so the width stage works on the fewer lines; otherwise the width
// stage does. Both handing back their source gives the source itself.
template <class Width, class Height>
RstRead* rst_scale_chain(RstRead* source, uint32_t source_height, int32_t width, uint32_t height,
                         RstCreateGuard& guard) {
    RstRead* last;
    if (height < source_height) {
        RstRead* rows = Height::create(source, height);
        last = rows ? Width::create(rows, width) : nullptr;
    } else {
        RstRead* columns = Width::create(source, width);
        last = columns ? Height::create(columns, height) : nullptr;
    }
    if (last == source) {
        guard.disarm();
        return source;
    }
    return rst_scale_finish(last, guard);
}
