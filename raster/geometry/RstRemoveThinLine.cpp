// Thin-line and area removal over label images.
#include "RstRemoveThinLine.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

namespace {

bool records_usable(const RstLabelRectList* records) {
    return records && records->size() >= 2 && records->size() - 1 <= UINT32_MAX - 1;
}

void clear_record(RstLabelRect* r) {
    if (r) *r = RstLabelRect{0, 0, 0, 0, 0};
}

}  // namespace

// ---- Thin lines

RstRemoveThinLine* RstRemoveThinLine::create(RstRead* labels, RstLabelRectList* records, uint32_t width,
                                             bool renumber) {
    static const char kText[] = "RstRemoveThinLine::create()";
    RstCreateGuard guard(labels);
    if (!labels || !records_usable(records) || width == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!accepts(RstHeader(labels))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstRemoveThinLine(labels, records, width, renumber), guard);
}

bool RstRemoveThinLine::initiate() {
    if (!RstRemoveLabel::initiate()) return false;
    if (!make_check()) return false;
    RstLabelRectList& records = *records_;
    for (size_t i = 0; i < records.size(); ++i)
        if (!keep_[i]) clear_record(records[i].get());
    if (!(renumber_ ? make_table_renumber(records) : make_table_keep(records))) return false;
    const size_t n = table_.size();
    for (Run& r : runs_) r.label = r.label < n ? table_[r.label] : 0;
    return true;
}

bool RstRemoveThinLine::make_check() {
    static const char kText[] = "RstRemoveThinLine::make_check()";
    const size_t row_bytes = size_t(width_) * 4;
    const size_t labels = records_->size();
    if (line_size_ < row_bytes) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    keep_.reset(new (std::nothrow) unsigned char[labels]());
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[std::max<size_t>(line_size_, 1)]);
    try {
        row_.assign(width_, 0);
        row_first_.assign(size_t(height_) + 1, 0);
        runs_.clear();
        RstRead* src = source();
        for (uint32_t y = 0; y < height_ && line && keep_; ++y) {
            if (src->read(line.get()) != int(line_size_)) return false;
            std::memcpy(row_.data(), line.get(), row_bytes);
            for (uint32_t x = 0; x < width_;) {
                const uint32_t v = row_[x];
                uint32_t e = x;
                while (e + 1 < width_ && row_[e + 1] == v) ++e;
                if (v) runs_.push_back({v, x, e});
                x = e + 1;
            }
            row_first_[size_t(y) + 1] = runs_.size();
        }
    } catch (const std::bad_alloc&) {
        keep_.reset();
    }
    if (!keep_ || !line) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    for (size_t i = 1; i < labels; ++i) {
        const RstLabelRect* r = (*records_)[i].get();
        if (r && r->pixels) keep_[i] = block_fits(uint32_t(i), *r);
    }
    return true;
}

uint32_t RstRemoveThinLine::same_from(uint32_t y, uint32_t left, uint32_t count, uint32_t label) const {
    const Run* first = runs_.data() + row_first_[y];
    const Run* last = runs_.data() + row_first_[size_t(y) + 1];
    // The run that starts at or before left, if it reaches left.
    const Run* r = std::upper_bound(first, last, left, [](uint32_t x, const Run& run) { return x < run.start; });
    if (r == first) return 0;
    --r;
    if (r->end < left || r->label != label) return 0;
    // Runs are maximal, so the pixel after this one's end holds another label.
    return std::min(r->end - left + 1, count);
}

bool RstRemoveThinLine::block_fits(uint32_t label, const RstLabelRect& r) const {
    if (!width_ || !height_) return false;
    // Records come from the caller: a box reaching past the image is searched inside it.
    const int64_t h = half_;
    const int64_t x_max = std::min<int64_t>(r.x_max, width_ - 1), y_max = std::min<int64_t>(r.y_max, height_ - 1);
    const int64_t ys = int64_t(r.y_min) + h, ye = y_max - h, xs = int64_t(r.x_min) + h, xe = x_max - h;
    if (ys >= ye || xs >= xe) return false;
    const uint32_t columns = uint32_t(2 * h);
    for (int64_t y = ys; y <= ye; ++y) {
        int64_t x = xs;
        while (x <= xe) {
            // The first differing pixel, row by row, as offset from the block's left column;
            // a block that holds only the label has none.
            int64_t miss = -1;
            for (int64_t row = y - h; row <= y + h && miss < 0; ++row) {
                const uint32_t same = same_from(uint32_t(row), uint32_t(x - h), columns, label);
                if (same < columns) miss = same;
            }
            if (miss < 0) return true;
            x += miss + 1;
        }
    }
    return false;
}

