// The PDF page reader: parser records to an IMT stream, and the canvas from it.
#include "RstReadPDFToMRCCanvasImpl.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "Bufferable.h"
#include "ByteArrayInputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstIMSObject.h"
#include "RstOwnerPtr.h"
#include "RstPdfReader.h"
#include "RstMRCCanvas.h"
#include "RstReadIMT.h"
#include "RstReadPDFDocument.h"
#include "RstStatus.h"

template <class T>
void RstObjectMaker<T>::header(RstHeader&) {
    rst_report(0, "RstObjectMaker<T>::header()", this);
}
template class RstObjectMaker<RstMRCCanvas*>;

RstMutex& rst_pdf_reader_lock() {
    static RstMutex lock;
    return lock;
}

namespace {

constexpr const char* kInitiate = "RstReadPDFToMRCCanvasImpl::initiate()";
constexpr const char* kModImt = "RstReadPDFToMRCCanvasImpl::mod_imt()";
constexpr const char* kMake = "RstReadPDFToMRCCanvasImpl::make()";

// Record word positions of the IMT object record.
enum Word : int {
    kType = 0,
    kW = 5,
    kH = 6,
    kLineBytes = 7,
    kCompression = 8,
    kColorSpace = 9,
    kNumBytes = 16,
    kCtmA = 18,
    kCtmB = 19,
    kCtmC = 20,
    kCtmD = 21,
    kCtmE = 22,
    kCtmF = 23,
};

float fword(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
uint32_t wordf(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

int32_t clamp32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return int32_t(v);
}
// Half away from zero.
int32_t round_half(double x) { return clamp32(x >= 0 ? x + 0.5 : x - 0.5); }

bool is_terminator(const rst_pdf_record* r) { return r->count == 2; }
bool placed(uint32_t t) { return t == 1 || t == 2 || t == 3 || t == 7 || t == 9; }

}  // namespace

void RstReadPDFToMRCCanvasImpl::report(int status, const char* where, const char* why, ...) {
    char reason[320];
    va_list args;
    va_start(args, why);
    std::vsnprintf(reason, sizeof reason, why, args);
    va_end(args);
    const std::string text = std::string(where) + " - page " + std::to_string(page_) + ": " + reason;
    rst_report(status, text.c_str(), this);
}

RstReadPDFToMRCCanvasImpl* RstReadPDFToMRCCanvasImpl::create(InputStorage* input, uint32_t page) {
    if (!input || page == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadPDFToMRCCanvasImpl::create()");
        return nullptr;
    }
    if (!dynamic_cast<Namable*>(input)) return nullptr;
    RstOwnerPtr<RstReadPDFToMRCCanvasImpl> owner(new (std::nothrow) RstReadPDFToMRCCanvasImpl(input, page));
    return rst_create_end(owner);
}

RstReadPDFToMRCCanvasImpl::~RstReadPDFToMRCCanvasImpl() {
    if (document_) {
        RstLock lock(rst_pdf_reader_lock());
        document_.reset();
    }
}

int rst_pdf_parser_status(int code) {
    switch (code) {
    case 0: return 1;
    case 20: return RST_ERROR_COMBINATION;
    // The reader's own bound (its working memory, its records), not the machine's memory.
    case 13: return RST_ERROR_TOO_LARGE;
    case 11:
    case -1: return RST_ERROR_IO;
    default: return RST_ERROR_INCONSISTENT;
    }
}

bool RstReadPDFToMRCCanvasImpl::parser_status(int code) {
    if (code == 0) return true;
    const std::string text = std::string(kInitiate) + " - " + rst_pdf_reader_reason();
    return rst_report(rst_pdf_parser_status(code), text.c_str(), this) > 0;
}

bool RstReadPDFToMRCCanvasImpl::initiate() {
    Namable* named = dynamic_cast<Namable*>(input_);
    std::string name = named ? named->name() : std::string();
    if (name.empty()) return false;
    RstLock lock(rst_pdf_reader_lock());
    try {
        document_ = RstPDFDocument::of(input_, name);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kInitiate, this);
        return false;
    }
    const RstPDFDocument::Use use(*document_);
    if (!parser_status(document_->open())) return false;
    const int page_count = document_->info().page_count;
    if (page_ > uint32_t(page_count)) {
        report(RST_PDF_PAGE_BEYOND_COUNT, kInitiate, "the document has %d pages", page_count);
        return false;
    }
    rst_pdf_record* chain = nullptr;
    if (!parser_status(document_->page(int(page_), &chain))) return false;
    mod_imt(chain);
    // The stream: the header's seven words, each object record, the terminator.
    size_t size = size_t(RstIMS::kHeaderBytes);
    for (rst_pdf_record* r = chain->next; r; r = r->next) size += r->count * 4;
    try {
        buffer_.assign(size, 0);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kInitiate, this);
        return false;
    }
    std::memcpy(buffer_.data(), chain->words, size_t(RstIMS::kHeaderBytes));
    rotation_ = int32_t(chain->words[7]) == -1 ? 0 : int32_t(chain->words[7]);
    size_t at = size_t(RstIMS::kHeaderBytes);
    for (rst_pdf_record* r = chain->next; r; r = r->next) {
        std::memcpy(buffer_.data() + at, r->words, r->count * 4);
        at += r->count * 4;
    }
    imt_.reset(new (std::nothrow) ByteArrayInputStorage(buffer_.data(), int(buffer_.size())));
    if (!imt_) {
        rst_report(RST_ERROR_MEMORY, kInitiate, this);
        return false;
    }
    return true;
}

