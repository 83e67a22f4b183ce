// Per-label histograms of an 8-bit image under a label stage of its size, collected while the
// stage is initiated; afterwards the stage delivers the image's own lines from the first.
//   RstLabelHistogramForAllLabel: over a label image, per label one histogram per channel.
//   RstLabelHistogramForAllLabelRLE: over labelled run lists, per channel one set of label
//     histograms.
//   RstLabelHistogramForAllLabelOuterContourRLE: over labelled run lists, per label the values
//     of the background pixels 8-touching the component.
// The label stage is handed over and released at the end of a successful initiate. Every
// label met must lie within the label count n: a larger one fails the pass with -3.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstHistogram.h"
#include "RstHistogramSet.h"
#include "RstRead.h"

class RstLabelHistogram : public RstCompose {
public:
    // The image takes 8 bits per sample, raw lines, fifth value 0; the labels 32 bits, one
    // sample, fifth value 0, colour type none and no colour map; both of one size.
    static bool accepts(const RstHeader& image, const RstHeader& labels);

    void header(RstHeader& out) override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override { image()->reset(); }
    int read_size() override { return int(line_size_); }

protected:
    RstLabelHistogram(RstRead* image, RstRead* labels);
    RstRead* image() const { return static_cast<RstRead*>(inputs().front()); }
    RstRead* labels() const { return labels_; }
    // Lets the label stage go; its lines are no longer needed.
    void release_labels();
    // Reads the next image line into buffer; false after -3 with text when it is short.
    bool read_image(unsigned char* buffer, const char* text);

    uint32_t width_;
    uint32_t height_;
    uint32_t samples_;
    uint32_t line_size_;
    bool rewound_ = false;

private:
    RstRead* labels_;
};

class RstLabelHistogramForAllLabel final : public RstLabelHistogram {
public:
    // One entry per label 0 … n; entry 0 stays empty, entry L holds one 8-bit histogram per
    // image channel. -2 for a missing stage or output, -3 for inputs not accepted or a label
    // stage that is not a label image, "RstLabelHistogramForAllLabel::create()".
    using Output = std::vector<std::unique_ptr<std::vector<RstHistogramData>>>;
    static RstLabelHistogramForAllLabel* create(RstRead* image, RstRead* labels, Output* output, uint32_t n);
    bool initiate() override;

private:
    RstLabelHistogramForAllLabel(RstRead* image, RstRead* labels, Output* output, uint32_t n)
        : RstLabelHistogram(image, labels), output_(output), n_(n) {}
    bool create_histogram();

    Output* output_;
    uint32_t n_;
};

class RstLabelHistogramForAllLabelRLE final : public RstLabelHistogram {
public:
    // One set of n histograms per image channel: missing sets are added, surplus ones removed,
    // present ones kept. Labels come as labelled run lists (encode type 16).
    static RstLabelHistogramForAllLabelRLE* create(RstRead* image, RstRead* labels, std::vector<RstHistogramSet>* output,
                                                   uint32_t n);
    bool initiate() override;

private:
    RstLabelHistogramForAllLabelRLE(RstRead* image, RstRead* labels, std::vector<RstHistogramSet>* output, uint32_t n)
        : RstLabelHistogram(image, labels), output_(output), n_(n) {}
    bool create_histogram();

    std::vector<RstHistogramSet>* output_;
    uint32_t n_;
};

class RstLabelHistogramForAllLabelOuterContourRLE final : public RstLabelHistogram {
public:
    // set: the caller's n histograms. -2 for a missing stage or set or n = 0; -3 for inputs not
    // accepted, labels that are not labelled run lists, or an image of more than one sample.
    static RstLabelHistogramForAllLabelOuterContourRLE* create(RstRead* image, RstRead* labels, RstHistogramSet* set,
                                                               uint32_t n);
    bool initiate() override;

private:
    RstLabelHistogramForAllLabelOuterContourRLE(RstRead* image, RstRead* labels, RstHistogramSet* set, uint32_t n)
        : RstLabelHistogram(image, labels), set_(set), n_(n) {}
    bool create_histogram_rle();

    RstHistogramSet* set_;
    uint32_t n_;
};
