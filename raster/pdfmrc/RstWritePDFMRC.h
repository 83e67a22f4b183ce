// RstWritePDFMRC: puts one mixed-raster page, held as a canvas, into a plain PDF file. Every
// layer object is coded here (images JPEG at a reduced size, bilevel images and masks MMR) and
// handed to the manager, whose page objects place the layers. RstWritePDFHiCOption is the
// page's placement with the layers' JPEG coding and reduction factor.
#pragma once

#include <cstdint>
#include <string>

#include "RstJPEGOption.h"
#include "RstMRCCanvas.h"
#include "RstWrite.h"
#include "RstWritePDFManager.h"
#include "RstWritePDFOption.h"

// The JPEG coding of the image layers and the factor by which they are reduced first.
class HiCJPEGParam : public RstEncodeJPEGOption {
public:
    HiCJPEGParam(int32_t reduction_factor, int32_t quality, int32_t sampling)
        : RstEncodeJPEGOption(quality, sampling), reduction_factor(reduction_factor) {}
    int32_t reduction_factor;
};

class HiCMultiLayerParam {
public:
    HiCMultiLayerParam() : jpeg(2, 75, RstJPEGTypes::kSampling422) {}
    HiCJPEGParam jpeg;
};

class RstWritePDFHiCOption : public RstWritePDFOptionCore, public HiCMultiLayerParam {
public:
    // Offsets and paper 0; reduction factor 2, quality 75, 4:2:2.
    RstWritePDFHiCOption(uint32_t resolution, bool make_thumbnail, uint32_t rotation)
        : RstWritePDFOptionCore(resolution, make_thumbnail, rotation, 0, 0, 0, 0) {}
    // The core fields; the JPEG part's table set, colour type and restart rows, then its
    // quality, sampling, smoothing and factor.
    RstWritePDFHiCOption(const RstWritePDFHiCOption& other);
    RstWritePDFHiCOption& operator=(const RstWritePDFHiCOption& other);
    ~RstWritePDFHiCOption() override = default;
};

class InputStorage;
class OutputStorage;
class RstWritePDFFmtManager;

// The signed path's mixed-raster page: the canvas as an IMS stream, handed to the PDF maker.
class RstWritePDFMRCFmt : public RstWrite {
public:
    // None after a report: -2 "RstWritePDFMRCFmt::create()" without canvas, manager or option;
    // -2 "RstWritePDFMRCFmt::verify_condition()" for a rotation off the quarter turns or
    // resolution 0. The canvas is the writer's from the call on.
    static RstWritePDFMRCFmt* create(RstMRCCanvas* canvas, RstWritePDFFmtManager* manager, const RstWritePDFHiCOption* option);
    ~RstWritePDFMRCFmt() override;
    void header(RstHeader& out) override { out = header_; }
    // Starts the page, writes the canvas as an IMS stream (images JPEG, masks MMR: a masked image
    // or a 1-bit unmasked image is refused, -3) and reads it back as the page's input.
    bool initiate() override;
    // The stream's bytes into the task, then the page's end; 0 from then on.
    int write() override;

private:
    RstWritePDFMRCFmt(RstMRCCanvas* canvas, RstWritePDFFmtManager* manager, const RstWritePDFHiCOption& option)
        : canvas_(canvas), manager_(manager), option_(option) {}
    RstMRCCanvas* canvas_;
    RstWritePDFFmtManager* manager_;
    RstWritePDFHiCOption option_;
    RstHeader header_;
    // The stream: in memory, or with the work-file value set in "tmprstpdfims" and the task
    // number in the work directory, made new and owner-only and removed with the writer.
    OutputStorage* ims_ = nullptr;
    InputStorage* ims_in_ = nullptr;
    std::string ims_path_;
    int state_ = 0;  // 0 new, 2 stream ready, 1 stream given, 3 done
};

class RstWritePDFMRC : public RstWrite, public RstMRCCanvas::ObjectVisitor {
public:
    // The page's writer, or none after a report "RstWritePDFMRC::create": -2 without canvas,
    // manager or option, for a rotation off the quarter turns, resolution 0, factor 0 or a
    // canvas narrower or lower than the factor; -3 for a masked image given to a linearising
    // manager. The canvas is the writer's from the call on, also when none is returned. A
    // manager of a signed file makes the signed path's writer (RstWritePDFMRCFmt) instead.
    static RstWrite* create(RstMRCCanvas* canvas, RstWritePDFManager* manager, RstRead* thumbnail,
                                  const RstWritePDFHiCOption* option);
    ~RstWritePDFMRC() override;

    // The canvas's size, 8 bits, its background's colour type: 1 sample for gray, else 3; JPEG.
    void header(RstHeader& out) override;
    bool initiate() override;
    // The whole page in one call: the bytes it added to the file; 0 from then on.
    int write() override;

    int& visit(int& result, RstMRCCanvas::UnmaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedImage& object) override;
    int& visit(int& result, RstMRCCanvas::MaskedColor& object) override;

    // Unmasked image layers go to the manager as their readers give them, uncoded and at full
    // size; the other layers are coded as always.
    bool pass_through = false;

private:
    RstWritePDFMRC(RstMRCCanvas* canvas, RstWritePDFManager* manager, RstRead* thumbnail,
                   const RstWritePDFHiCOption& option)
        : canvas_(canvas), thumbnail_(thumbnail), manager_(manager), option_(option) {}
    // Reduced by the factor and coded: JPEG for 8 bits, MMR for 1 bit; a coded reader as it is.
    RstRead* reduced(RstRead* reader);
    // A mask coded MMR at full size; a coded reader as it is.
    RstRead* mask(RstRead* reader);

    RstMRCCanvas* canvas_;
    RstRead* thumbnail_;
    RstWritePDFManager* manager_;
    RstWritePDFHiCOption option_;
    bool written_ = false;
};
