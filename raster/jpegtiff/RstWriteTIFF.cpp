// The TIFF writer option and the three page writer stages.
#include "RstWriteTIFF.h"

#include <climits>
#include <cmath>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstEncodeCCITT.h"
#include "RstEncodeJBIGOption.h"
#include "RstJPEGOption.h"
#include "RstPackBits.h"
#include "RstPixelNot.h"
#include "RstReadCode.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"
#include "RstWriteCode.h"
#include "RstWriteJBIG.h"
#include "RstWriteJPEG.h"
#include "RstWriteRaw.h"

namespace {

using T = RstTIFFTypes;

constexpr int32_t kSampling444 = 0x11101110;
constexpr int32_t kSampling420 = 0x12201220;

bool is_jpeg_compression(uint32_t c) { return c == T::kCompressionOldJPEG || c == T::kCompressionJPEG; }

const RstEncodeJPEGOption* jpeg_option(const RstCountedPtr<RstCodingOption>& o) {
    return dynamic_cast<const RstEncodeJPEGOption*>(o.get());
}

// The TIFF subsampling of a JPEG sampling word (horizontal first); [1, 1] for words TIFF has
// no name for.
std::vector<uint16_t> subsampling_of(int32_t sampling) {
    switch (static_cast<uint32_t>(sampling)) {
    case 0x12201110: return {2, 1};
    case 0x12201220: return {2, 2};
    case 0x14401110: return {4, 1};
    default: return {1, 1};
    }
}

// Whole dots per inch for the coders.
uint32_t coder_dpi(const RstRational& r, uint32_t unit) {
    if (r.denominator == 0) return 200;
    double q = static_cast<double>(r.numerator) / r.denominator;
    if (unit == T::kUnitCentimetre) q *= 2.54;
    else if (unit != T::kUnitInch) return 200;
    return static_cast<uint32_t>(std::floor(q + 0.5));
}

}  // namespace

RstRational RstRational::from_real(double v) {
    const double i = std::trunc(v);
    if (i == v && std::fabs(v) <= 4294967295.0) return {static_cast<uint32_t>(v), 1};
    const double a = std::fabs(i);
    const int f = a <= 1 ? 1 : 1 + static_cast<int>(std::ceil(std::log2(a)));
    if (f >= 32) return {static_cast<uint32_t>(v), 1};
    const double d = std::ldexp(1.0, 32 - f);
    RstRational r{static_cast<uint32_t>(std::trunc(v * d)), static_cast<uint32_t>(d)};
    if (r.numerator == 0) return {0, 1};
    r.reduce();
    return r;
}

// --- Option ---

RstWriteTIFFOption::RstWriteTIFFOption(double x_resolution, double y_resolution, int32_t encode_type,
                                       uint32_t rows_per_strip, const RstCodingOption* coding) {
    if (coding) {
        RstCodingOption* copy = coding->clone();
        if (!copy) rst_report(RST_ERROR_MEMORY, "RstWriteTIFFOption::RstWriteTIFFOption()", this);
        coding_option = RstCountedPtr<RstCodingOption>(copy);
    }
    const bool kind_ok = encode_type == RST_ENCODE_RAW || encode_type == RST_ENCODE_MH || encode_type == RST_ENCODE_MR ||
                         encode_type == RST_ENCODE_MMR || encode_type == RST_ENCODE_JPEG ||
                         encode_type == RST_ENCODE_JBIG_T85 || encode_type == RST_ENCODE_JBIG_T43 ||
                         encode_type == RST_ENCODE_PACKBITS;
    if (x_resolution == 0 || y_resolution == 0 || (coding && coding->encode_type() != encode_type) || !kind_ok) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFFOption::RstWriteTIFFOption()", this);
        return;
    }
    x_resolution_rational = RstRational::from_real(x_resolution);
    y_resolution_rational = RstRational::from_real(y_resolution);
    set_rows_per_strip(rows_per_strip);
    set_coding_kind(encode_type);
    set_coding_option(coding_option.get());
}

void RstWriteTIFFOption::set_coding_option(const RstCodingOption* coding) {
    const auto* jpeg = dynamic_cast<const RstEncodeJPEGOption*>(coding);
    if (compression() == kCompressionOldJPEG || jpeg) ycbcr_subsampling = {1, 1};
    if (jpeg) ycbcr_subsampling = subsampling_of(jpeg->sampling);
}

