// RstRotate90RLE: collecting the rotated runs of a run-list image, and delivering them.
#include "RstRotate90RLE.h"

#include <algorithm>
#include <cstring>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGeometrySize.h"
#include "RstRLELine.h"
#include "RstRotate90.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

void EdgeVector::push(int32_t start, int32_t end) {
    if (used == size) {
        const uint64_t grown = uint64_t(size) + 128;
        std::unique_ptr<int32_t[]> more(grown <= UINT32_MAX ? new (std::nothrow) int32_t[grown]() : nullptr);
        if (!more) {
            rst_report(RST_ERROR_MEMORY, "EdgeVector::push()");
            return;
        }
        if (used) std::memcpy(more.get(), values.get(), sizeof(int32_t) * used);
        values = std::move(more);
        size = uint32_t(grown);
    }
    values[used] = start;
    values[used + 1] = end;
    used += 2;
}

void EdgeVector::mirror(int32_t last) {
    const uint32_t runs = used / 2;
    for (uint32_t i = 0; i < runs / 2; ++i) {
        std::swap(values[2 * i], values[2 * (runs - 1 - i)]);
        std::swap(values[2 * i + 1], values[2 * (runs - 1 - i) + 1]);
    }
    for (uint32_t i = 0; i < runs; ++i) {
        const int32_t a = values[2 * i], b = values[2 * i + 1];
        values[2 * i] = last - b;
        values[2 * i + 1] = last - a;
    }
}

RstEdgeList::RstEdgeList(uint32_t n) {
    entries.reset(new (std::nothrow) EdgeVector[n ? n : 1]);
    if (!entries) {
        rst_report(RST_ERROR_MEMORY, "RstEdgeList::RstEdgeList()");
        return;
    }
    count = n;
}

RstRead* RstRotate90RLE::create(RstRead* source, int32_t angle) {
    static const char kText[] = "RstRotate90RLE::create()";
    angle = RstRotate90::normalize(angle);
    if (angle == 0) return source;
    RstCreateGuard guard(source);
    if (!source || angle % 90 != 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstRotate90RLE(source, angle), guard);
}

void RstRotate90RLE::header(RstHeader& out) {
    out = header_;
    out.width = width_;
    out.height = height_;
}

bool RstRotate90RLE::initiate() {
    const bool half = angle_ == 180;
    width_ = half ? header_.width : header_.height;
    height_ = half ? header_.height : header_.width;
    std::unique_ptr<RstEdgeList> list(new (std::nothrow) RstEdgeList(height_));
    if (!list) {
        rst_report(RST_ERROR_MEMORY, "RstRotate90RLE::initiate()");
        current_ = height_;
        return false;
    }
    if (list->count != height_) {
        current_ = height_;
        return false;
    }
    edges_ = std::move(list);
    const bool done = half ? rotate_half()
                           : rotate_quarter(angle_ == 90 ? "RstRotate90RLE::rotate90()" : "RstRotate90RLE::rotate270()");
    if (!done) {
        current_ = height_;
        return false;
    }
    // The whole image is in the edge list now; the source chain may go.
    detach_inputs();
    return true;
}

namespace {

// The run cut to 0..last; false when it lies wholly outside. A reversed run stays reversed.
bool clip_run(int32_t& start, int32_t& end, int32_t last) {
    if (std::max(start, end) < 0 || std::min(start, end) > last) return false;
    start = std::clamp(start, 0, last);
    end = std::clamp(end, 0, last);
    return true;
}

}  // namespace

bool RstRotate90RLE::rotate_quarter(const char* text) {
    RstRead* src = first_input();
    const int size = std::max(src->read_size(), 8);
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[size_t(size)]);
    if (!line) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    const uint32_t h = header_.height;
    const int32_t last = int32_t(std::min<uint32_t>(header_.width, uint32_t(INT32_MAX))) - 1;
    EdgeVector* e = edges_->entries.get();
    for (uint32_t i = 0; i < h; ++i) {
        const int n = src->read(line.get());
        if (n <= 0) return false;
        const int32_t row = int32_t(i);
        for (RstRunCursor run(line.get(), std::min(n, size)); !run.at_end(); run.advance()) {
            int32_t s = run.start_, t = run.end_;
            if (t < s || !clip_run(s, t, last)) continue;
            for (int32_t x = s; x <= t; ++x) {
                // Counter-clockwise, output line r is source column W-1-r.
                EdgeVector& v = e[angle_ == 90 ? uint32_t(x) : uint32_t(last - x)];
                if (!v.open) {
                    v.open = true;
                    v.top = v.bottom = row;
                } else if (v.bottom == row - 1) {
                    v.bottom = row;
                } else if (v.bottom != row) {  // overlapping runs of one line count once
                    v.push(v.top, v.bottom);
                    v.top = v.bottom = row;
                }
            }
        }
    }
    for (uint32_t k = 0; k < edges_->count; ++k) {
        if (e[k].open) e[k].push(e[k].top, e[k].bottom);
        e[k].open = false;
        // Clockwise, the source's last line becomes the first column.
        if (angle_ == 90) e[k].mirror(int32_t(h) - 1);
    }
    return true;
}

bool RstRotate90RLE::rotate_half() {
    static const char kText[] = "RstRotate90RLE::rotate180()";
    RstRead* src = first_input();
    const int size = std::max(src->read_size(), 8);
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[size_t(size)]);
    if (!line) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    const uint32_t h = header_.height;
    const int32_t last = int32_t(std::min<uint32_t>(header_.width, uint32_t(INT32_MAX))) - 1;
    EdgeVector* e = edges_->entries.get();
    for (uint32_t i = 0; i < h; ++i) {
        const int n = src->read(line.get());
        if (n <= 0) return false;
        for (RstRunCursor run(line.get(), std::min(n, size)); !run.at_end(); run.advance()) {
            int32_t s = run.start_, t = run.end_;
            if (clip_run(s, t, last)) e[h - 1 - i].push(s, t);
        }
    }
    for (uint32_t k = 0; k < edges_->count; ++k) e[k].mirror(last);
    return true;
}

int RstRotate90RLE::read(unsigned char* line) {
    if (current_ >= height_ || !edges_) return 0;
    const EdgeVector& v = edges_->entries[current_];
    // Bounded by read_size: a 180-degree turn keeps a damaged source's extra runs, which may
    // number more than a line of this width can hold.
    RstRunOut out(line, read_size());
    for (uint32_t i = 0; i + 1 < v.used; i += 2) out.put(v.values[i], v.values[i + 1]);
    ++current_;
    return out.finish();
}

int RstRotate90RLE::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t left = height_ - std::min(current_, height_);
    const uint32_t n = std::min(uint32_t(count), left);
    current_ += n;
    return int(n);
}

int RstRotate90RLE::read_size() {
    return int(std::min<uint64_t>((uint64_t(width_) + 1) / 2 * 8 + 8, uint64_t(INT32_MAX) / 8 * 8));
}
