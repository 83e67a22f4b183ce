// The PDF probe, canvas front and thumbnail reader.
#include "RstReadPDF.h"

#include <windows.h>

#include <cstring>
#include <new>
#include <optional>
#include <utility>

#include "Bufferable.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstIMSObject.h"
#include "RstOwnerPtr.h"
#include "RstPdfReader.h"
#include "RstReadIMT.h"
#include "RstReadPDFDocument.h"
#include "RstReadPDFToMRCCanvasImpl.h"
#include "RstStatus.h"

namespace {

constexpr const char* kInitialize = "RstReadPDFHeader::initialize()";
constexpr int kPdfSwitch = 12;
constexpr size_t kTextLimit = 1023;
constexpr UINT kJapaneseCodePage = 932;

}  // namespace

std::string rst_pdf_info_text(const char* bytes, int length) {
    std::string out;
    if (!bytes || length <= 0) return out;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    bool big = length >= 2 && b[0] == 0xFE && b[1] == 0xFF;
    bool little = length >= 2 && b[0] == 0xFF && b[1] == 0xFE;
    if (!big && !little) {
        for (int i = 0; i < length && b[i] && out.size() < kTextLimit; ++i) out += char(b[i]);
        return out;
    }
    // Character by character, so that the cut falls between characters.
    for (int i = 2; i + 1 < length;) {
        WCHAR unit[2];
        int units = 1;
        auto at = [&](int k) { return WCHAR(big ? (b[k] << 8) | b[k + 1] : (b[k + 1] << 8) | b[k]); };
        unit[0] = at(i);
        if (unit[0] == 0) break;
        if (unit[0] >= 0xD800 && unit[0] < 0xDC00 && i + 3 < length) {
            unit[1] = at(i + 2);
            units = 2;
        }
        i += 2 * units;
        // Code page 932 keeps the ASCII units as they are; the rest takes the code page's table.
        if (unit[0] < 0x80) {
            if (out.size() + 1 > kTextLimit) break;
            out += char(unit[0]);
            continue;
        }
        char mb[8];
        int n = WideCharToMultiByte(kJapaneseCodePage, 0, unit, units, mb, sizeof mb, nullptr, nullptr);
        if (n <= 0) continue;
        if (out.size() + size_t(n) > kTextLimit) break;
        out.append(mb, size_t(n));
    }
    return out;
}

RstReadPDFHeader::~RstReadPDFHeader() {
    // A long chain is let go from its head without a call for each header in the stack.
    RstReadPDFHeader* h = std::exchange(next_, nullptr);
    while (h) {
        RstReadPDFHeader* after = std::exchange(h->next_, nullptr);
        h->dispose();
        h = after;
    }
    if (document_) {
        RstLock lock(rst_pdf_reader_lock());
        document_.reset();
    }
}

void RstReadPDFHeader::dispose() { delete this; }

bool RstReadPDFHeader::read_document() {
    unsigned char magic[5];
    if (input_->read(magic, 5) != 5 || std::memcmp(magic, "%PDF-", 5) != 0) {
        state_ = kNotPdf;
        return false;
    }
    if (!input_->rewind()) return false;
    Namable* named = dynamic_cast<Namable*>(input_);
    if (!named) return false;
    try {
        document_ = RstPDFDocument::of(input_, named->name());
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kInitialize, this);
        return false;
    }
    const int code = document_->open();
    if (code != 0) {
        reason_ = rst_pdf_reader_reason();
        document_.reset();
        // Encrypted and the like: a PDF whose pages this reader does not take, said by the state.
        if (code == 20) {
            state_ = kUnsupported;
            return true;
        }
        // Anything else is not a PDF this reader takes: the probe's answer, with its cause, and
        // the next probe may run.
        state_ = code == 1 ? kSyntax : rst_pdf_parser_status(code);
        rst_refuse(RST_ERROR_NOT_FORMAT, (std::string(kInitialize) + " - not a PDF this reader takes: " + reason_).c_str(), this);
        return false;
    }
    const rst_pdf_doc_info& doc = document_->info();
    if (page > uint32_t(doc.page_count)) {
        rst_report(RST_PDF_PAGE_BEYOND_COUNT,
                   (std::string(kInitialize) + " - page " + std::to_string(page) + " is beyond the document's " +
                    std::to_string(doc.page_count) + " pages")
                       .c_str(),
                   this);
        return false;
    }
    info_ = std::shared_ptr<RstPDFDocumentInfo>(new (std::nothrow) RstPDFDocumentInfo());
    if (!info_) {
        rst_report(RST_ERROR_MEMORY, kInitialize, this);
        return false;
    }
    info_->page_count = doc.page_count;
    info_->version = doc.version * 10;
    auto text = [&](int i) { return rst_pdf_info_text(doc.text[i], doc.text_length[i]); };
    info_->title = text(RST_PDF_TITLE);
    info_->author = text(RST_PDF_AUTHOR);
    info_->subject = text(RST_PDF_SUBJECT);
    info_->keywords = text(RST_PDF_KEYWORDS);
    info_->creator = text(RST_PDF_CREATOR);
    info_->producer = text(RST_PDF_PRODUCER);
    info_->mod_date = text(RST_PDF_MOD_DATE);
    info_->creation_date = text(RST_PDF_CREATION_DATE);
    return true;
}