RstWriteTIFFOption RstWriteTIFFOption::from_source(const RstWriteTIFFOption* option, const RstHeader& raster, bool check) {
    RstWriteTIFFOption page(200, 200, RST_ENCODE_RAW, 0, nullptr);
    if (option) page = *option;
    page.rst_header(raster, check);
    // The stream's sampling and the tags agree: without a JPEG option the coder samples
    // YCbCr 4:2:0, so the page says so.
    if (is_jpeg_compression(page.compression()) && page.photometric_interpretation == kPhotometricYCbCr &&
        !jpeg_option(page.coding_option))
        page.ycbcr_subsampling = {2, 2};
    int status = 1;
    std::string message;
    if (!RstWriteTIFF::valid_option(page, status, &message)) rst_report(status, message.c_str(), &page);
    return page;
}

RstWriteTIFFOption RstWriteTIFFOption::for_code(const RstWriteTIFFOption* option, const RstHeader& raster) {
    RstWriteTIFFOption page = from_source(option, raster, false);
    const int e = raster.encode_type;
    const bool keep = (e == RST_ENCODE_MH && page.compression() == kCompressionCCITTRLE) ||
                      (e == RST_ENCODE_JPEG && page.compression() == kCompressionOldJPEG);
    if (!keep) {
        if (e == RST_ENCODE_GIF_LZW || e == RST_ENCODE_TIFF_LZW)
            page.set_compression(kCompressionLZW);
        else
            page.set_coding_kind(e);
    }
    return page;
}

RstWriteTIFFOption RstWriteTIFFOption::for_encoding(const RstWriteTIFFOption* option, const RstHeader& raster) {
    RstWriteTIFFOption copy(200, 200, RST_ENCODE_RAW, 0, nullptr);
    if (option) copy = *option;
    copy.strip_byte_counts.clear();
    copy.tile_byte_counts.clear();
    copy.jpeg_interchange_format_length = 0;
    return from_source(&copy, raster, true);
}

bool RstWriteTIFF::valid_option(RstWriteTIFFOption& o, int& status, std::string* message) {
    const char* reason = nullptr;
    status = 1;
    const uint32_t c = o.compression();
    if (!o.validate_attributes()) {
        status = RST_ERROR_ARGUMENT;
        reason = "invalid parameters.";
    } else if (o.tile_width != 0) {
        status = RST_ERROR_COMBINATION;
        reason = "tiling is not supported.";
    } else if ((c == T::kCompressionCCITTT4 && (o.t4_options & 2)) || (c == T::kCompressionCCITTT6 && (o.t6_options & 2))) {
        status = RST_ERROR_COMBINATION;
        reason = "not supported UncompressedMode in G3 or G4 compression.";
    } else if (c == T::kCompressionOldJPEG && o.strips_per_image() > 1) {
        status = RST_ERROR_COMBINATION;
        reason = "not supported multiple strips in JPEG compression(Compression=6).";
    } else if (o.ycbcr_subsampling.size() == 1 || o.ycbcr_subsampling.size() > 2) {
        status = RST_ERROR_ARGUMENT;
        reason = "sub-sampling's size is illegal.";
    } else if (!is_jpeg_compression(c) && o.ycbcr_subsampling.size() == 2 &&
               !(o.ycbcr_subsampling[0] == 1 && o.ycbcr_subsampling[1] == 1)) {
        status = RST_ERROR_COMBINATION;
        reason = "not supported sub-sampling for non-jpeg.";
    }
    if (!reason) return true;
    if (message) *message = std::string("RstWriteTIFF::valid_option() - ") + reason;
    return false;
}

// --- Choice of stage ---

namespace {

RstWriteTIFF::MRCPageWriter& mrc_page_writer() {
    static RstWriteTIFF::MRCPageWriter writer = nullptr;
    return writer;
}

}  // namespace

bool RstWriteTIFF::set_mrc_page_writer(MRCPageWriter writer) {
    mrc_page_writer() = writer;
    return true;
}

