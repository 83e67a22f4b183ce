// The single-page PDF writer: page checks, coding stages, thumbnail, and the image data copy.
#include "RstWritePDF.h"
#include "RstWritePDFFmtManager.h"

#include <algorithm>
#include <new>
#include <utility>

#include "RstApplyColormap.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJPEG.h"
#include "RstJPEGOption.h"
#include "RstPixelNot.h"
#include "RstReadCode.h"
#include "RstReinterpret.h"
#include "RstRotate90.h"
#include "RstScaleIAR.h"
#include "RstScaleLI.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWriteCode.h"
#include "RstWriteRaw.h"

namespace {

constexpr char kCreate[] = "RstWritePDF::create()";
constexpr int32_t kSampling422 = 0x12201110;
constexpr int kThumbnailSide = 105;

bool is_ccitt(int32_t coding) { return coding == RST_ENCODE_MH || coding == RST_ENCODE_MR || coding == RST_ENCODE_MMR; }

RstRead* ccitt_encoder(RstRead* source, int32_t coding) {
    switch (coding) {
    case RST_ENCODE_MH: return RstEncodeMH::create(source, nullptr);
    case RST_ENCODE_MR: return RstEncodeMR::create(source, nullptr);
    default: return RstEncodeMMR::create(source, nullptr);
    }
}

// The status that refuses the page, or 1.
int page_check(const RstHeader& h, const RstWritePDFOption& o) {
    if (o.resolution == 0) return RST_ERROR_ARGUMENT;
    const double r = o.resolution;
    const bool size_bad = h.width > 32767 || h.height > 32767 || h.width * 100 / o.resolution < 4 ||
                          h.height * 100 / o.resolution < 4 || h.width / r >= 200.0 || h.height / r >= 200.0;
    if (h.component_kind != RST_COMPONENT_UINT || size_bad) return RST_ERROR_UNSUITABLE;
    const int bits = h.bits_per_sample, samples = h.samples_per_pixel;
    if (!((bits == 1 && samples == 1) || (bits == 8 && (samples == 1 || samples == 3 || samples == 4))))
        return RST_ERROR_UNSUITABLE;
    const RstColorType* c = h.color_type;
    const bool colour_ok = (bits == 1 && samples == 1 && !h.colormap) || o.coding != RST_ENCODE_RAW ||
                           (bits == 8 && c &&
                            (c->is_gray() || c->is_gray_reverse() || c->is_rgb() || c->is_cmyk() || c->is_lab() ||
                             c->is_ycbcr()));
    if (!colour_ok) return RST_ERROR_UNSUITABLE;
    bool coding_ok;
    if (h.encode_type == RST_ENCODE_RAW && bits == 1 && samples == 1)
        coding_ok = o.coding >= RST_ENCODE_RAW && o.coding <= RST_ENCODE_MMR;
    else if (h.encode_type == RST_ENCODE_RAW && bits == 8 && (samples == 1 || samples == 3))
        // LZW passes here as a name the image dictionary knows, but there is no encoder for it:
        // initiate refuses it.
        coding_ok = o.coding == RST_ENCODE_RAW || (o.coding == RST_ENCODE_JPEG && !h.colormap) ||
                    o.coding == RST_ENCODE_GIF_LZW;
    else
        coding_ok = o.coding == h.encode_type;
    if (!coding_ok) return RST_ERROR_ARGUMENT;
    if (o.rotation % 90 != 0) return RST_ERROR_ARGUMENT;
    return 1;
}

RstRead* relabel(RstRead* stage, const RstHeader& h, int32_t encode_type) {
    RstHeader gray = h;
    gray.color_type = RstColorType::gray();
    gray.encode_type = encode_type;
    return RstReinterpret::create(stage, gray);
}

}  // namespace