bool RstReadPDFHeader::read_page() {
    RstOwnerPtr<RstReadPDFToMRCCanvasImpl> reader(RstReadPDFToMRCCanvasImpl::create(input_, page));
    if (!reader) return false;
    rotation = reader->rotation();
    page_width = reader->page_width();
    page_height = reader->page_height();
    box_left = reader->box_left();
    box_top = reader->box_top();
    InputStorage* imt = reader->imt_storage();
    if (!imt || !imt->rewind()) return false;
    std::unique_ptr<RstReadIMTHeader, void (*)(RstReadIMTHeader*)> parsed(
        RstReadIMTToMRCCanvas::private_header(imt), [](RstReadIMTHeader* h) { RstPrivateHeader::dispose(h); });
    if (!parsed || parsed->state() != RstReadIMSHeaderCore::kParsed) return false;
    x_resolution = int32_t(parsed->x_res);
    y_resolution = int32_t(parsed->y_res);
    raster_.width = parsed->x_dim;
    raster_.height = parsed->y_dim;
    std::vector<RstIMSObject> records = parsed->objects;
    if (!records.empty() && records.back().object_type == RstIMS::kTerminator) records.pop_back();
    auto take_thumbnail = [&](RstIMSObject& r) {
        has_thumbnail = true;
        if (thumbnail_) return;
        r.to_header();
        thumbnail_.reset(new (std::nothrow) RstHeader(r.header));
        if (!thumbnail_) rst_report(RST_ERROR_MEMORY, kInitialize, this);
    };
    image_count = int32_t(records.size());
    if (records.size() > 1) {
        image_count = 0;
        bool first = true;
        for (RstIMSObject& r : records) {
            uint32_t t = r.object_type;
            if (t == RstIMS::kImage || t == RstIMS::kColorMask || t == RstIMS::kBilevelImage) {
                r.to_header();
                if (first) {
                    raster_.bits_per_sample = r.header.bits_per_sample;
                    raster_.samples_per_pixel = r.header.samples_per_pixel;
                    raster_.color_type = r.header.color_type;
                    raster_.encode_type = r.header.encode_type;
                    first = false;
                }
                bool raised = false;
                if (r.header.bits_per_sample > raster_.bits_per_sample) {
                    raster_.bits_per_sample = r.header.bits_per_sample;
                    raised = true;
                }
                if (r.header.samples_per_pixel > raster_.samples_per_pixel) {
                    raster_.samples_per_pixel = r.header.samples_per_pixel;
                    raised = true;
                }
                if (raised) raster_.color_type = r.header.color_type;
                ++image_count;
            } else if (t == RstIMS::kMask) {
                ++image_count;
            } else if (t == RstIMS::kThumbnail) {
                take_thumbnail(r);
            }
        }
        if (image_count > 1) raster_.encode_type = kRstEncodeIMS;
    } else if (records.size() == 1) {
        RstIMSObject& r = records.front();
        if (r.object_type == RstIMS::kThumbnail) {
            take_thumbnail(r);
            image_count = 0;
        } else {
            r.to_header();
            raster_.encode_type = r.header.encode_type;
            raster_.bits_per_sample = r.header.bits_per_sample;
            raster_.samples_per_pixel = r.header.samples_per_pixel;
            raster_.color_type = r.header.color_type;
        }
    }
    if (image_count > 0) return true;
    state_ = kNoImage;
    reason_ = "page " + std::to_string(page) + " places no image or mask, only a thumbnail";
    return true;
}

