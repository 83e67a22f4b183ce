// RstWriteIMS: writes a mixed-raster canvas as an IMS layered stream on an output storage: the
// header, one record and its data per layer object in canvas order (a masked image as its mask
// and then its image), an optional thumbnail, the terminator. The first `write` writes all of
// it by visiting the canvas's objects; later calls write nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "DataOutput.h"
#include "OutputStorage.h"
#include "RstIMSObject.h"
#include "RstMRCCanvas.h"
#include "RstWrite.h"

class RstWriteIMS : public RstWrite, public RstMRCCanvas::ObjectVisitor {
public:
    // Takes the canvas and the thumbnail (none allowed) even when it refuses; the storage stays
    // the caller's. None after -2 "RstWriteIMS::create()" for no canvas, no or a closed
    // storage, or a zero resolution.
    static RstWriteIMS* create(RstMRCCanvas* canvas, OutputStorage* storage, RstRead* thumbnail, uint32_t x_res,
                               uint32_t y_res);
    ~RstWriteIMS() override;

    // The canvas's size, described as a page coded as an IMS stream.
    void header(RstHeader& out) override;
    // The first call: the stream's length from the header's first byte to the terminator's
    // last, or 0 after a report. Every later call: 0, nothing written. What a failure left in
    // the storage is an incomplete stream.
    int write() override;

    int& visit(int& result, RstMRCCanvas::UnmaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedColor& object) override;

    // One record and its data; releases source. 1, -3 (no source, or a colour of neither 1
    // nor 3 components), -13 (a record the stream cannot carry; nothing written) or -11.
    int write_object(RstRead* source, int32_t left, int32_t right, int32_t top, int32_t bottom, uint32_t type,
                     const RstMRCCanvas::ConstantColor* color);
    // The source's data at the current position; releases source. Its length, 0 for failure.
    int write_image(RstRead* source);

private:
    RstWriteIMS(RstMRCCanvas* canvas, OutputStorage* storage, RstRead* thumbnail, uint32_t x_res, uint32_t y_res);
    bool word(uint32_t value);
    struct Released {
        void operator()(RstRoot* stage) const {
            if (stage) stage->release();
        }
    };
    using StageHold = std::unique_ptr<RstRoot, Released>;
    // Notes the SubSampling of the frame at the start of the JPEG data the reader gives (taken
    // from the hold); reports when there is no frame or its sampling has no SubSampling.
    void probe_sampling(StageHold& reader);

    DataOutput<OutputStorage> out_;
    RstMRCCanvas* canvas_;
    RstRead* thumbnail_;
    uint32_t x_res_;
    uint32_t y_res_;
    uint32_t objects_ = 0;
    int32_t sub_sampling_ = RstIMS::kNoSubSampling;
};
