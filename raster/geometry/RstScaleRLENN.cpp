// Run-list nearest-neighbour scaling: the edge mapping with dropping and joining, and the
// height rule handed to the line-copying stages.
#include "RstScaleRLENN.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstMirrorXRLE.h"
#include "RstRLELine.h"
#include "RstScaleNN.h"
#include "RstStatus.h"

namespace {

// 0 for one-bit run lists, else -3.
int one_bit_runs_status(const RstHeader& h) {
    const bool runs = h.bits_per_sample == 1 && h.samples_per_pixel == 1 && h.encode_type == RST_ENCODE_RUN_LIST;
    return runs ? 0 : RST_ERROR_UNSUITABLE;
}

}  // namespace

RstRead* RstScaleRLENN::create(RstRead* source, int32_t width, uint32_t height) {
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstScaleRLENN::create()");
        return nullptr;
    }
    const RstHeader h(source);
    return rst_scale_chain<RstScaleWidthRLENN, RstScaleHeightRLENN>(source, h.height, width, height, guard);
}

RstScaleWidthRLE::RstScaleWidthRLE(RstRead* source, uint32_t width) : RstProcess(source), output_width_(width) {
    source_width_ = RstHeader(source).width;
    factor_ = source_width_ ? uint32_t(uint64_t(width) * 4096 / source_width_) : 0;
    read_size_ = int(rst_run_buffer_size(width));
    source_read_size_ = source->read_size();
    line_ = rst_geometry_alloc(uint64_t(std::max(source_read_size_, 8)), true);
    if (!line_) rst_report(RST_ERROR_MEMORY, "RstScaleWidthRLE::RstScaleWidthRLE()");
}

void RstScaleWidthRLE::header(RstHeader& out) {
    source_header(out);
    out.width = output_width_;
}

RstRead* RstScaleWidthRLENN::create(RstRead* source, int32_t width) {
    static const char kText[] = "RstScaleWidthRLENN::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    if (!rst_scale_open(source, width, RstScaleSame::kWidth, one_bit_runs_status, kText, guard, done)) return done;
    const RstHeader h(source);
    const uint64_t n = rst_scale_magnitude(width);
    if (!rst_scale_extents_fit(h.width, n, kText)) return nullptr;
    RstRead* from = source;
    if (width < 0) {
        from = RstMirrorXRLE::create(source);
        if (!from) return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstScaleWidthRLENN(from, uint32_t(n)), guard);
}

int RstScaleWidthRLENN::read(unsigned char* line) {
    const int got = first_input()->read(line_.get());
    if (got <= 0) return 0;
    const size_t pairs = size_t(std::min(got, source_read_size_)) / 8;
    const int64_t last = int64_t(source_width_) - 1;
    const int64_t factor = factor_;
    // Room for the runs of the output width, the terminator after them.
    const size_t room = size_t(read_size_) / 8 - 1;
    size_t written = 0;
    auto put = [&](int64_t a, int64_t b) {
        if (written >= room) return;
        const int32_t run[2] = {int32_t(a), int32_t(b - 1)};
        std::memcpy(line + written * 8, run, 8);
        ++written;
    };
    bool pending = false;
    int64_t pa = 0, pb = 0;
    for (size_t k = 0; k < pairs; ++k) {
        int32_t run[2];
        std::memcpy(run, line_.get() + k * 8, 8);
        if (run[0] < 0) break;
        // Runs reaching outside the line are cut to it first.
        const int64_t s = run[0], e = std::min<int64_t>(run[1], last);
        if (s > e) continue;
        const int64_t a = (s * factor + 2048) >> 12, b = ((e + 1) * factor + 2048) >> 12;
        if (factor > 4096) {
            put(a, b);
            continue;
        }
        if (a >= b) continue;
        if (!pending) {
            pending = true;
            pa = a;
            pb = b;
        } else if (pb < a) {
            put(pa, pb);
            pa = a;
            pb = b;
        } else {
            pb = std::max(pb, b);
        }
    }
    if (pending) put(pa, pb);
    const int32_t end[2] = {-1, -1};
    std::memcpy(line + written * 8, end, 8);
    return int(written + 1) * 8;
}

RstRead* RstScaleHeightRLENN::create(RstRead* source, uint32_t height) {
    static const char kText[] = "RstScaleHeightRLENN::create()";
    RstCreateGuard guard(source);
    RstRead* done;
    if (!rst_scale_open(source, height, RstScaleSame::kHeight, one_bit_runs_status, kText, guard, done)) return done;
    return rst_scale_finish(RstScaleHeight0D::create(source, height, 0), guard);
}