RstWrite* RstWriteTIFF::create(RstRead* source, RstWriteTIFFMultiPageManager* manager, const RstWriteTIFFOption* option) {
    RstCreateGuard guard(source);
    if (!source || !manager || !manager->storage || manager->storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFF::create()");
        return nullptr;
    }
    if (option && (option->new_subfile_type & 16) && option->image_layer.size() >= 2 && option->image_layer[0] == 2) {
        if (!mrc_page_writer()) {
            rst_report(RST_ERROR_COMBINATION, "RstWriteTIFF::create() - TIFF-MRC pages are not written here.");
            return nullptr;
        }
        guard.disarm();
        return mrc_page_writer()(source, manager, option);
    }
    const int e = RstHeader(source).encode_type;
    guard.disarm();
    if (e == RST_ENCODE_RAW) {
        if (dynamic_cast<RstReadCode*>(source)) return RstWriteTIFFCode::create(source, manager, option);
        if (!option || option->compression() == T::kCompressionNone) return RstWriteTIFFRaw::create(source, manager, option);
        return RstEncodeAndWriteTIFF::create(source, manager, option);
    }
    if (e == RST_ENCODE_RUN_LIST) {
        const uint32_t c = option ? option->compression() : 0;
        if (c == T::kCompressionCCITTRLE || c == T::kCompressionCCITTT4 || c == T::kCompressionCCITTT6)
            return RstEncodeAndWriteTIFF::create(source, manager, option);
        RstCreateGuard refuse(source);
        rst_report(RST_ERROR_UNSUITABLE, "RstWriteTIFF::create() - link's encode type is invalid.");
        return nullptr;
    }
    return RstWriteTIFFCode::create(source, manager, option);
}

template <class Stage>
RstWrite* RstWriteTIFFBridge::make(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                   const RstWriteTIFFOption& option, const RstHeader& raster) {
    return make_with(source, manager, option, raster, [&](RstNestedProcess* nested, bool raw) {
        return new (std::nothrow) Stage(nested, manager, option, raster, raw);
    });
}


RstWrite* RstWriteTIFFCode::create(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                   const RstWriteTIFFOption* option) {
    if (!source || !manager || !option) {
        RstCreateGuard guard(source);
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFFCode::create()");
        return nullptr;
    }
    RstHeader h(source);
    RstWriteTIFFOption page;
    {
        RstCreateGuard guard(source);
        page = RstWriteTIFFOption::for_code(option, h);
        guard.disarm();
    }
    return make<RstWriteTIFFCode>(source, manager, page, h);
}

RstWrite* RstWriteTIFFRaw::create(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                  const RstWriteTIFFOption* option) {
    RstCreateGuard guard(source);
    if (!source || !manager || (option && option->compression() != T::kCompressionNone)) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteTIFFRaw::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, "RstWriteTIFFRaw::create()");
        return nullptr;
    }
    RstWriteTIFFOption page = RstWriteTIFFOption::for_encoding(option, h);
    guard.disarm();
    return make<RstWriteTIFFRaw>(source, manager, page, h);
}

RstWrite* RstEncodeAndWriteTIFF::create(RstRead* source, RstWriteTIFFMultiPageManager* manager,
                                        const RstWriteTIFFOption* option) {
    RstCreateGuard guard(source);
    if (!source || !manager || !option || option->compression() == T::kCompressionNone) {
        rst_report(RST_ERROR_ARGUMENT, "RstEncodeAndWriteTIFF::create()");
        return nullptr;
    }
    const RstHeader h(source);
    const uint32_t c = option->compression();
    RstWriteTIFFOption check = *option;
    if ((h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST) || !check.can_write(h)) {
        rst_report(RST_ERROR_UNSUITABLE, "RstEncodeAndWriteTIFF::create()");
        return nullptr;
    }
    guard.disarm();
    // The CCITT coders see 1 as black; JPEG and T.43 want the gray they are given as gray.
    RstRead* adapted = source;
    const RstColorType* t = h.color_type;
    const bool gray = t && t->is_gray() && !t->is_lstar();
    if (gray && (c == T::kCompressionCCITTRLE || c == T::kCompressionCCITTT4 || c == T::kCompressionCCITTT6))
        adapted = RstReverseGray::create(adapted, nullptr);
    else if (t && t->is_gray_reverse() && (c == T::kCompressionJBIGT43 || c == T::kCompressionOldJPEG))
        adapted = RstReverseGray::create(adapted, nullptr);
    if (!adapted) return nullptr;
    if (gray && c == T::kCompressionJBIGT43) adapted = RstTransformColorTo::create(adapted, RstColorType::lstar());
    if (!adapted) return nullptr;
    const RstHeader ah(adapted);
    RstWriteTIFFOption page;
    {
        RstCreateGuard g(adapted);
        page = RstWriteTIFFOption::for_encoding(option, ah);
        g.disarm();
    }
    return make<RstEncodeAndWriteTIFF>(adapted, manager, page, ah);
}

