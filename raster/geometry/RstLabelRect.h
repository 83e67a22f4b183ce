// Label rectangles: the bounding rectangle and pixel count of every component, gathered
// while labelling. RstGetLabelRectInfo is a label-image stage that fills the records in its
// initiate; RstGetLabelRectInfoRLE labels into run lists, reads them through once for the
// records and hands back the labelling rewound. Records are indexed by label (0: background).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstLabeling.h"

struct RstLabelRect {
    uint32_t x_min;
    uint32_t x_max;
    uint32_t y_min;
    uint32_t y_max;
    uint32_t pixels;
};
static_assert(sizeof(RstLabelRect) == 20);

// The value every record starts from: an empty rectangle of the image.
inline RstLabelRect rst_empty_label_rect(uint32_t width, uint32_t height) { return {width, 0, height, 0, 0}; }

// Empties records and refills it with count empty records; false after -1 with text.
bool rst_reset_label_rects(std::vector<RstLabelRect>& records, size_t count, uint32_t width, uint32_t height,
                           const char* text);

class RstGetLabelRectInfo : public RstLabeling {
public:
    // Labels the source (8-bit raw lines whose pixels equal foreground, or one-bit raw lines or
    // run lists) and fills records with N + 1 records; the stage delivers the label image, all
    // lines resolved. None after -2 (no source) or -3 (not accepted) "RstGetLabelRectInfo::create()"
    // or a labelling failure.
    static RstGetLabelRectInfo* create(RstRead* source, unsigned char foreground, uint32_t* count,
                                       std::vector<RstLabelRect>* records);
    // The same, handing out one allocated copy per record. The records the vector held before
    // are freed (the vector owns them), so a record is freed exactly once.
    static RstGetLabelRectInfo* create(RstRead* source, unsigned char foreground, uint32_t* count,
                                       std::vector<std::unique_ptr<RstLabelRect>>* records);

    bool initiate() override;

private:
    RstGetLabelRectInfo(RstRead* source, unsigned char foreground, uint32_t* count, std::vector<RstLabelRect>* records);

    std::vector<RstLabelRect>* records_;
};

struct RstGetLabelRectInfoRLE {
    // The labelled run lists of a one-bit source (raw lines or run lists), initiated and rewound
    // to line 0, with records filled. None after -2 (no source) or -3 (not accepted)
    // "RstGetLabelRectInfoRLE::create()" or a labelling failure.
    static RstLabelingRLE* create(RstRead* source, uint32_t* count, std::vector<RstLabelRect>* records);
};
