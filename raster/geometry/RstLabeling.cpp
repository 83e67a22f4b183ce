// Connected-component labelling: the equivalence table, the line reader both stages share,
// and the two stages' labelling, resolving and delivery.
#include "RstLabeling.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstEncodeRLE.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

namespace {

constexpr uint32_t kNoLabel = std::numeric_limits<uint32_t>::max();

RstHeader label_header(const RstHeader& source, int encode_type) {
    RstHeader h;
    h.width = source.width;
    h.height = source.height;
    h.bits_per_sample = 32;
    h.samples_per_pixel = 1;
    h.component_kind = RST_COMPONENT_UINT;
    h.encode_type = encode_type;
    h.color_type = RstColorType::none();
    return h;
}

}  // namespace

// ---- Equivalence table

bool RstLabelTable::clear(const char* text) {
    try {
        table_.assign(1, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    return true;
}

uint32_t RstLabelTable::root(uint32_t label) {
    // Path halving keeps every entry at or below its index.
    uint32_t* t = table_.data();
    while (t[label] != label) {
        t[label] = t[t[label]];
        label = t[label];
    }
    return label;
}

bool RstLabelTable::label_line(const RstRun* previous, const uint32_t* previous_labels, size_t previous_count,
                               const RstRun* runs, size_t count, uint32_t* labels, const char* text) {
    size_t j = 0;
    for (size_t i = 0; i < count; ++i) {
        const int64_t s = runs[i].start, e = runs[i].end;
        while (j < previous_count && int64_t{previous[j].end} + 1 < s) ++j;
        uint32_t m = kNoLabel;
        size_t k = j;
        for (; k < previous_count && int64_t{previous[k].start} <= e + 1; ++k) {
            const uint32_t r = root(previous_labels[k]);
            if (m == kNoLabel) {
                m = r;
            } else if (r < m) {
                table_[m] = r;
                m = r;
            } else if (r > m) {
                table_[r] = m;
            }
            // A previous run reaching past this one may touch the next run too.
            if (previous[k].end > e) break;
        }
        j = k;
        if (m == kNoLabel) {
            // Labels stay below the sentinel; a table that cannot grow is a memory failure.
            if (table_.size() >= kNoLabel) {
                rst_report(RST_ERROR_MEMORY, text);
                return false;
            }
            m = uint32_t(table_.size());
            try {
                table_.push_back(m);
            } catch (const std::bad_alloc&) {
                rst_report(RST_ERROR_MEMORY, text);
                return false;
            }
        }
        labels[i] = m;
    }
    return true;
}

uint32_t RstLabelTable::renumber() {
    // In index order a root is met before every other member of its set, so each entry can
    // take the final number its parent already holds.
    uint32_t n = 0;
    uint32_t* t = table_.data();
    for (size_t k = 1; k < table_.size(); ++k) t[k] = t[k] == k ? ++n : t[t[k]];
    return n;
}

// ---- Line reader

bool RstLabelLineReader::init(RstRead* source, const RstHeader& h, unsigned char foreground, const char* text) {
    width_ = int32_t(std::min<uint32_t>(h.width, INT32_MAX));
    bits8_ = h.bits_per_sample == 8;
    foreground_ = foreground;
    expected_ = h.line_size();
    line_size_ = std::max({source->read_size(), expected_, int(rst_run_buffer_size(uint32_t(width_)))});
    line_.reset(new (std::nothrow) unsigned char[size_t(line_size_)]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    return true;
}

bool RstLabelLineReader::read(RstRead* source, std::vector<RstRun>& runs, const char* text) {
    runs.clear();
    const int n = source ? source->read(line_.get()) : 0;
    if (bits8_) {
        if (n != expected_) {
            rst_report(RST_ERROR_UNSUITABLE, text);
            return false;
        }
        const unsigned char* p = line_.get();
        const unsigned char fg = foreground_;
        // Eight pixels at a time while they are all background or all foreground.
        const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull, all_fg = ones * fg;
        auto word = [p](int32_t x) {
            uint64_t w;
            std::memcpy(&w, p + x, 8);
            return w;
        };
        auto has_fg = [&](uint64_t w) {
            const uint64_t d = w ^ all_fg;
            return ((d - ones) & ~d & highs) != 0;
        };
        for (int32_t x = 0; x < width_;) {
            while (x + 8 <= width_ && !has_fg(word(x))) x += 8;
            while (x < width_ && p[x] != fg) ++x;
            if (x == width_) break;
            const int32_t s = x;
            while (x + 8 <= width_ && word(x) == all_fg) x += 8;
            while (x < width_ && p[x] == fg) ++x;
            runs.push_back({s, x - 1});
        }
        return true;
    }
    if (n <= 0) return false;
    for (RstRunCursor c(line_.get(), std::min(n, line_size_)); !c.at_end(); c.advance()) {
        const bool ordered = runs.empty() || c.start_ > runs.back().start;
        if (c.start_ < 0 || c.end_ < c.start_ || c.end_ >= width_ || !ordered) {
            rst_report(RST_ERROR_UNSUITABLE, text);
            return false;
        }
        if (!runs.empty() && int64_t{c.start_} <= int64_t{runs.back().end} + 1)
            runs.back().end = std::max(runs.back().end, c.end_);
        else
            runs.push_back({c.start_, c.end_});
    }
    return true;
}

// ---- Run store

bool RstLabelStore::room(size_t runs) {
    if (!blocks_.empty() && block_used_ + runs <= block_size_) return true;
    // A block takes many lines; the first line of a block may be as long as the width allows.
    block_size_ = std::max<size_t>(runs, 65536);
    try {
        blocks_.emplace_back(new Entry[block_size_]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    block_used_ = 0;
    return true;
}

bool RstLabelStore::label(RstRead* source, const RstHeader& h, unsigned char foreground, const char* text,
                          const char* run_text) {
    if (!table_.clear(text)) return false;
    RstLabelLineReader reader;
    if (!reader.init(source, h, foreground, text)) return false;
    std::vector<RstRun> previous, current;
    std::vector<uint32_t> previous_labels, labels;
    try {
        blocks_.clear();
        lines_.assign(h.height, Line{nullptr, 0});
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, text);
        return false;
    }
    resolved_ = 0;
    for (uint32_t y = 0; y < h.height; ++y) {
        if (!reader.read(source, current, text)) return false;
        try {
            labels.resize(current.size());
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, text);
            return false;
        }
        if (!table_.label_line(previous.data(), previous_labels.data(), previous.size(), current.data(),
                               current.size(), labels.data(), text))
            return false;
        if (!room(current.size())) {
            rst_report(RST_ERROR_MEMORY, run_text);
            return false;
        }
        Entry* out = blocks_.back().get() + block_used_;
        for (size_t i = 0; i < current.size(); ++i) out[i] = {labels[i], current[i].start, current[i].end};
        lines_[y] = {out, uint32_t(current.size())};
        block_used_ += current.size();
        previous.swap(current);
        previous_labels.swap(labels);
    }
    return true;
}

void RstLabelStore::resolve_through(uint32_t y) {
    for (; resolved_ <= y; ++resolved_) {
        const Line& l = lines_[resolved_];
        for (uint32_t i = 0; i < l.count; ++i) l.first[i].slot = table_.final_label(l.first[i].slot);
    }
}

namespace {

// A line of labels must be deliverable as an int byte count.
bool line_fits(uint64_t bytes, const char* text) {
    if (bytes <= uint64_t(INT32_MAX)) return true;
    rst_report(RST_ERROR_MEMORY, text);
    return false;
}

}  // namespace

RstRead* rst_labeling_source(RstRead* source, bool ok, bool (*accepts)(const RstHeader&), const char* text) {
    if (!source || !ok) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (!accepts(h)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    return h.bits_per_sample == 1 && h.encode_type == RST_ENCODE_RAW ? RstEncodeRLE::create(source) : source;
}

// ---- Label image

bool RstLabeling::accepts(const RstHeader& h) {
    if (h.samples_per_pixel != 1 || h.component_kind != RST_COMPONENT_UINT) return false;
    if (h.bits_per_sample == 8) return h.encode_type == RST_ENCODE_RAW;
    return h.bits_per_sample == 1 && (h.encode_type == RST_ENCODE_RAW || h.encode_type == RST_ENCODE_RUN_LIST);
}

RstLabeling::RstLabeling(RstRead* source, unsigned char foreground, uint32_t* count)
    : RstProcess(source), foreground_(foreground), count_out_(count) {}

bool RstLabeling::initiate() {
    RstRead* src = source();
    const RstHeader in(src);
    header_ = label_header(in, RST_ENCODE_RAW);
    width_ = in.width;
    height_ = in.height;
    if (!line_fits(uint64_t(width_) * 4, "RstLabeling::initiate()")) return false;
    const char* text = in.bits_per_sample == 8 ? "RstLabeling::labeling()" : "RstLabeling::labeling1()";
    if (!store_.label(src, in, foreground_, text, text)) return false;
    count_ = store_.renumber();
    if (count_out_) *count_out_ = count_;
    if (release_source_) detach_inputs();
    return true;
}

int RstLabeling::read(unsigned char* line) {
    if (current_ >= height_) return 0;
    store_.resolve_through(current_);
    // Runs lie inside the line (the reader checked them) and are drawn over zeros.
    const RstLabelStore::Entry* runs = store_.line(current_);
    const size_t n = store_.count(current_);
    if (reinterpret_cast<uintptr_t>(line) % alignof(uint32_t) == 0) {
        uint32_t* out = reinterpret_cast<uint32_t*>(line);
        std::fill(out, out + width_, 0u);
        for (size_t i = 0; i < n; ++i) std::fill(out + runs[i].start, out + runs[i].end + 1, runs[i].slot);
    } else {
        std::memset(line, 0, size_t(width_) * 4);
        for (size_t i = 0; i < n; ++i)
            for (int32_t x = runs[i].start; x <= runs[i].end; ++x) std::memcpy(line + size_t(x) * 4, &runs[i].slot, 4);
    }
    ++current_;
    return read_size();
}

int RstLabeling::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), height_ - current_);
    current_ += n;
    return int(n);
}

// ---- Labelled run lists

bool RstLabelingRLE::accepts(const RstHeader& h) {
    return h.bits_per_sample == 1 && h.samples_per_pixel == 1 && h.component_kind == RST_COMPONENT_UINT &&
           (h.encode_type == RST_ENCODE_RAW || h.encode_type == RST_ENCODE_RUN_LIST);
}

RstLabelingRLE* RstLabelingRLE::create(RstRead* source, uint32_t* count) {
    RstCreateGuard guard(source);
    source = rst_labeling_source(source, true, &accepts, "RstLabelingRLE::create()");
    return source ? rst_create_end(new (std::nothrow) RstLabelingRLE(source, count), guard) : nullptr;
}

RstLabelingRLE::RstLabelingRLE(RstRead* source, uint32_t* count) : RstProcess(source), count_out_(count) {}

bool RstLabelingRLE::initiate() {
    RstRead* src = source();
    const RstHeader in(src);
    header_ = label_header(in, RST_ENCODE_LABELED_RUN_LIST);
    width_ = in.width;
    height_ = in.height;
    if (!line_fits(uint64_t(width_) * 12 + 12, "RstLabeling::initiate()")) return false;
    if (!store_.label(src, in, 0, "RstLabeling::labeling1()", "RstLabelingRLE::labeling")) return false;
    count_ = store_.renumber();
    if (count_out_) *count_out_ = count_;
    detach_inputs();
    return true;
}

int RstLabelingRLE::read(unsigned char* line) {
    if (current_ >= height_) return 0;
    store_.resolve_through(current_);
    // Runs are at least one pixel apart, so at most (width + 1) / 2 of them: they fit.
    const size_t count = store_.count(current_);
    if (count) std::memcpy(line, store_.line(current_), count * sizeof(RstLabelStore::Entry));
    const RstLabelStore::Entry end{0, -1, -1};
    std::memcpy(line + count * sizeof end, &end, sizeof end);
    ++current_;
    return int((count + 1) * sizeof end);
}

int RstLabelingRLE::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t n = std::min<uint32_t>(uint32_t(count), height_ - current_);
    current_ += n;
    return int(n);
}