// --- The strip loop ---

RstWriteTIFFBridge::RstWriteTIFFBridge(RstNestedProcess* nested, RstWriteTIFFMultiPageManager* manager,
                                       const RstWriteTIFFOption& option, const RstHeader& raster, bool raw_sections)
    : RstWrite(nested),
      page_(option, raster, manager->byte_order),
      coding_(option.coding_option),
      manager_(manager),
      storage_(manager->storage),
      nested_(nested),
      raw_sections_(raw_sections) {
    strips_ = page_.strip_layouts();
}

RstWriteTIFFBridge::~RstWriteTIFFBridge() {
    drop_strip();
    manager_->page_complete();
}

void RstWriteTIFFBridge::header(RstHeader& out) { RstWrite::header(out); }

void RstWriteTIFFBridge::detach(RstRoot* other) {
    if (other == this) drop_strip();
    RstWrite::detach(other);
}

bool RstWriteTIFFBridge::initiate() {
    if (!strips_) return false;
    const bool mrc_primary = (page_.new_subfile_type & 16) && page_.image_layer.size() >= 2 && page_.image_layer[0] == 2;
    if (!mrc_primary) {
        if (manager_->page_count == 1)
            page_.new_subfile_type &= ~2u;
        else
            page_.new_subfile_type &= 2u;
    }
    return write_header() > 0;
}

int RstWriteTIFFBridge::write_header() {
    const int start = storage_->tell();
    if (manager_->pages_completed == 0 && manager_->writes_file_header) {
        if (RstWriteTIFFImageFileHeader(manager_->byte_order).write(storage_) != 8) {
            rst_report(RST_ERROR_IO, "RstWriteTIFF::write_header() - can't write IFH", this);
            return 0;
        }
    }
    manager_->page_start();
    if (page_.write_ifd(storage_) <= 0) return 0;
    manager_->page_written(page_.next_ifd_offset(), page_.next_ifd_offset_position());
    return storage_->tell() - start;
}

void RstWriteTIFFBridge::drop_strip() {
    if (!strip_) return;
    RstWrite* s = strip_;
    strip_ = nullptr;
    s->release();
}

bool RstWriteTIFFBridge::next_strip() {
    drop_strip();
    if (first_strip_) {
        first_strip_ = false;
    } else if (!page_.end_strip(storage_)) {
        rst_report(RST_ERROR_IO, "RstWriteTIFF::write() - can't complete the strip.", this);
        return false;
    } else if (!strip_ended()) {
        return false;
    }
    if (next_strip_ >= strips_->size()) {
        finish_page();
        return false;
    }
    if (!strip_starting()) return false;
    if (!page_.begin_strip(storage_)) {
        rst_report(RST_ERROR_IO, "RstWriteTIFF::write() - can't start the strip.", this);
        return false;
    }
    const RstStripLayout& layout = (*strips_)[next_strip_++];
    int size;
    if (raw_sections_)
        size = layout.rows > INT_MAX ? INT_MAX : static_cast<int>(layout.rows);
    else
        size = layout.byte_count == 0 || layout.byte_count > INT_MAX ? INT_MAX : static_cast<int>(layout.byte_count);
    nested_->start_section(size);
    strip_ = create_encoder(nested_, storage_);
    return strip_ != nullptr;
}

void RstWriteTIFFBridge::finish_page() {
    if (page_done_) return;
    page_done_ = true;
    if (!page_.length_was_unknown()) return;
    // The height is known now if the source learnt it while delivering.
    const RstHeader h(nested_->first_input());
    if (h.height != 0 && !page_.patch_image_length(storage_, h.height))
        rst_report(RST_ERROR_IO, "RstWriteTIFF::write() - can't write the image length.", this);
}

int RstWriteTIFFBridge::write() {
    if (!strip_ && (page_done_ || !next_strip())) return 0;
    const int r = strip_->write();
    if (r != 0) return r;
    if (!next_strip()) return 0;
    return strip_->write();
}