RstWrite* RstWritePDF::create(RstRead* source, RstWritePDFManager* manager, const RstWritePDFOption* option) {
    if (auto* signing = dynamic_cast<RstWritePDFFmtManager*>(manager)) return RstWritePDFFmt::create(source, signing, option);
    RstCreateGuard guard(source);
    if (!source || !manager) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    RstHeader h(source);
    RstWritePDFOption o(h.encode_type, 200, false, 75, 0, 0);
    if (option) o = *option;
    RstRead* chain = source;
    if (h.encode_type == RST_ENCODE_RUN_LIST) {
        if (!option) {
            rst_report(RST_ERROR_ARGUMENT, kCreate);
            return nullptr;
        }
        if (!is_ccitt(o.coding)) {
            rst_report(RST_ERROR_UNSUITABLE, kCreate);
            return nullptr;
        }
        chain = ccitt_encoder(chain, o.coding);
        if (!chain) return nullptr;
        h = RstHeader(chain);
    }
    const int status = page_check(h, o);
    if (status <= 0) {
        rst_report(status, kCreate);
        return nullptr;
    }
    const bool coded_input = dynamic_cast<RstReadCode*>(chain) != nullptr;
    const bool uncoded = h.encode_type == RST_ENCODE_RAW;
    if (h.samples_per_pixel == 1 && uncoded && h.color_type && h.color_type->is_gray_reverse() && !is_ccitt(o.coding)) {
        // Plain and JPEG pages carry 0 = black.
        chain = RstReverseGray::create(chain, nullptr);
        if (!chain) return nullptr;
    }
    if (uncoded && !coded_input && o.coding == RST_ENCODE_JPEG && h.samples_per_pixel == 3 && !h.colormap &&
        h.color_type == RstColorType::rgb()) {
        // The image and the thumbnail both code YCbCr: converted once ahead of the divider, each
        // branch's own conversion finds its input already there and leaves it.
        chain = RstTransformColorTo::create(chain, RstColorType::ycbcr());
        if (!chain) return nullptr;
    }
    int policy = uncoded && !coded_input ? o.buffering : RstDivide::kNoBuffer;
    if (policy < RstDivide::kNoBuffer || policy > RstDivide::kPageBuffer) policy = RstDivide::kNoBuffer;
    RstDivide* divider = dynamic_cast<RstDivide*>(RstDivide::create(chain, policy, 8));
    if (!divider) return nullptr;
    RstDivideReader* branch = divider->new_reader();
    if (!branch) return nullptr;
    divider->release();  // the branches keep it
    RstWritePDF* writer = new (std::nothrow) RstWritePDF(branch, divider, coded_input, o, manager);
    if (!writer) branch->release();
    return rst_create_end(static_cast<RstWrite*>(writer), guard);
}

RstWritePDF::~RstWritePDF() {
    if (data_writer_) data_writer_->release();
}

RstRead* RstWritePDF::coding_stage(const RstHeader& h) {
    RstRead* stage = divider_->new_reader();
    if (!stage) return nullptr;
    const int32_t coding = option_.coding;
    if (h.encode_type != RST_ENCODE_RAW) {
        if (h.bits_per_sample == 1 && h.samples_per_pixel == 1 && h.color_type && h.color_type->is_gray_reverse())
            return relabel(stage, h, h.encode_type);
        return stage;
    }
    const bool bilevel = h.bits_per_sample == 1 && h.samples_per_pixel == 1;
    if (coding == RST_ENCODE_RAW) {
        return h.samples_per_pixel == 3 ? RstTransformColorTo::create(stage, RstColorType::rgb()) : stage;
    }
    if (is_ccitt(coding) && bilevel) {
        // The CCITT coders take 1 = black.
        if (!(h.color_type && h.color_type->is_gray_reverse())) {
            stage = RstReverseGray::create(stage, RstColorType::gray_reverse());
            if (!stage) return nullptr;
        }
        stage = ccitt_encoder(stage, coding);
        if (!stage) return nullptr;
        return relabel(stage, h, coding);
    }
    if (coding == RST_ENCODE_JPEG && !bilevel) {
        if (h.samples_per_pixel == 3) {
            stage = RstTransformColorTo::create(stage, RstColorType::ycbcr());
            if (!stage) return nullptr;
        }
        const RstEncodeJPEGOption jpeg(option_.quality, kSampling422);
        return RstEncodeJPEG::create(stage, &jpeg);
    }
    stage->release();
    rst_report(RST_ERROR_ARGUMENT, kCreate, this);
    return nullptr;
}

