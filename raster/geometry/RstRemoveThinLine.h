// Label-image stages that remove components: RstRemoveThinLine keeps a component only where a
// solid block of a given size fits inside it, RstRemoveArea removes components by pixel count
// and box size (or those whose records the caller cleared) inside given column ranges.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstLabelRect.h"
#include "RstModifyLabel.h"
#include "RstProjection.h"

using RstLabelRectList = std::vector<std::unique_ptr<RstLabelRect>>;

class RstRemoveThinLine final : public RstRemoveLabel {
public:
    // labels: a label image; records: its records (index = label, at least 2). A component
    // stays when a block of width / 2 × 2 + 1 rows and width / 2 × 2 columns of its label fits
    // in it. Removed components' records become zero; renumbering compacts records. -2 for no
    // stage, no or too few records or width 0, -3 for a stage that is not a label image, both
    // "RstRemoveThinLine::create()".
    static RstRemoveThinLine* create(RstRead* labels, RstLabelRectList* records, uint32_t width, bool renumber);

    // Reads the whole image, decides and relabels it; then lets the label stage go.
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override { current_ = 0; }

private:
    RstRemoveThinLine(RstRead* labels, RstLabelRectList* records, uint32_t width, bool renumber)
        : RstRemoveLabel(labels, records->size(), renumber), records_(records), half_(width >> 1) {}
    bool make_check();
    bool block_fits(uint32_t label, const RstLabelRect& r) const;
    // Columns from left on in row y that hold the label before the first that does not: the
    // offset of that pixel, or count when all of left … left + count - 1 do.
    uint32_t same_from(uint32_t y, uint32_t left, uint32_t count, uint32_t label) const;

    // The image is kept as each row's runs of equal non-zero labels: a page of text holds far
    // fewer runs than pixels, and the block search asks for the run under a pixel, not for
    // the pixels one by one.
    struct Run {
        uint32_t label, start, end;
    };
    RstLabelRectList* records_;
    uint32_t half_;
    std::vector<Run> runs_;
    std::vector<size_t> row_first_;  // row y's runs are runs_[row_first_[y]] … before row_first_[y + 1]
    std::vector<uint32_t> row_;      // one delivered line
    std::unique_ptr<unsigned char[]> keep_;
    uint32_t current_ = 0;
};

class RstRemoveArea final : public RstRemoveLabel {
public:
    // thresholds: minimum pixels, width and height; a component below any of them goes. range:
    // the columns to relabel in each row (copied; none for the whole image). -2 for no stage
    // or thresholds, no or too few records, -3 for a stage that is not a label image, both
    // "RstRemoveArea::create()".
    static RstRemoveArea* create(RstRead* labels, RstLabelRectList* records, const uint32_t thresholds[3],
                                 bool renumber, const RstRectangleRange* range);
    // Removes exactly the components whose records the caller has set to zero.
    static RstRemoveArea* create(RstRead* labels, RstLabelRectList* records, bool renumber,
                                 const RstRectangleRange* range);

    // Decides, builds the table and the range; -1 "RstRemoveArea::initiate" when the range
    // cannot be had whole.
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override;

private:
    RstRemoveArea(RstRead* labels, RstLabelRectList* records, const uint32_t* thresholds, bool renumber,
                  const RstRectangleRange* range);
    static RstRemoveArea* create_any(RstRead* labels, RstLabelRectList* records, const uint32_t* thresholds,
                                     bool renumber, const RstRectangleRange* range);

    RstLabelRectList* records_;
    bool thresholds_given_;
    uint32_t min_pixels_ = 0;
    uint32_t min_width_ = 0;
    uint32_t min_height_ = 0;
    const RstRectangleRange* given_range_;
    std::unique_ptr<RstRectangleRange> range_;
    uint32_t current_ = 0;
};