// --- Strip stages ---

RstWrite* RstWriteTIFFCode::create_encoder(RstRead* stripe, OutputStorage* storage) {
    return RstWriteCode::create(stripe, storage, false);
}

RstWrite* RstWriteTIFFRaw::create_encoder(RstRead* stripe, OutputStorage* storage) {
    const RstHeader h(stripe);
    return RstWriteRaw::create(stripe, storage, h.line_size(), false, bit_reverse());
}

RstWrite* RstEncodeAndWriteTIFF::create_encoder(RstRead* stripe, OutputStorage* storage) {
    const uint32_t x = coder_dpi(page_.x_resolution_rational, page_.resolution_unit);
    const uint32_t y = coder_dpi(page_.y_resolution_rational, page_.resolution_unit);
    const bool flip = bit_reverse();
    switch (page_.compression()) {
    case T::kCompressionCCITTRLE: {
        ccitt_ = std::make_unique<RstMHOption>(false, false, false, false, true);
        RstRead* coder = RstEncodeMH::create(stripe, static_cast<RstMHOption*>(ccitt_.get()));
        return coder ? RstWriteCode::create(coder, storage, flip) : nullptr;
    }
    case T::kCompressionCCITTT4: {
        const bool fill = (page_.t4_options & 4) != 0;
        RstRead* coder;
        if (page_.t4_options & T::kT4TwoDimensional) {
            ccitt_ = std::make_unique<RstMROption>(true, false, false, fill, y <= 100 ? 2 : 4);
            coder = RstEncodeMR::create(stripe, static_cast<RstMROption*>(ccitt_.get()));
        } else {
            ccitt_ = std::make_unique<RstMHOption>(true, false, true, false, fill);
            coder = RstEncodeMH::create(stripe, static_cast<RstMHOption*>(ccitt_.get()));
        }
        return coder ? RstWriteCode::create(coder, storage, flip) : nullptr;
    }
    case T::kCompressionCCITTT6: {
        ccitt_ = std::make_unique<RstMMROption>(true, false, false);
        RstRead* coder = RstEncodeMMR::create(stripe, static_cast<RstMMROption*>(ccitt_.get()));
        return coder ? RstWriteCode::create(coder, storage, flip) : nullptr;
    }
    case T::kCompressionLZW:
        rst_report(RST_ERROR_COMBINATION, "RstEncodeAndWriteTIFF::create_encoder()", this);
        return nullptr;
    case T::kCompressionOldJPEG:
    case T::kCompressionJPEG: {
        RstWriteJPEGOption o(static_cast<int32_t>(x), static_cast<int32_t>(y), 75, kSampling420);
        if (const RstEncodeJPEGOption* j = jpeg_option(coding_)) {
            o.quality = j->quality;
            o.sampling = j->sampling;
        }
        // TIFF subsamples YCbCr data alone and has no tag for the sampling of any other page:
        // readers take those strips as whole planes (libtiff refuses subsampled ones), so they
        // are coded at full resolution whatever sampling is asked.
        if (page_.photometric_interpretation != T::kPhotometricYCbCr) o.sampling = kSampling444;
        // RGB samples are alike: all three go on the luminance tables, as libtiff codes them
        // (the chrominance tables quantised green and blue coarsely).
        o.one_table_set = page_.photometric_interpretation == T::kPhotometricRGB;
        return RstWriteJPEG::create(stripe, storage, &o, flip);
    }
    case T::kCompressionJBIGT85: {
        const auto* given = dynamic_cast<const RstEncodeJBIGT85Option*>(coding_.get());
        const RstEncodeJBIGT85Option fallback(128, 0, 0);
        return RstWriteJBIGT85::create(stripe, storage, given ? given : &fallback, flip);
    }
    case T::kCompressionJBIGT43: {
        const auto* given = dynamic_cast<const RstEncodeJBIGT43Option*>(coding_.get());
        const RstEncodeJBIGT43Option fallback(128, 0, 200, 0);
        return RstWriteJBIGT43::create(stripe, storage, given ? given : &fallback, flip);
    }
    case T::kCompressionPackBits: {
        RstRead* packer = RstPackBits::create(stripe);
        return packer ? RstWriteCode::create(packer, storage, flip) : nullptr;
    }
    default:
        return nullptr;
    }
}
