// The raster library's PDF readers for files made of placed images: the probe (a chain of page
// headers sharing the document's information), a page as a canvas, and a page's thumbnail in
// its stored form. All of them run the PDF page reader under the PDF reader lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "InputStorage.h"
#include "RstHeader.h"
#include "RstPrivateHeader.h"

class RstMRCCanvas;
class RstPDFDocument;
class RstRead;

// The document's information as the probe stores it: texts converted to the multibyte code page
// (932) when they are UTF-16, otherwise byte for byte, each at most 1,023 bytes.
struct RstPDFDocumentInfo {
    int32_t version = 130;  // major * 100 + minor * 10
    std::string author, subject, keywords, producer, creator, title;
    int32_t page_count = 0;
    std::string mod_date, creation_date;
};

class RstReadPDFHeader final : public RstPrivateHeader {
public:
    enum State : int {
        kRead = 1,
        kNoImage = -3,
        kNoObject = -105,
        kSyntax = -13,
        kUnsupported = -50,
        kTooLarge = -17,
        kNotPdf = -12,
    };

    RstReadPDFHeader(InputStorage* input, uint32_t page) : page(page), input_(input) {}
    ~RstReadPDFHeader() override;
    void dispose() override;

    // True when the header may be used; its state tells the detail.
    bool initialize();
    // The header of the following page, or none.
    RstReadPDFHeader* next();
    const RstHeader& header() const { return raster_; }
    const RstPDFDocumentInfo* document_info() const { return info_.get(); }
    const RstHeader* thumbnail_header() const { return thumbnail_.get(); }
    int state() const { return state_; }
    // Why the state is not 1, as a person reads it ("page 12: image /Im3: /DeviceCMYK images are
    // not read"); empty for a page that was read.
    const std::string& reason() const { return reason_; }

    uint32_t page;
    int32_t rotation = 0;
    int32_t x_resolution = 0, y_resolution = 0;
    int32_t image_count = 0;
    bool has_thumbnail = false;
    int32_t page_width = 0, page_height = 0, box_left = 0, box_top = 0;

private:
    bool read_document();
    bool read_page();

    InputStorage* input_;
    RstReadPDFHeader* next_ = nullptr;
    int state_ = kRead;
    std::string reason_;
    RstHeader raster_;
    std::shared_ptr<RstPDFDocumentInfo> info_;
    // The document as the parser read it, shared by the chain and the page readers it makes.
    std::shared_ptr<RstPDFDocument> document_;
    std::unique_ptr<RstHeader> thumbnail_;
};

struct RstReadPDF {
    // Page 0 probes every page; n probes page n. None without a report when the PDF switch is
    // off or the file does not begin as PDF; none after a refusal (-12, nothing thrown) whose
    // text says why when it is not a PDF this reader takes (a broken cross-reference section, a
    // missing object); -2 for a missing or closed input; -1 when out of memory;
    // "RstReadPDF::private_header()". A page the reader does not take is a header whose state and
    // reason say so. The caller disposes of the chain's head.
    static RstReadPDFHeader* private_header(InputStorage* input, uint32_t page);
};

struct RstReadPDFToMRCCanvas {
    // -2 "RstReadPDFToMRCCanvas::create()" for no input or page 0.
    static RstMRCCanvas* create(InputStorage* input, uint32_t page);
};

struct RstReadPDFThumbnailCode {
    // -2 for a missing or closed input or page 0, -1 when the page reader has no IMT stream,
    // "RstReadPDFThumbnailCode::create()"; none without a report for a page without a thumbnail.
    static RstRead* create(InputStorage* input, uint32_t page);
};

// The probe's text conversion: UTF-16 with either byte-order mark to code page 932, anything
// else byte for byte; cut at 1,023 bytes on a character boundary, and at the first zero.
std::string rst_pdf_info_text(const char* bytes, int length);
