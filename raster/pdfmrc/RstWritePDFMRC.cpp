// The mixed-raster PDF page writer: the canvas's layers coded and handed to the plain manager.
#include "RstWritePDFMRC.h"

#include <cstdio>
#include <memory>
#include <string>
#include <new>
#include <utility>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstPixelNot.h"
#include "RstReinterpret.h"
#include "RstScaleIAR.h"
#include "RstScaleNN.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "BufferedFileInputStorage.h"
#include "BufferedFileOutputStorage.h"
#include "FmtLibPdfDisk.h"
#include "MemoryInputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstMRCCanvasModifierForPFL.h"
#include "RstReadCode.h"
#include "RstWriteIMS.h"
#include "RstWritePDF.h"
#include "RstWritePDFFmtManager.h"
#include "RstWritePDFGetLinearInfoManager.h"

namespace {

constexpr char kCreate[] = "RstWritePDFMRC::create";

struct CanvasHold {
    void operator()(RstMRCCanvas* c) const { delete c; }
};

// The page writer's layer form of a bilevel image or mask: coded MMR from 1 = black, labelled
// gray as the CCITT filter reads it.
RstRead* mmr(RstRead* stage) {
    const RstHeader h(stage);
    if (!(h.color_type && h.color_type->is_gray_reverse())) {
        stage = RstReverseGray::create(stage, RstColorType::gray_reverse());
        if (!stage) return nullptr;
    }
    stage = RstEncodeMMR::create(stage, nullptr);
    if (!stage) return nullptr;
    RstHeader gray(stage);
    gray.color_type = RstColorType::gray();
    gray.encode_type = RST_ENCODE_MMR;
    return RstReinterpret::create(stage, gray);
}

// The writer once initiated, or none: a writer that cannot start is freed with what it holds
// (its canvas, a stream file), also when the start throws.
template <class W>
W* started_or_freed(W* writer) {
    bool ok = false;
    try {
        ok = writer->initiate_once();
    } catch (...) {
        writer->release();
        throw;
    }
    if (ok) return writer;
    writer->release();
    return nullptr;
}

}  // namespace

RstWritePDFHiCOption::RstWritePDFHiCOption(const RstWritePDFHiCOption& other)
    : RstWritePDFOptionCore(other), HiCMultiLayerParam() {
    *this = other;
}

RstWritePDFHiCOption& RstWritePDFHiCOption::operator=(const RstWritePDFHiCOption& other) {
    if (this == &other) return *this;
    RstWritePDFOptionCore::operator=(other);
    jpeg.assign(other.jpeg);
    jpeg.quality = other.jpeg.quality;
    jpeg.sampling = other.jpeg.sampling;
    jpeg.smoothing = other.jpeg.smoothing;
    jpeg.reduction_factor = other.jpeg.reduction_factor;
    return *this;
}