int RstRemoveThinLine::read(unsigned char* line) {
    detach_inputs();
    if (current_ >= height_) return 0;
    std::fill(row_.begin(), row_.end(), 0);
    for (size_t i = row_first_[current_]; i < row_first_[size_t(current_) + 1]; ++i) {
        const Run& r = runs_[i];
        if (r.label) std::fill(row_.begin() + r.start, row_.begin() + r.end + 1, r.label);
    }
    const size_t row_bytes = size_t(width_) * 4;
    if (row_bytes) std::memcpy(line, row_.data(), row_bytes);
    if (line_size_ > row_bytes) std::memset(line + row_bytes, 0, line_size_ - row_bytes);
    ++current_;
    return int(line_size_);
}

int RstRemoveThinLine::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), height_ - current_);
    current_ += n;
    return int(n);
}

// ---- Areas

RstRemoveArea::RstRemoveArea(RstRead* labels, RstLabelRectList* records, const uint32_t* thresholds, bool renumber,
                             const RstRectangleRange* range)
    : RstRemoveLabel(labels, records->size(), renumber), records_(records), thresholds_given_(thresholds != nullptr),
      given_range_(range) {
    if (thresholds) {
        min_pixels_ = thresholds[0];
        min_width_ = thresholds[1];
        min_height_ = thresholds[2];
    }
}

RstRemoveArea* RstRemoveArea::create_any(RstRead* labels, RstLabelRectList* records, const uint32_t* thresholds,
                                         bool renumber, const RstRectangleRange* range) {
    static const char kText[] = "RstRemoveArea::create()";
    RstCreateGuard guard(labels);
    if (!labels || !records_usable(records)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!accepts(RstHeader(labels))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstRemoveArea(labels, records, thresholds, renumber, range), guard);
}

RstRemoveArea* RstRemoveArea::create(RstRead* labels, RstLabelRectList* records, const uint32_t thresholds[3],
                                     bool renumber, const RstRectangleRange* range) {
    if (!thresholds) {
        RstCreateGuard guard(labels);
        rst_report(RST_ERROR_ARGUMENT, "RstRemoveArea::create()");
        return nullptr;
    }
    return create_any(labels, records, thresholds, renumber, range);
}

RstRemoveArea* RstRemoveArea::create(RstRead* labels, RstLabelRectList* records, bool renumber,
                                     const RstRectangleRange* range) {
    return create_any(labels, records, nullptr, renumber, range);
}

bool RstRemoveArea::initiate() {
    static const char kText[] = "RstRemoveArea::initiate";
    if (!RstRemoveLabel::initiate()) return false;
    if (line_size_ < uint64_t(width_) * 4) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return false;
    }
    RstLabelRectList& records = *records_;
    if (thresholds_given_) {
        for (auto& r : records) {
            if (!r) continue;
            if (r->pixels < min_pixels_ || r->x_max - r->x_min + 1 < min_width_ || r->y_max - r->y_min + 1 < min_height_)
                clear_record(r.get());
        }
    }
    if (!(renumber_ ? make_table_renumber(records) : make_table_keep(records))) return false;
    try {
        range_.reset(given_range_ ? new RstRectangleRange(*given_range_) : new RstRectangleRange(width_, height_));
    } catch (const std::bad_alloc&) {
        range_.reset();
    }
    if (!range_ || !range_->valid()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    given_range_ = nullptr;  // the caller may drop it once the create has returned
    return true;
}

int RstRemoveArea::read(unsigned char* line) {
    if (current_ >= height_) return 0;
    RstRead* src = source();
    if (!src || src->read(line) != int(line_size_)) return 0;
    // A range of other sizes than the image only counts where it overlaps it.
    if (current_ < range_->height() && width_) {
        const uint32_t s = range_->row_start(current_), e = std::min(range_->row_end(current_), width_ - 1);
        // The caller's buffer need not be aligned for 32-bit access.
        // The table in locals: the byte stores could alias the vector's members.
        const size_t n = table_.size();
        const uint32_t* table = table_.data();
        const auto relabel = [&](uint32_t x) {
            uint32_t v;
            std::memcpy(&v, line + size_t(x) * 4, 4);
            v = v < n ? table[v] : 0;
            std::memcpy(line + size_t(x) * 4, &v, 4);
        };
        uint32_t x = s;
        // Where label 0 stays 0, two unlabelled pixels (most of a page) pass as one word.
        if (e >= s && (n == 0 || table[0] == 0))
            for (; x < e; x += 2) {
                uint64_t two;
                std::memcpy(&two, line + size_t(x) * 4, 8);
                if (two == 0) continue;
                relabel(x);
                relabel(x + 1);
            }
        for (; x <= e && e >= s; ++x) relabel(x);
    }
    ++current_;
    return int(line_size_);
}

int RstRemoveArea::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), height_ - current_);
    current_ += n;
    return source_skip(int(n));
}

void RstRemoveArea::reset() {
    current_ = 0;
    source_reset();
}
