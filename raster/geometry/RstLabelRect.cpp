// Label rectangles over the label image and over labelled run lists.
#include "RstLabelRect.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

bool rst_reset_label_rects(std::vector<RstLabelRect>& records, size_t count, uint32_t width, uint32_t height,
                           const char* text) {
    try {
        records.assign(count, rst_empty_label_rect(width, height));
    } catch (const std::bad_alloc&) {
        records.clear();
    }
    if (records.size() != count) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    return true;
}

namespace {

inline void add_run(RstLabelRect& r, uint32_t s, uint32_t e, uint32_t y) {
    r.x_min = std::min(r.x_min, s);
    r.x_max = std::max(r.x_max, e);
    r.y_min = std::min(r.y_min, y);
    r.y_max = std::max(r.y_max, y);
    r.pixels += e - s + 1;
}

}  // namespace

RstGetLabelRectInfo::RstGetLabelRectInfo(RstRead* source, unsigned char foreground, uint32_t* count,
                                         std::vector<RstLabelRect>* records)
    : RstLabeling(source, foreground, count), records_(records) {
    release_source_ = false;
}

RstGetLabelRectInfo* RstGetLabelRectInfo::create(RstRead* source, unsigned char foreground, uint32_t* count,
                                                 std::vector<RstLabelRect>* records) {
    RstCreateGuard guard(source);
    source = rst_labeling_source(source, records != nullptr, &accepts, "RstGetLabelRectInfo::create()");
    return source ? rst_create_end(new (std::nothrow) RstGetLabelRectInfo(source, foreground, count, records), guard)
                  : nullptr;
}

RstGetLabelRectInfo* RstGetLabelRectInfo::create(RstRead* source, unsigned char foreground, uint32_t* count,
                                                 std::vector<std::unique_ptr<RstLabelRect>>* records) {
    static const char kText[] = "RstGetLabelRectInfo::create()";
    RstCreateGuard guard(source);
    if (!records) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    std::vector<RstLabelRect> local;
    RstGetLabelRectInfo* stage = create(source, foreground, count, &local);
    if (!stage) return nullptr;
    // The stage is ours until the copies are made: a failure below must not leak it.
    RstOwnerPtr<RstGetLabelRectInfo> owner(stage);
    records->clear();
    try {
        records->reserve(local.size());
        for (const RstLabelRect& r : local) records->push_back(std::make_unique<RstLabelRect>(r));
    } catch (const std::bad_alloc&) {
        records->clear();
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return rst_create_end(owner, guard);
}

bool RstGetLabelRectInfo::initiate() {
    static const char kText[] = "RstGetLabelRectInfo::initiate()";
    if (!RstLabeling::initiate()) return false;
    if (!rst_reset_label_rects(*records_, size_t(count_) + 1, width_, height_, kText)) return false;
    RstLabelRect* records = records_->data();
    if (height_) store_.resolve_through(height_ - 1);
    for (uint32_t y = 0; y < height_; ++y) {
        const RstLabelStore::Entry* runs = store_.line(y);
        for (size_t i = 0, n = store_.count(y); i < n; ++i)
            add_run(records[runs[i].slot], uint32_t(runs[i].start), uint32_t(runs[i].end), y);
    }
    detach_inputs();
    return true;
}

RstLabelingRLE* RstGetLabelRectInfoRLE::create(RstRead* source, uint32_t* count, std::vector<RstLabelRect>* records) {
    RstCreateGuard guard(source);
    source = rst_labeling_source(source, records != nullptr, &RstLabelingRLE::accepts, "RstGetLabelRectInfoRLE::create()");
    RstLabelingRLE* stage = source ? RstLabelingRLE::create(source, count) : nullptr;
    if (!stage) return nullptr;
    RstOwnerPtr<RstLabelingRLE> owner(stage);
    const RstHeader h(stage);
    const uint32_t n = stage->label_count();
    if (!rst_reset_label_rects(*records, size_t(n) + 1, h.width, h.height, "RstGetLabelRectInfoRLE::initiate()"))
        return nullptr;
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[size_t(stage->read_size())]);
    if (!line) {
        rst_report(RST_ERROR_MEMORY, "RstGetLabelRectInfoRLE::initiate()");
        return nullptr;
    }
    RstLabelRect* r = records->data();
    for (uint32_t y = 0; y < h.height; ++y) {
        const int bytes = stage->read(line.get());
        for (RstValuedRunCursor c(line.get(), bytes); !c.at_end(); c.advance())
            if (c.slot_ <= n) add_run(r[c.slot_], uint32_t(c.start_), uint32_t(c.end_), y);
    }
    stage->reset();
    return rst_create_end(owner, guard);
}
