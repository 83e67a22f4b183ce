// Label removal and extraction: the table builders and the run-list pass through the table.
#include "RstModifyLabel.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

namespace {

bool accepts_labels(RstRead* labels, bool (*accepts)(const RstHeader&), const char* text) {
    if (!accepts(RstHeader(labels))) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

}  // namespace

// ---- Labelled run lists

bool RstModifyLabelRLE::accepts(const RstHeader& h) {
    return h.bits_per_sample == 32 && h.samples_per_pixel == 1 && h.component_kind == RST_COMPONENT_UINT &&
           h.encode_type == RST_ENCODE_LABELED_RUN_LIST && h.color_type == RstColorType::none();
}

bool RstModifyLabelRLE::initiate() {
    static const char kText[] = "RstModifyLabelRLE::initiate()";
    line_size_ = std::max(source()->read_size(), 12);
    line_.reset(new (std::nothrow) unsigned char[size_t(line_size_)]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    try {
        table_.assign(size_t(n_) + 1, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    return renumber_ ? make_table_renumber() : make_table_keep();
}

int RstModifyLabelRLE::read(unsigned char* line) {
    RstRead* src = source();
    const int bytes = src ? src->read(line_.get()) : 0;
    if (bytes <= 0) return 0;
    RstValuedRunOut out(line, line_size_);
    for (RstValuedRunCursor c(line_.get(), std::min(bytes, line_size_)); !c.at_end(); c.advance()) {
        if (c.slot_ > n_) {
            rst_report(RST_ERROR_UNSUITABLE, "RstModifyLabelRLE::read()");
            return 0;
        }
        if (const uint32_t label = table_[c.slot_]) out.put(label, c.start_, c.end_);
    }
    return out.finish();
}

RstRemoveLabelRLE* RstRemoveLabelRLE::create(RstRead* labels, std::vector<RstLabelRect>* records, bool renumber) {
    static const char kText[] = "RstRemoveLabelRLE::create()";
    RstCreateGuard guard(labels);
    if (!labels || !records || records->size() < 2 || records->size() - 1 > UINT32_MAX - 1) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!accepts_labels(labels, &accepts, kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstRemoveLabelRLE(labels, records, renumber), guard);
}

bool RstRemoveLabelRLE::make_table_keep() {
    for (uint32_t i = 0; i <= n_; ++i) table_[i] = (*records_)[i].pixels ? i : 0;
    return true;
}

bool RstRemoveLabelRLE::make_table_renumber() {
    std::vector<RstLabelRect>& r = *records_;
    uint32_t k = 0;
    for (uint32_t i = 0; i <= n_; ++i) {
        if (!r[i].pixels) {
            table_[i] = 0;
            continue;
        }
        table_[i] = ++k;
        if (i != k) r[k] = r[i];
    }
    r.resize(size_t(k) + 1);
    if (r.size() != size_t(k) + 1) {
        rst_report(RST_ERROR_MEMORY, "RstRemoveLabelRLE::make_table_renumber()");
        return false;
    }
    return true;
}

RstExtractLabelRLE* RstExtractLabelRLE::create(RstRead* labels, const std::vector<uint32_t>* keep, uint32_t n,
                                               bool renumber) {
    static const char kText[] = "RstExtractLabelRLE::create()";
    RstCreateGuard guard(labels);
    // A listed label above n would index past the table.
    if (!labels || !keep || keep->empty() || n == 0 || n == UINT32_MAX ||
        std::any_of(keep->begin(), keep->end(), [n](uint32_t v) { return v > n; })) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!accepts_labels(labels, &accepts, kText)) return nullptr;
    std::vector<uint32_t> copy;
    try {
        copy = *keep;
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstExtractLabelRLE(labels, std::move(copy), n, renumber), guard);
}

bool RstExtractLabelRLE::make_table_keep() {
    for (uint32_t v : keep_) table_[v] = v;
    return true;
}

bool RstExtractLabelRLE::make_table_renumber() {
    for (size_t i = 0; i < keep_.size(); ++i) table_[keep_[i]] = uint32_t(i + 1);
    return true;
}

// ---- Label images

bool RstRemoveLabel::accepts(const RstHeader& h) {
    return h.bits_per_sample == 32 && h.samples_per_pixel == 1 && h.component_kind == RST_COMPONENT_UINT &&
           h.encode_type == RST_ENCODE_RAW && h.color_type == RstColorType::none();
}

bool RstRemoveLabel::initiate() {
    header_ = RstHeader(source());
    width_ = header_.width;
    height_ = header_.height;
    line_size_ = uint32_t(std::max(source()->read_size(), 0));
    try {
        table_.assign(table_length_, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstRemoveLabel::initiate()");
        return false;
    }
    return true;
}

namespace {

inline bool survives(uint32_t count) { return count != 0; }
inline bool survives(const std::unique_ptr<RstLabelRect>& r) { return r && r->pixels != 0; }

template <class Vector>
const uint32_t* keep_table(std::vector<uint32_t>& table, const Vector& v) {
    if (v.size() > table.size()) {
        rst_report(RST_ERROR_ARGUMENT, "RstRemoveLabel::make_table_keep()");
        return nullptr;
    }
    for (size_t i = 0; i < v.size(); ++i) table[i] = survives(v[i]) ? uint32_t(i) : 0;
    return table.data();
}

template <class Vector>
const uint32_t* renumber_table(std::vector<uint32_t>& table, Vector& v) {
    static const char kText[] = "RstRemoveLabel::make_table_renumber()";
    if (v.size() > table.size()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    size_t k = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (!survives(v[i])) {
            table[i] = 0;
            continue;
        }
        table[i] = uint32_t(++k);
        if (i != k) v[k] = std::move(v[i]);
    }
    try {
        v.resize(k + 1);
    } catch (const std::bad_alloc&) {
    }
    if (v.size() != k + 1) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    return table.data();
}

}  // namespace

const uint32_t* RstRemoveLabel::make_table_keep(const std::vector<uint32_t>& counts) { return keep_table(table_, counts); }

const uint32_t* RstRemoveLabel::make_table_keep(const std::vector<std::unique_ptr<RstLabelRect>>& records) {
    return keep_table(table_, records);
}

const uint32_t* RstRemoveLabel::make_table_renumber(std::vector<uint32_t>& counts) {
    return renumber_table(table_, counts);
}

const uint32_t* RstRemoveLabel::make_table_renumber(std::vector<std::unique_ptr<RstLabelRect>>& records) {
    return renumber_table(table_, records);
}
