// RstWritePDF: the sink stage that puts one raster page into a PDF file kept by an
// RstWritePDFManager. Creating it checks the page against the coding asked for and divides the
// source, so that an optional JPEG thumbnail and the page image read the same page; initiating
// it builds the coders, lets the manager write the page's objects and opens the image stream,
// into which `write` then copies the data, raw or coded. Releasing it ends the page.
#pragma once

#include <cstdint>

#include "RstWrite.h"
#include "RstWritePDFManager.h"
#include "RstWritePDFOption.h"

class RstDivide;

class RstWritePDF : public RstWrite {
public:
    // The page's writer, or none after a report "RstWritePDF::create()": -2 without source or
    // manager, for a coding the page cannot take, a rotation that is not a quarter turn or
    // resolution 0; -3 for a size, sample layout or colour the writer does not take. Without
    // an option: the source's coding, 200 dpi, no thumbnail.
    static RstWrite* create(RstRead* source, RstWritePDFManager* manager, const RstWritePDFOption* option);
    // An 8-bit JPEG of the page at most 105 pixels on its longer side, turned by rotation; -2
    // "RstWritePDF::make_thumbnail" without a source or for a rotation off the quarter turns.
    static RstRead* make_thumbnail(RstRead* source, unsigned rotation);

    ~RstWritePDF() override;
    bool initiate() override;
    // One unit of the image data; 0 when the page's data is complete.
    int write() override;
    // Letting the writer go ends the page; a page whose data did not all arrive is abandoned
    // and left out of the file.
    void detach(RstRoot* other) override;

private:
    RstWritePDF(RstRead* branch, RstDivide* divider, bool coded_input, const RstWritePDFOption& option,
                RstWritePDFManager* manager)
        : RstWrite(branch), divider_(divider), coded_input_(coded_input), option_(option), manager_(manager) {}
    // The page stage of the coding, over a new branch of the divider; none after a report.
    RstRead* coding_stage(const RstHeader& input);
    void end();

    RstWrite* data_writer_ = nullptr;
    RstDivide* divider_;
    bool coded_input_;
    bool page_ended_ = false;
    bool image_open_ = false;
    bool data_complete_ = false;
    int failure_ = 1;
    RstWritePDFOption option_;
    RstWritePDFManager* manager_;
};