void RstReadPDFToMRCCanvasImpl::mod_imt(rst_pdf_record* chain) {
    rst_pdf_record* first = chain->next;
    if (!first || is_terminator(first)) {
        report(RST_PDF_NO_OBJECT, kModImt, "it places nothing: no image, mask or thumbnail");
        return;
    }
    uint32_t* head = chain->words;
    const uint32_t x_dim = head[2], y_dim = head[3], x_res = head[4], y_res = head[5];
    rst_pdf_record* reference = nullptr;
    for (rst_pdf_record* r = first; r && !is_terminator(r) && !reference; r = r->next)
        if (r->words[kType] == 2 || r->words[kType] == 3) reference = r;
    for (rst_pdf_record* r = first; r && !is_terminator(r) && !reference; r = r->next)
        if (r->words[kType] == 1 || r->words[kType] == 7 || r->words[kType] == 9) reference = r;
    if (!reference) {
        report(RST_ERROR_UNSUITABLE, kModImt, "it places no image or mask");
        return;
    }
    const float a = fword(reference->words[kCtmA]), d = fword(reference->words[kCtmD]);
    if (a == 0 || d == 0) {
        report(RST_ERROR_UNSUITABLE, kModImt, "its first image is placed at a zero scale");
        return;
    }
    const double sx = double(reference->words[kW]) / std::fabs(double(a));
    const double sy = double(reference->words[kH]) / std::fabs(double(d));
    page_width_ = clamp32(double(x_dim) * sx + 0.5);
    page_height_ = clamp32(double(y_dim) * sy + 0.5);
    bool have_box = false;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    for (rst_pdf_record* r = first; r && !is_terminator(r); r = r->next) {
        const uint32_t* w = r->words;
        if (!placed(w[kType])) continue;
        if (fword(w[kCtmB]) != 0 || fword(w[kCtmC]) != 0) {
            report(RST_ERROR_UNSUITABLE, kModImt, "an image is placed turned or skewed, which the reader does not take");
            return;
        }
        int32_t x0 = round_half(int32_t(w[kCtmE]) * sx);
        int32_t x1 = clamp32(double(x0) + round_half(double(fword(w[kCtmA])) * sx));
        int32_t y0 = round_half(int32_t(w[kCtmF]) * sy);
        int32_t y1 = clamp32(double(y0) + round_half(double(fword(w[kCtmD])) * sy));
        if (!have_box) {
            left = x0, top = y1, right = x1, bottom = y0;
            have_box = true;
        } else {
            left = std::min(left, x0), top = std::min(top, y1);
            right = std::max(right, x1), bottom = std::max(bottom, y0);
        }
    }
    box_left_ = left;
    box_top_ = top;
    head[2] = uint32_t(clamp32(double(right) - left));
    head[3] = uint32_t(clamp32(double(bottom) - top));
    head[4] = uint32_t(clamp32(double(x_res) * sx + 0.5));
    head[5] = uint32_t(clamp32(double(y_res) * sy + 0.5));
    for (rst_pdf_record* r = first; r && !is_terminator(r); r = r->next) {
        uint32_t* w = r->words;
        const uint32_t type = w[kType];
        if ((type == 1 || type == 6) && w[kCompression] == RstIMS::kUncompressed) {
            if (w[kColorSpace] == RstIMS::kGray8Read) w[kLineBytes] = w[kW];
            if (w[kColorSpace] == RstIMS::kRGBRead || w[kColorSpace] == RstIMS::kRGB)
                w[kLineBytes] = uint32_t(uint64_t(w[kW]) * 3);
        }
        if (w[kCompression] == RstIMS::kUncompressed && uint64_t(w[kNumBytes]) != uint64_t(w[kLineBytes]) * w[kH]) {
            report(RST_ERROR_COMBINATION, kModImt,
                   "an image of %u x %u pixels read uncompressed takes %.0f bytes, its stream has %u (a filter other than "
                   "DCT or CCITT is not read)",
                   w[kW], w[kH], double(w[kLineBytes]) * w[kH], w[kNumBytes]);
            return;
        }
        if ((type == 1 || type == 2 || type == 6) && w[kCompression] == RstIMS::kJPEG &&
            (w[kColorSpace] == RstIMS::kRGBRead || w[kColorSpace] == RstIMS::kRGB))
            w[kColorSpace] = RstIMS::kYCbCrRead;
        if (type == 8) w[kType] = 6;
        if ((type == 7 || type == 8) && w[kColorSpace] == RstIMS::kGray8Read) {
            if (w[kCompression] == RstIMS::kUncompressed) w[kColorSpace] = RstIMS::kGray1;
            if (w[kCompression] == RstIMS::kMH || w[kCompression] == RstIMS::kMMR) w[kColorSpace] = RstIMS::kGrayReverse1;
        }
        if (type == 9) {
            w[kType] = 7;
            if (w[kColorSpace] == RstIMS::kGray8Read) {
                if (w[kCompression] == RstIMS::kUncompressed) w[kColorSpace] = RstIMS::kGrayReverse1;
                if (w[kCompression] == RstIMS::kMH || w[kCompression] == RstIMS::kMMR) w[kColorSpace] = RstIMS::kGray1;
            }
        }
        if (placed(type)) {
            w[kCtmA] = wordf(float(double(fword(w[kCtmA])) * sx));
            w[kCtmD] = wordf(float(double(fword(w[kCtmD])) * sy));
            w[kCtmE] = uint32_t(round_half(int32_t(w[kCtmE]) * sx - left));
            w[kCtmF] = uint32_t(round_half(int32_t(w[kCtmF]) * sy - top));
        }
    }
}

RstMRCCanvas* RstReadPDFToMRCCanvasImpl::make() {
    if (made_) {
        rst_report(0, kMake, this);
        return nullptr;
    }
    ++made_;
    if (!imt_->rewind()) return nullptr;
    return RstReadIMTToMRCCanvas::create(imt_.get(), input_, nullptr);
}

RstRead* RstReadPDFToMRCCanvasImpl::thumbnail_code() {
    InputStorage* imt = imt_storage();
    if (!imt) {
        rst_report(RST_ERROR_MEMORY, "RstReadPDFThumbnailCode::create()");
        return nullptr;
    }
    if (!imt->rewind()) return nullptr;
    RstOwnerPtr<RstRead> thumb(RstReadIMTThumb::create(imt, input_, nullptr));
    if (!thumb) return nullptr;
    return rst_create_end(thumb);
}
