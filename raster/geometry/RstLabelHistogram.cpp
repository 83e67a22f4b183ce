// Label histograms: the shared pass-through and the three counting passes.
#include "RstLabelHistogram.h"

#include <algorithm>
#include <new>
#include <type_traits>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

namespace {

struct LabelRun {
    uint32_t label;
    int32_t start;
    int32_t end;
    bool current;  // on the line whose contour is being taken
};

// Reads one labelled run list into runs (label 0 and empty runs left out). False without a
// report when the stage has no line; after -3 with text for a run leaving the line or a label
// above n.
class LabelRunReader {
public:
    bool init(RstRead* labels, const char* text) {
        size_ = std::max(labels->read_size(), 12);
        buffer_.reset(new (std::nothrow) unsigned char[size_t(size_)]);
        if (!buffer_) rst_report(RST_ERROR_MEMORY, text);
        return buffer_ != nullptr;
    }
    bool read(RstRead* labels, uint32_t width, uint32_t n, std::vector<LabelRun>& runs, const char* text) {
        runs.clear();
        const int bytes = labels->read(buffer_.get());
        if (bytes <= 0) return false;
        for (RstValuedRunCursor c(buffer_.get(), std::min(bytes, size_)); !c.at_end(); c.advance()) {
            if (c.end_ < c.start_) continue;
            if (c.start_ < 0 || uint32_t(c.end_) >= width || c.slot_ > n) {
                rst_report(RST_ERROR_UNSUITABLE, text);
                return false;
            }
            if (c.slot_) runs.push_back({c.slot_, c.start_, c.end_, false});
        }
        return true;
    }

private:
    std::unique_ptr<unsigned char[]> buffer_;
    int size_ = 0;
};

// The checks of every create; the label stage's encode type differs by form.
bool suits(RstRead* image, RstRead* labels, bool ok, int encode_type, const char* text) {
    if (!image || !labels || !ok) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    const RstHeader l(labels);
    if (!RstLabelHistogram::accepts(RstHeader(image), l) || l.encode_type != encode_type) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

}  // namespace

bool RstLabelHistogram::accepts(const RstHeader& image, const RstHeader& labels) {
    return image.bits_per_sample == 8 && image.encode_type == RST_ENCODE_RAW &&
           image.component_kind == RST_COMPONENT_UINT && image.samples_per_pixel > 0 && labels.bits_per_sample == 32 &&
           labels.samples_per_pixel == 1 && labels.component_kind == RST_COMPONENT_UINT &&
           labels.color_type == RstColorType::none() && !labels.colormap && image.width == labels.width &&
           image.height == labels.height;
}

RstLabelHistogram::RstLabelHistogram(RstRead* image, RstRead* labels)
    : RstCompose({image, labels}), labels_(labels) {
    const RstHeader h(image);
    width_ = h.width;
    height_ = h.height;
    samples_ = uint32_t(h.samples_per_pixel);
    line_size_ = uint32_t(std::max<uint64_t>(uint64_t(samples_) * width_, uint64_t(std::max(image->read_size(), 0))));
}

void RstLabelHistogram::header(RstHeader& out) { image()->header(out); }

void RstLabelHistogram::release_labels() {
    if (!labels_) return;
    RstRead* labels = labels_;
    labels_ = nullptr;
    labels->detach(this);
}

bool RstLabelHistogram::read_image(unsigned char* buffer, const char* text) {
    if (uint64_t(std::max(image()->read(buffer), 0)) < uint64_t(samples_) * width_) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

int RstLabelHistogram::read(unsigned char* line) {
    if (!rewound_) {
        image()->reset();
        rewound_ = true;
    }
    return image()->read(line);
}

int RstLabelHistogram::skip(int count) {
    if (count <= 0) return 0;
    if (!rewound_) {
        image()->reset();
        rewound_ = true;
    }
    return image()->skip(count);
}

// ---- Per label, per channel, over a label image

RstLabelHistogramForAllLabel* RstLabelHistogramForAllLabel::create(RstRead* image, RstRead* labels, Output* output,
                                                                   uint32_t n) {
    static const char kText[] = "RstLabelHistogramForAllLabel::create()";
    RstCreateGuard guard(image, labels);
    if (!suits(image, labels, output != nullptr, RST_ENCODE_RAW, kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstLabelHistogramForAllLabel(image, labels, output, n), guard);
}

bool RstLabelHistogramForAllLabel::initiate() {
    static const char kText[] = "RstLabelHistogramForAllLabel::initiate()";
    try {
        output_->clear();
        output_->resize(size_t(n_) + 1);
    } catch (const std::bad_alloc&) {
        output_->clear();
    }
    if (output_->size() != size_t(n_) + 1 || !create_histogram()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    release_labels();
    return true;
}

bool RstLabelHistogramForAllLabel::create_histogram() {
    static const char kText[] = "RstLabelHistogramForAllLabel::create_histogram()";
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[line_size_ + 1]);
    const size_t label_bytes = std::max<size_t>(size_t(width_) * 4, size_t(std::max(labels()->read_size(), 0)));
    std::unique_ptr<uint32_t[]> label_line(new (std::nothrow) uint32_t[label_bytes / 4 + 1]);
    if (!line || !label_line) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    std::vector<std::vector<RstHistogramData>*> lists(size_t(n_) + 1, nullptr);
    try {
        for (uint32_t l = 1; l <= n_; ++l) {
            (*output_)[l] = std::make_unique<std::vector<RstHistogramData>>(samples_, RstHistogramData(8));
            lists[l] = (*output_)[l].get();
        }
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    for (uint32_t y = 0; y < height_; ++y) {
        if (!read_image(line.get(), kText)) return false;
        if (uint64_t(std::max(labels()->read(reinterpret_cast<unsigned char*>(label_line.get())), 0)) <
            uint64_t(width_) * 4) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return false;
        }
        const uint32_t* labels = label_line.get();
        // Three 8-bit channels, the common case, with the sample count a constant for the
        // compiler and each run of one label's totals added once: every byte has its bin of 256.
        auto count_runs = [&] {
            uint32_t run_label = 0, run = 0;
            RstHistogramData* h = nullptr;
            const auto flush = [&] {
                if (run)
                    for (uint32_t k = 0; k < 3; ++k) h[k].add_to_total(run);
                run = 0;
            };
            for (uint32_t x = 0; x < width_; ++x) {
                const uint32_t l = labels[x];
                if (!l) continue;
                if (l > n_) return false;
                if (l != run_label) {
                    flush();
                    run_label = l;
                    h = lists[l]->data();
                }
                ++run;
                const unsigned char* p = line.get() + size_t(x) * 3;
                for (uint32_t k = 0; k < 3; ++k) h[k].add_to_bin(p[k]);
            }
            flush();
            return true;
        };
        auto count_line = [&] {
            for (uint32_t x = 0; x < width_; ++x) {
                const uint32_t l = labels[x];
                if (!l) continue;
                if (l > n_) return false;
                RstHistogramData* h = lists[l]->data();
                const unsigned char* p = line.get() + size_t(x) * samples_;
                for (uint32_t k = 0; k < samples_; ++k) h[k].add(p[k]);
            }
            return true;
        };
        const bool counted = samples_ == 3 ? count_runs() : count_line();
        if (!counted) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return false;
        }
    }
    return true;
}

// ---- Per channel, per label, over labelled run lists

RstLabelHistogramForAllLabelRLE* RstLabelHistogramForAllLabelRLE::create(RstRead* image, RstRead* labels,
                                                                         std::vector<RstHistogramSet>* output,
                                                                         uint32_t n) {
    static const char kText[] = "RstLabelHistogramForAllLabelRLE::create()";
    RstCreateGuard guard(image, labels);
    if (!suits(image, labels, output != nullptr, RST_ENCODE_LABELED_RUN_LIST, kText)) return nullptr;
    return rst_create_end(new (std::nothrow) RstLabelHistogramForAllLabelRLE(image, labels, output, n), guard);
}

bool RstLabelHistogramForAllLabelRLE::initiate() {
    static const char kText[] = "RstLabelHistogramForAllLabelRLE::initiate()";
    try {
        const RstHistogramSet empty(n_, 8);
        if (output_->size() > samples_) output_->resize(samples_, empty);
        while (output_->size() < samples_) output_->push_back(empty);
    } catch (const std::bad_alloc&) {
    }
    if (output_->size() != samples_ || !create_histogram()) {
        rst_report(RST_ERROR_MEMORY, kText);
        return false;
    }
    release_labels();
    return true;
}

bool RstLabelHistogramForAllLabelRLE::create_histogram() {
    static const char kText[] = "RstLabelHistogramForAllLabelRLE::create_histogram()";
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[line_size_ + 1]);
    LabelRunReader reader;
    if (!line) rst_report(RST_ERROR_MEMORY, kText);
    if (!line || !reader.init(labels(), kText)) return false;
    std::vector<LabelRun> runs;
    uint32_t pending = 0;
    for (uint32_t y = 0; y < height_; ++y) {
        if (!reader.read(labels(), width_, n_, runs, kText)) return false;
        if (runs.empty()) {
            ++pending;
            continue;
        }
        if (pending && image()->skip(int(pending)) != int(pending)) return false;
        pending = 0;
        if (!read_image(line.get(), kText)) return false;
        for (const LabelRun& r : runs)
            for (uint32_t k = 0; k < samples_; ++k) {
                RstHistogramSet& set = (*output_)[k];
                for (int32_t x = r.start; x <= r.end; ++x) set.add(r.label, line[size_t(x) * samples_ + k]);
            }
    }
    return true;
}

// ---- Outer contours over labelled run lists

RstLabelHistogramForAllLabelOuterContourRLE* RstLabelHistogramForAllLabelOuterContourRLE::create(
    RstRead* image, RstRead* labels, RstHistogramSet* set, uint32_t n) {
    static const char kText[] = "RstLabelHistogramForAllLabelOuterContourRLE::create()";
    RstCreateGuard guard(image, labels);
    if (!suits(image, labels, set != nullptr && n != 0, RST_ENCODE_LABELED_RUN_LIST, kText)) return nullptr;
    // The contour pass reads one byte per pixel.
    if (RstHeader(image).samples_per_pixel != 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstLabelHistogramForAllLabelOuterContourRLE(image, labels, set, n), guard);
}

bool RstLabelHistogramForAllLabelOuterContourRLE::initiate() {
    if (!create_histogram_rle()) {
        rst_report(RST_ERROR_MEMORY, "RstLabelHistogramForAllLabelRLE::initiate()");
        return false;
    }
    release_labels();
    return true;
}

bool RstLabelHistogramForAllLabelOuterContourRLE::create_histogram_rle() {
    static const char kText[] = "RstLabelHistogramForAllLabelOuterContour::create_histogram_rle()";
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[line_size_ + 1]);
    LabelRunReader reader;
    if (!line) rst_report(RST_ERROR_MEMORY, kText);
    if (!line || !reader.init(labels(), kText)) return false;
    std::vector<LabelRun> previous, current, next, all;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    const int32_t last = int32_t(std::min<uint32_t>(width_, INT32_MAX)) - 1;
    if (height_ > 0 && !reader.read(labels(), width_, n_, current, kText)) return false;
    uint32_t pending = 0;
    for (uint32_t y = 0; y < height_; ++y) {
        next.clear();
        if (y + 1 < height_ && !reader.read(labels(), width_, n_, next, kText)) return false;
        if (previous.empty() && current.empty() && next.empty()) {
            ++pending;
        } else {
            if (pending && image()->skip(int(pending)) != int(pending)) return false;
            pending = 0;
            if (!read_image(line.get(), kText)) return false;
            // Per label: the union of its runs on the three lines, each widened by one column,
            // less its own runs on this line.
            all.clear();
            all.insert(all.end(), previous.begin(), previous.end());
            for (LabelRun r : current) {
                r.current = true;
                all.push_back(r);
            }
            all.insert(all.end(), next.begin(), next.end());
            std::sort(all.begin(), all.end(), [](const LabelRun& a, const LabelRun& b) {
                return a.label != b.label ? a.label < b.label : a.start < b.start;
            });
            for (size_t i = 0; i < all.size();) {
                const uint32_t label = all[i].label;
                size_t j = i;
                ranges.clear();
                for (; j < all.size() && all[j].label == label; ++j) {
                    const int32_t s = std::max(all[j].start - 1, 0), e = std::min(all[j].end + 1, last);
                    if (!ranges.empty() && int64_t{s} <= int64_t{ranges.back().second} + 1)
                        ranges.back().second = std::max(ranges.back().second, e);
                    else
                        ranges.emplace_back(s, e);
                }
                size_t own = i;  // the label's next run on this line
                for (const auto& [s, e] : ranges)
                    for (int32_t x = s; x <= e; ++x) {
                        while (own < j && (!all[own].current || all[own].end < x)) ++own;
                        if (own < j && all[own].start <= x) continue;
                        set_->add(label, line[x]);
                    }
                i = j;
            }
        }
        previous.swap(current);
        current.swap(next);
    }
    return true;
}
