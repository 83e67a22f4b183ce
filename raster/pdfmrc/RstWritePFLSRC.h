// RstWritePFLSRC: the sink stage that puts one page into a Pagefolio document kept by an
// RstWritePFLManager. Creating it checks the page and builds two branches over it: the coded
// page image (JPEG for gray and colour, MH or MMR for bilevel; coded sources pass byte for
// byte) and, when the page is large enough, a 12.5-dpi thumbnail. Each `write` hands the next
// of them to the manager; the third ends the page.
#pragma once

#include <cstdint>

#include "RstHeader.h"
#include "RstWrite.h"
#include "RstWritePFLManager.h"

class RstWritePFLSRC : public RstWrite {
public:
    // The page's writer, initiated (the page started), or none after a report
    // "RstWritePFLSRC::create()": -2 without source or manager, for a manager whose storage is
    // gone or closed and for an invalid size; -3 for a source the document cannot take.
    static RstWritePFLSRC* create(RstRead* source, RstWritePFLManager* manager, const PflPageSize& size);
    // The thumbnail's size for a page (0 both ways when the page gets none).
    static void thumbnail_size(const RstHeader& page, const PflPageSize& size, int32_t& width, int32_t& height);

    ~RstWritePFLSRC() override;
    // The page source's header, not the coded branch's.
    void header(RstHeader& out) override { out = page_header_; }
    bool initiate() override;
    // The page image's byte count, then the thumbnail's (1 without one), then 0.
    [[nodiscard]] int write() override;

    bool has_thumbnail() const { return thumbnail_ != nullptr; }

private:
    RstWritePFLSRC(RstRead* image, RstRead* thumbnail, RstWritePFLManager* manager, const PflPageSize& size,
                   const RstHeader& page)
        : RstWrite(image), thumbnail_(thumbnail), size_(size), page_header_(page), manager_(manager) {}

    RstRead* thumbnail_;
    int state_ = 0;  // 0 new, 2 page started, 3 image written, 1 thumbnail written, 4 ended
    PflPageSize size_;
    RstHeader page_header_;
    RstWritePFLManager* manager_;
};

// The page writer over a source, as the scan program makes it.
RstWritePFLSRC* rst_create_pfl_src(RstRead* source, RstWritePFLManager* manager, const PflPageSize& size);