RstWrite* RstWritePDFMRC::create(RstMRCCanvas* canvas, RstWritePDFManager* manager, RstRead* thumbnail,
                                 const RstWritePDFHiCOption* option) {
    if (auto* signing = dynamic_cast<RstWritePDFFmtManager*>(manager)) {
        // The PDF maker's pages carry no thumbnail.
        if (thumbnail) thumbnail->release();
        return RstWritePDFMRCFmt::create(canvas, signing, option);
    }
    std::unique_ptr<RstMRCCanvas, CanvasHold> held(canvas);
    RstCreateGuard guard(thumbnail);
    if (!canvas || !manager || !option) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    RstWritePDFHiCOption o(200, false, 0);
    o = *option;
    const int32_t factor = o.jpeg.reduction_factor;
    if (o.rotation % 90 != 0 || o.resolution == 0 || factor <= 0 || canvas->width < factor ||
        canvas->height < factor) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    RstMRCCanvas::ObjectCounter counter;
    counter.count(*canvas);
    if (counter.masked_images > 0 && dynamic_cast<RstWritePDFGetLinearInfoManager*>(manager)) {
        rst_report(RST_ERROR_UNSUITABLE, kCreate);
        return nullptr;
    }
    RstWritePDFMRC* writer = new (std::nothrow) RstWritePDFMRC(canvas, manager, thumbnail, o);
    if (!writer) {
        rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    held.release();
    guard.disarm();  // the writer holds the thumbnail from here on
    return started_or_freed(writer);
}

RstWritePDFMRC::~RstWritePDFMRC() {
    if (thumbnail_) thumbnail_->release();
    delete canvas_;
}

void RstWritePDFMRC::header(RstHeader& out) {
    out = RstHeader();
    out.width = uint32_t(canvas_->width);
    out.height = uint32_t(canvas_->height);
    out.bits_per_sample = 8;
    const RstColorType* type = canvas_->background().color_type;
    out.color_type = type;
    out.samples_per_pixel = type && type->is_gray() ? 1 : 3;
    out.encode_type = RST_ENCODE_JPEG;
}

bool RstWritePDFMRC::initiate() {
    if (!thumbnail_) return true;
    thumbnail_ = RstWritePDF::make_thumbnail(std::exchange(thumbnail_, nullptr), option_.rotation);
    return thumbnail_ != nullptr;
}

int RstWritePDFMRC::write() {
    if (written_) return 0;
    written_ = true;
    OutputStorage* out = manager_->storage;
    const int start = out->tell();
    RstHeader h;
    header(h);
    // A page read back with its image's lookup is written anew with it, numbered with the page.
    if (pass_through && !canvas_->objects().empty())
        if (auto* first = dynamic_cast<RstMRCCanvas::UnmaskedImage*>(canvas_->objects().front()))
            if (RstRead* image = first->image()) {
                h.colormap = RstHeader(image).colormap;
                image->release();
            }
    manager_->set_page_option(option_);
    manager_->start_page(h, thumbnail_, option_.resolution, option_.rotation);
    if (thumbnail_) manager_->put_thumbnail(std::exchange(thumbnail_, nullptr));
    if (!manager_->put_mrc_contents(h, *canvas_)) return 0;
    for (RstMRCCanvas::MRCObject* object : canvas_->objects()) object->accept(*this);
    manager_->set_page_complete();
    return out->tell() - start;
}

RstRead* RstWritePDFMRC::reduced(RstRead* reader) {
    if (!reader) return nullptr;
    const RstHeader h(reader);
    if (h.encode_type != RST_ENCODE_RAW) return reader;
    const int32_t f = option_.jpeg.reduction_factor;
    if (h.bits_per_sample == 1 && h.samples_per_pixel == 1) {
        RstRead* scaled = RstScaleNN::create(reader, int32_t(h.width) / f, h.height / uint32_t(f));
        return scaled ? mmr(scaled) : nullptr;
    }
    RstRead* stage = RstScaleIAR::create(reader, f, f);
    if (!stage) return nullptr;
    const RstColorType* c = h.color_type;
    if (h.samples_per_pixel == 1 && c && c->is_gray_reverse()) {
        stage = RstReverseGray::create(stage, nullptr);
    } else if (h.samples_per_pixel == 3 && !(c && c->is_ycbcr())) {
        stage = RstTransformColorTo::create(stage, RstColorType::ycbcr());
    }
    if (!stage) return nullptr;
    return RstEncodeJPEG::create(stage, &option_.jpeg);
}

RstRead* RstWritePDFMRC::mask(RstRead* reader) {
    if (!reader) return nullptr;
    if (RstHeader(reader).encode_type != RST_ENCODE_RAW) return reader;
    return mmr(reader);
}

int& RstWritePDFMRC::visit(int& result, RstMRCCanvas::UnmaskedImage& object) {
    RstRead* image = object.image();
    manager_->put_unmasked_layer(pass_through ? image : reduced(image));
    return result = 1;
}

int& RstWritePDFMRC::visit(int& result, RstMRCCanvas::MaskedImage& object) {
    RstRead* m = mask(object.mask());
    RstRead* image = reduced(object.image());
    manager_->put_masked_image(m, image);
    return result = 1;
}

int& RstWritePDFMRC::visit(int& result, RstMRCCanvas::MaskedColor& object) {
    manager_->put_masked_color(mask(object.mask()));
    return result = 1;
}

// --- The signed path ---

RstWritePDFMRCFmt* RstWritePDFMRCFmt::create(RstMRCCanvas* canvas, RstWritePDFFmtManager* manager,
                                             const RstWritePDFHiCOption* option) {
    std::unique_ptr<RstMRCCanvas, CanvasHold> held(canvas);
    if (!canvas || !manager || !option) {
        rst_report(RST_ERROR_ARGUMENT, "RstWritePDFMRCFmt::create()");
        return nullptr;
    }
    if (option->rotation % 90 != 0 || option->resolution == 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstWritePDFMRCFmt::verify_condition()");
        return nullptr;
    }
    RstWritePDFMRCFmt* writer = new (std::nothrow) RstWritePDFMRCFmt(canvas, manager, *option);
    if (!writer) {
        rst_report(RST_ERROR_MEMORY, "RstWritePDFMRCFmt::create()");
        return nullptr;
    }
    held.release();
    return started_or_freed(writer);
}

RstWritePDFMRCFmt::~RstWritePDFMRCFmt() {
    delete canvas_;
    delete ims_in_;
    delete ims_;
    if (!ims_path_.empty()) FmtLibPdfRemoveFile(ims_path_.c_str());
}

bool RstWritePDFMRCFmt::initiate() {
    if (state_ != 0 || !manager_->start_page(option_)) {
        state_ = 3;
        return false;
    }
    state_ = 3;
    // The canvas in the stream's form first: a canvas refused leaves no file.
    RstMRCCanvasModifierForPFL modifier(75);
    if (!modifier.modify(*canvas_, header_)) return false;
    const RstWritePDFSigOption& signing = manager_->document_info().signing;
    MemoryOutputStorage* memory = nullptr;
    if (signing.ims_work_files != 0) {
        const std::string path = signing.work_directory + "/tmprstpdfims" + std::to_string(manager_->task_number);
        FILE* f = FmtLibPdfOpenFile(path.c_str(), "wb");
        if (f) ims_path_ = path;
        ims_ = f ? new (std::nothrow) BufferedFileOutputStorage(f) : nullptr;
        if (f && !ims_) std::fclose(f);
    } else {
        ims_ = memory = new (std::nothrow) MemoryOutputStorage(8192);
    }
    if (!ims_) {
        rst_report(RST_ERROR_MEMORY, "RstWritePDFMRCFmt::create_ims_storage()", this);
        return false;
    }
    RstWriteIMS* ims = RstWriteIMS::create(std::exchange(canvas_, nullptr), ims_, nullptr, option_.resolution, option_.resolution);
    if (!ims) return false;
    while (ims->write() > 0) {
    }
    ims->release();
    if (memory) {
        ims_in_ = new (std::nothrow) MemoryInputStorage(*memory);
    } else {
        static_cast<BufferedFileOutputStorage*>(ims_)->close();
        auto* file = new (std::nothrow) BufferedFileInputStorage();
        if (file && !file->open(ims_path_)) {
            delete file;
            file = nullptr;
        }
        ims_in_ = file;
    }
    if (!ims_in_) return false;
    RstReadCode* reader = RstReadCode::create(ims_in_, header_, false);
    if (!reader) return false;
    link_source(reader);
    state_ = 2;
    return true;
}

int RstWritePDFMRCFmt::write() { return manager_->page_step(state_, source(), true); }
