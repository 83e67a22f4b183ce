// The projection pass and the row ranges.
#include "RstProjection.h"

#include <algorithm>
#include <new>

#include "RstBitsToRuns.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

bool RstProjectionData::set_dimension(uint32_t w, uint32_t h) {
    width = w;
    height = h;
    try {
        columns.assign(w, 0);
        rows.assign(h, 0);
    } catch (const std::bad_alloc&) {
        columns.clear();
        rows.clear();
        rst_report(RST_ERROR_MEMORY, "RstProjectionData::set_dimension()");
        return false;
    }
    return true;
}

void RstProjectionData::zero() {
    std::fill(columns.begin(), columns.end(), 0);
    std::fill(rows.begin(), rows.end(), 0);
}

RstRectangleRange::RstRectangleRange(uint32_t width, uint32_t height) : width_(width), height_(height) {
    last_row = height ? height - 1 : 0;
    try {
        row_start_.assign(height, 0);
        row_end_.assign(height, width ? width - 1 : 0);
    } catch (const std::bad_alloc&) {
        row_start_.clear();
        row_end_.clear();
        rst_report(RST_ERROR_MEMORY, "RstRectangleRange::RstRectangleRange()");
    }
}

RstProjectionDistribution* RstProjectionDistribution::create(RstRead* source, RstProjectionData* data) {
    static const char kText[] = "RstProjectionDistribution::create()";
    RstCreateGuard guard(source);
    if (!source || !data) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.component_kind != RST_COMPONENT_UINT ||
        (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (!data->set_dimension(h.width, h.height)) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstProjectionDistribution(source, data), guard);
}

bool RstProjectionDistribution::initiate() {
    static const char kText[] = "RstProjectionDistribution::initiate()";
    RstRead* src = source();
    const RstHeader h(src);
    line_size_ = uint32_t(std::max(src->read_size(), 0));
    run_list_ = h.encode_type == RST_ENCODE_RUN_LIST;
    reset_pending_ = true;
    RstBitsToRuns scan(h.width);
    const size_t run_bytes = run_list_ ? 0 : scan.buffer_size();
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[std::max<size_t>(line_size_, 1)]);
    std::unique_ptr<unsigned char[]> runs(run_list_ ? nullptr : new (std::nothrow) unsigned char[run_bytes]);
    if (!line || (!run_list_ && !runs)) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    // Columns are counted as differences (+1 at a run's start, -1 past its end) and summed once
    // at the end, so a long run costs as little as a short one. The differences wrap in 32
    // bits and come out right when summed.
    std::vector<uint32_t>& columns = data_->columns;
    std::vector<uint32_t> diff;
    try {
        diff.assign(size_t(h.width) + 1, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    const int32_t last = int32_t(std::min<uint32_t>(h.width, INT32_MAX)) - 1;
    for (uint32_t y = 0; y < h.height; ++y) {
        const int n = src->read(line.get());
        int bytes = n;
        const unsigned char* list = line.get();
        if (run_list_) {
            if (n <= 0) bytes = -1;
        } else if (n != int(line_size_)) {
            bytes = -1;
        } else {
            bytes = scan.convert(line.get(), runs.get());
            list = runs.get();
        }
        if (bytes < 0) {
            data_->zero();
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return false;
        }
        uint32_t row = 0;
        for (RstRunCursor c(list, bytes); !c.at_end(); c.advance()) {
            // A run reaching outside the image counts only inside it.
            const int32_t s = std::max(c.start_, 0), e = std::min(c.end_, last);
            if (s > e) continue;
            ++diff[size_t(s)];
            --diff[size_t(e) + 1];
            row += uint32_t(e - s + 1);
        }
        data_->rows[y] = row;
    }
    uint32_t sum = 0;
    for (uint32_t x = 0; x < h.width; ++x) columns[x] = sum += diff[x];
    return true;
}

void RstProjectionDistribution::rewind_once() {
    if (!reset_pending_) return;
    source_reset();
    reset_pending_ = false;
}

int RstProjectionDistribution::read(unsigned char* line) {
    rewind_once();
    RstRead* src = source();
    const int n = src ? src->read(line) : 0;
    if (run_list_) return std::max(n, 0);
    return n == int(line_size_) ? n : 0;
}

int RstProjectionDistribution::skip(int count) {
    rewind_once();
    return source_skip(count);
}