bool RstReadPDFHeader::initialize() {
    RstLock lock(rst_pdf_reader_lock());
    // The whole probe is one use of the document: its file stays open until the chain is built.
    std::optional<RstPDFDocument::Use> use;
    if (!info_) {
        const bool read = read_document();
        if (document_) use.emplace(*document_);
        if (!read) return false;
        if (state_ == kUnsupported) return true;
    } else if (document_) {
        use.emplace(*document_);
    }
    // A probe of the whole document (page 0) is its first page with every later page chained
    // behind it, whether the first page can be read or not.
    const bool whole = page == 0;
    if (whole) page = 1;
    bool read = false;
    try {
        read = read_page();
    } catch (const RstStatus& s) {
        state_ = s.status();
        // The page reader's text, without its class and method: the cause for this header.
        const std::string text = rst_context() ? rst_context()->last_text() : std::string();
        const size_t dash = text.find(" - ");
        reason_ = dash == std::string::npos ? text : text.substr(dash + 3);
        // A page the reader does not take is told by its header's state and reason.
        read = state_ == kNoObject || state_ == kUnsupported || state_ == kSyntax || state_ == kNoImage ||
               state_ == kTooLarge;
        if (!read) {
            rst_report(state_, (std::string(kInitialize) + " - " + reason_).c_str(), this);
            read = state_ > 0;
        }
    }
    if (read && whole)
        for (RstReadPDFHeader* h = this; h;) h = h->next();
    return read;
}

RstReadPDFHeader* RstReadPDFHeader::next() {
    if (next_) return next_;
    if (!info_ || page >= uint32_t(info_->page_count)) return nullptr;
    RstReadPDFHeader* h = new (std::nothrow) RstReadPDFHeader(input_, page + 1);
    if (!h) {
        rst_report(RST_ERROR_MEMORY, "RstReadPDFHeader::next()", this);
        return nullptr;
    }
    next_ = h;
    h->info_ = info_;
    h->document_ = document_;
    if (!h->initialize()) {
        next_ = nullptr;
        h->dispose();
        return nullptr;
    }
    return h;
}

RstReadPDFHeader* RstReadPDF::private_header(InputStorage* input, uint32_t page) {
    RstContext* context = rst_context();
    if (context && !context->format_switch(kPdfSwitch)) return nullptr;
    if (!input || input->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadPDF::private_header()");
        return nullptr;
    }
    RstReadPDFHeader* h = new (std::nothrow) RstReadPDFHeader(input, page);
    if (!h) {
        rst_report(RST_ERROR_MEMORY, "RstReadPDF::private_header()");
        return nullptr;
    }
    bool ok;
    try {
        ok = h->initialize();
    } catch (...) {
        h->dispose();
        throw;
    }
    if (ok) return h;
    h->dispose();
    return nullptr;
}

RstMRCCanvas* RstReadPDFToMRCCanvas::create(InputStorage* input, uint32_t page) {
    if (!input || page == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadPDFToMRCCanvas::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadPDFToMRCCanvasImpl> reader(RstReadPDFToMRCCanvasImpl::create(input, page));
    if (!reader) return nullptr;
    return reader->make();
}

RstRead* RstReadPDFThumbnailCode::create(InputStorage* input, uint32_t page) {
    const char* text = "RstReadPDFThumbnailCode::create()";
    if (!input || input->is_closed() || page == 0) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstOwnerPtr<RstReadPDFToMRCCanvasImpl> reader(RstReadPDFToMRCCanvasImpl::create(input, page));
    if (!reader) return nullptr;
    return reader->thumbnail_code();
}