bool RstWritePDF::initiate() {
    if (inputs().empty() || !divider_) {
        rst_report(RST_ERROR_MEMORY, kCreate, this);
        return false;
    }
    const RstHeader input(source());
    const bool uncoded = input.encode_type == RST_ENCODE_RAW;
    RstRead* thumbnail = nullptr;
    if (option_.make_thumbnail && uncoded && !coded_input_) {
        RstRead* branch = divider_->new_reader();
        // The thumbnail is an extra: a page whose thumbnail cannot be made goes without one.
        if (branch) {
            try {
                thumbnail = make_thumbnail(branch, option_.rotation);
            } catch (const RstStatus&) {
                thumbnail = nullptr;
            }
        }
    }
    RstRead* stage = nullptr;
    try {
        stage = coding_stage(input);
    } catch (...) {
        if (thumbnail) thumbnail->release();
        throw;
    }
    if (!stage) {
        if (thumbnail) thumbnail->release();
        rst_report(RST_ERROR_MEMORY, kCreate, this);
        return false;
    }
    const RstHeader h(stage);
    manager_->set_page_option(option_);
    try {
        manager_->start_page(h, thumbnail, option_.resolution, option_.rotation);
        if (thumbnail) manager_->put_thumbnail(std::exchange(thumbnail, nullptr));
        manager_->put_contents(h);
        image_open_ = manager_->begin_image(h);
    } catch (...) {
        if (thumbnail) thumbnail->release();
        stage->release();
        throw;
    }
    if (!image_open_) {
        // A page whose image could not be begun is left out of the file, as a failed one is.
        stage->release();
        manager_->abandon_page(RST_ERROR_IO);
        return false;
    }
    OutputStorage* out = manager_->storage;
    if (h.encode_type == RST_ENCODE_RAW && !coded_input_)
        data_writer_ = RstWriteRaw::create(stage, out, h.line_size(), false, false);
    else if (h.encode_type == option_.coding)
        data_writer_ = RstWriteCode::create(stage, out, false);
    else {
        stage->release();
        rst_report(RST_ERROR_ARGUMENT, kCreate, this);
        return false;
    }
    return data_writer_ != nullptr;
}

int RstWritePDF::write() {
    if (!data_writer_) return 0;
    int n;
    try {
        n = data_writer_->write();
    } catch (const RstStatus& s) {
        failure_ = s.status();
        throw;
    }
    if (n == 0) data_complete_ = data_writer_->write_status() > 0 && failure_ > 0;
    return n;
}

void RstWritePDF::end() {
    if (data_writer_) {
        const int status = data_writer_->write_status();
        std::exchange(data_writer_, nullptr)->release();
        if (status <= 0 && failure_ > 0) failure_ = status;
    }
    if (image_open_ && !data_complete_) manager_->abandon_page(failure_ <= 0 ? failure_ : RST_ERROR_IO);
    if (!page_ended_) {
        page_ended_ = true;
        manager_->end_page();
    }
}

void RstWritePDF::detach(RstRoot* other) {
    if (other == this) {
        try {
            end();
        } catch (...) {
            RstWrite::detach(other);
            throw;
        }
    }
    RstWrite::detach(other);
}

RstRead* RstWritePDF::make_thumbnail(RstRead* source, unsigned rotation) {
    static const char kText[] = "RstWritePDF::make_thumbnail";
    RstCreateGuard guard(source);
    if (!source || rotation % 90 != 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstRead* chain = source;
    RstHeader h(chain);
    if (h.colormap) {
        chain = RstApplyColormap::create(chain);
        if (!chain) return nullptr;
        h = RstHeader(chain);
    }
    uint32_t width, height;
    if (h.width <= h.height) {
        width = h.width * kThumbnailSide / h.height;
        height = kThumbnailSide;
    } else {
        width = kThumbnailSide;
        height = h.height * kThumbnailSide / h.width;
    }
    // A sliver of a page still gets a pixel across.
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    if (h.samples_per_pixel == 1) {
        if (h.color_type && h.color_type->is_gray_reverse()) {
            chain = RstReverseGray::create(chain, nullptr);
            if (!chain) return nullptr;
        }
        if (h.bits_per_sample == 1) {
            chain = RstConvertBits1To8::create(chain, 0, 255);
            if (!chain) return nullptr;
        }
    } else {
        chain = RstTransformColorTo::create(chain, RstColorType::ycbcr());
        if (!chain) return nullptr;
    }
    const uint32_t k = h.height / kThumbnailSide;
    if (k > 0) {
        chain = RstScaleIAR::create(chain, static_cast<int32_t>(std::min(k, h.width)), static_cast<int32_t>(k));
        if (!chain) return nullptr;
    }
    chain = RstScaleLI::create(chain, static_cast<int32_t>(width), height);
    if (!chain) return nullptr;
    chain = RstRotate90::create(chain, static_cast<int32_t>(rotation % 360), true);
    if (!chain) return nullptr;
    return rst_create_end(static_cast<RstRead*>(RstEncodeJPEG::create(chain, nullptr)), guard);
}
