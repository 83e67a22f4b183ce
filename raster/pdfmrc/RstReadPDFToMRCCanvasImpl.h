// RstReadPDFToMRCCanvasImpl: one page of a PDF file made of placed images, read with the PDF
// parser into an IMT stream at the resolution of the page's own images and cropped to the area
// they cover, from which `make` builds the canvas whose objects read their still-coded data
// from the file. All parser work happens in create, under the PDF reader lock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "InputStorage.h"
#include "RstMutex.h"
#include "RstRoot.h"

class RstMRCCanvas;
class RstPDFDocument;
class RstRead;
struct rst_pdf_record;

// A stage that makes one object instead of delivering lines.
template <class T>
class RstObjectMaker : public RstRoot {
public:
    // A maker has no raster header: reports 0 "RstObjectMaker<T>::header()".
    void header(RstHeader& out) override;
    virtual T make() = 0;
};

// Statuses of the PDF readers beside the raster core's.
enum RstPDFReadStatus : int {
    RST_PDF_NO_OBJECT = -105,          // the page places nothing at all
    RST_PDF_PAGE_BEYOND_COUNT = -206,  // a page number greater than the document's page count
};

// The recursive process-wide lock around every use of the PDF parser.
RstMutex& rst_pdf_reader_lock();

// The raster status of a parser code: 1 for 0; -50 for a feature the reader does not take, -17
// for a page beyond the reader's working memory, -11 for a file that cannot be opened or read,
// and -13 for every kind of malformed data.
int rst_pdf_parser_status(int code);

class RstReadPDFToMRCCanvasImpl final : public RstObjectMaker<RstMRCCanvas*> {
public:
    // The page read and converted, or none: -2 for no input or page 0; none without a report for
    // an input that is not a named file. Parser codes are reported mapped (rst_pdf_parser_status)
    // with the parser's reason, -206 for a page beyond the count, all
    // "RstReadPDFToMRCCanvasImpl::initiate() - <reason>".
    static RstReadPDFToMRCCanvasImpl* create(InputStorage* input, uint32_t page);
    ~RstReadPDFToMRCCanvasImpl() override;

    bool initiate() override;
    // The canvas, once; a second call reports 0 "RstReadPDFToMRCCanvasImpl::make()".
    RstMRCCanvas* make() override;
    InputStorage* imt_storage() { return imt_.get(); }
    // The page's thumbnail as coded, or none; statuses under "RstReadPDFThumbnailCode::create()".
    RstRead* thumbnail_code();

    int32_t rotation() const { return rotation_; }
    int32_t page_width() const { return page_width_; }
    int32_t page_height() const { return page_height_; }
    int32_t box_left() const { return box_left_; }
    int32_t box_top() const { return box_top_; }

    // Adjusts the chain in place to the reference image's resolution and box; reports -105,
    // -3 or -50 "RstReadPDFToMRCCanvasImpl::mod_imt() - page <n>: <reason>" and stops at the first
    // failure.
    void mod_imt(rst_pdf_record* chain);

private:
    RstReadPDFToMRCCanvasImpl(InputStorage* input, uint32_t page) : page_(page), input_(input) {}
    // Maps a parser code to a status and reports it with the parser's reason; false when the
    // status ends initiate.
    bool parser_status(int code);
    // Reports status with "<where> - page <n>: <why>".
    void report(int status, const char* where, const char* why, ...) __attribute__((format(printf, 4, 5)));

    uint32_t page_;
    int32_t rotation_ = 0;
    uint32_t made_ = 0;
    std::vector<unsigned char> buffer_;
    // The document as the parser read it, shared with the input's other readers.
    std::shared_ptr<RstPDFDocument> document_;
    int32_t page_width_ = 0, page_height_ = 0, box_left_ = 0, box_top_ = 0;
    InputStorage* input_;
    std::unique_ptr<InputStorage> imt_;
};
