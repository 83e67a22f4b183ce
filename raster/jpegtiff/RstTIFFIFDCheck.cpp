// The consistency checks and repairs of a TIFF page after its directory has been interpreted.
// Strict levels (1 and every negative level but -1) raise what tolerant levels (2 and above)
// repair and report as warnings; level 0 only fills the defaults a page cannot do without.
#include <new>

#include "RstContext.h"
#include "RstReadTIFFJPEGStrip.h"
#include "RstStatus.h"
#include "RstTIFFIFDReader.h"
#include "jpeg_decoder.h"

namespace {

constexpr uint32_t kRowsUnknown = 0xFFFFFFFF;

bool is_strict(int8_t level) { return level <= kTIFFValidateStrict; }

// Whole dots per inch from a JPEG density (units 1 per inch, 2 per centimetre).
uint32_t density_dpi(int32_t density, int units) {
    if (density <= 0) return 0;
    if (units == 1) return static_cast<uint32_t>(density);
    if (units == 2) return static_cast<uint32_t>(density * 2.54 + 0.5);
    return 0;
}

const RstColorType* jpeg_colour_type(int mode) {
    switch (mode) {
    case kJpegModeGray: return RstColorType::gray();
    case kJpegModeRGB: return RstColorType::rgb();
    case kJpegModeYCbCr: return RstColorType::ycbcr();
    case kJpegModeLstar: return RstColorType::lstar();
    default: return nullptr;
    }
}

bool is_gray_kind(const RstColorType* t) { return t && (t->is_gray() || t->is_gray_reverse()); }

}  // namespace

void RstTIFF6IFDReader::set_status(int status, const char* text) {
    header_.status = status;
    rst_report(status, text, &header_);
}

bool RstTIFF6IFDReader::validate_consistency(int8_t level, RstTIFFDataInput& in) {
    if (level == kTIFFValidateNone) return true;
    RstTIFF6Header& h = header_;
    switch (directory_.state) {
    case RstReadTIFFImageFileDirectory::kUnreadable: h.status = RST_ERROR_IO; return false;
    case RstReadTIFFImageFileDirectory::kNoMemory: h.status = RST_ERROR_MEMORY; return false;
    case RstReadTIFFImageFileDirectory::kBadCount: h.status = RST_ERROR_INCONSISTENT; return false;
    case RstReadTIFFImageFileDirectory::kOutside: h.status = -RST_ERROR_INCONSISTENT; break;
    default: break;
    }
    const uint32_t rows = h.stored_rows_per_strip();
    if ((rows == kRowsUnknown || (rows == 0 && h.image_length == 0)) && h.strip_offsets.size() == 1)
        h.set_rows_per_strip(h.image_length);
    if (h.bits_per_sample.empty()) {
        try {
            h.bits_per_sample.assign(1, 1);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, "RstTIFFIFDToTIFF6Header::validate_consistency()", &h);
            return false;
        }
    }
    if (level == kTIFFValidateDefaults) return true;
    if (level > kTIFFValidateTolerant && !create_nested_info(level, in)) return false;
    return check_and_modify(level, in);
}

bool RstTIFF6IFDReader::create_nested_info(int8_t level, RstTIFFDataInput& in) {
    RstTIFF6Header& h = header_;
    if (h.compression() != RstTIFF6Types::kCompressionOldJPEG) return true;
    const int sign = is_strict(level) ? -1 : 1;
    if (h.jpeg_interchange_format == 0 ||
        (!h.strip_offsets.empty() && h.jpeg_interchange_format > h.strip_offsets[0])) {
        const bool have_strips = !h.strip_offsets.empty();
        const uint32_t repaired = have_strips ? h.strip_offsets[0] : h.jpeg_interchange_format;
        set_status(sign * -RST_ERROR_INCONSISTENT,
                   "RstTIFF6IFDReader::create_nested_info()- jpeg_interchange_format doesn't exist or conflicts with "
                   "strip_offsets.");
        h.jpeg_interchange_format = repaired;
    }
    JpegDecoderInfo info{};
    if (RstReadTIFFJPEGStrip::frame_info(&in, h.jpeg_interchange_format, info) < 1) return true;
    NestedInfo* n = new (std::nothrow) NestedInfo;
    if (!n) {
        set_status(RST_ERROR_MEMORY, "RstTIFF6IFDReader::create_nested_info()");
        return false;
    }
    n->width = info.frame_width;
    n->height = info.frame_height;
    n->bits_per_sample = 8;
    n->samples_per_pixel = info.frame_components;
    n->encode_type = RST_ENCODE_JPEG;
    n->color_type = jpeg_colour_type(info.source_mode);
    n->x_resolution = density_dpi(info.x_density, info.density_units);
    n->y_resolution = density_dpi(info.y_density, info.density_units);
    nested_.reset(n);
    return true;
}

bool RstTIFF6IFDReader::check_and_modify(int8_t level, RstTIFFDataInput&) {
    static const char kPrefix[] = "RstTIFF6IFDReader::check_and_modify()";
    RstTIFF6Header& h = header_;
    const NestedInfo* n = nested_.get();
    const int sign = is_strict(level) ? -1 : 1;
    const uint32_t compression = h.compression();
    const bool ccitt = compression >= RstTIFF6Types::kCompressionCCITTRLE &&
                       compression <= RstTIFF6Types::kCompressionCCITTT6;

    // 1. Strips. A tiled page has tiles in their place, which this reader does not read: it is
    // refused as tiled, not as a page without data.
    if (h.strip_offsets.empty() && h.is_tiled()) {
        set_status(RST_ERROR_COMBINATION, "RstTIFF6IFDReader::check_and_modify() - the page is tiled: tiling is not supported.");
        return false;
    }
    if (h.strip_offsets.empty()) {
        set_status(RST_ERROR_INCONSISTENT, "RstTIFF6IFDReader::check_and_modify() - strip_offsets doesn't exist.");
        return false;
    }
    // 2. Photometric interpretation.
    if (n && n->color_type) {
        const uint32_t p = RstTIFF6Header::photometric_for(*n);
        if (p != h.photometric_interpretation) {
            set_status(sign * kTIFFRepairPhotometric, "RstTIFF6IFDReader::check_and_modify() - photometric_interpretation conflicts "
                                   "with the nested image's one.");
            h.photometric_interpretation = p;
        }
    } else if (h.photometric_interpretation != RstTIFF6Types::kPhotometricWhiteIsZero && ccitt) {
        set_status(sign * kTIFFRepairPhotometric, "RstTIFF6IFDReader::check_and_modify() - photometric_interpretation conflicts with "
                               "the nested image's one.");
        // Black-is-zero fax pages (python3-pil writes them, tiffcp keeps the marking) show the
        // coded white runs as black: read as white-is-zero, their bits are inverted so the page
        // looks as every other reader shows it.
        if (h.photometric_interpretation == RstTIFF6Types::kPhotometricBlackIsZero) h.fax_bits_inverted = 1;
        h.photometric_interpretation = RstTIFF6Types::kPhotometricWhiteIsZero;
    }
    // 3, 4. Resolutions.
    const auto resolution = [&](RstRational& r, uint32_t dpi, uint32_t nested, const char* conflict,
                                const char* missing) {
        if (n && nested > 0) {
            if (dpi != nested) {
                set_status(dpi != 0 ? kTIFFRepairResolution : kTIFFRepairResolutionAdded, conflict);
                r = RstRational{nested, 1};
                h.resolution_unit = RstTIFF6Types::kUnitInch;
            }
        } else if (r.denominator == 0 || r.numerator / r.denominator == 0) {
            set_status(sign * kTIFFRepairResolutionAdded, missing);
        }
    };
    resolution(h.x_resolution_rational, h.x_resolution(), n ? n->x_resolution : 0,
               "RstTIFF6IFDReader::check_and_modify() - x_resolution conflicts with the nested image's one.",
               "RstTIFF6IFDReader::check_and_modify() - no x_resolution.");
    resolution(h.y_resolution_rational, h.y_resolution(), n ? n->y_resolution : 0,
               "RstTIFF6IFDReader::check_and_modify() - y_resolution doesn't exist or conflicts with the nested "
               "image's one.",
               "RstTIFF6IFDReader::check_and_modify() - no y_resolution.");
    // 5. Width and height.
    if (n && h.tile_offsets.size() <= 1) {
        if (h.image_width != n->width) {
            set_status(h.image_width != 0 ? kTIFFRepairWidth : kTIFFRepairWidthAdded, "RstTIFF6IFDReader::check_and_modify() - width doesn't exist "
                                                       "or conflicts with the nested image's one.");
            h.image_width = n->width;
        }
        if (h.strip_offsets.size() == 1 && h.image_length != n->height) {
            set_status(h.image_length != 0 ? kTIFFRepairHeight : kTIFFRepairHeightAdded, "RstTIFF6IFDReader::check_and_modify() - height doesn't "
                                                        "exist or conflicts with the nested image's one.");
            h.image_length = n->height;
            h.set_rows_per_strip(h.image_length);
        }
    } else {
        if (h.image_width == 0) rst_report(RST_ERROR_WIDTH, kPrefix, &h);
        if (h.image_length == 0) rst_report(RST_ERROR_HEIGHT, kPrefix, &h);
    }
    // 6. Samples per pixel.
    if (n) {
        const uint32_t samples = static_cast<uint32_t>(n->samples_per_pixel);
        if (h.samples_per_pixel != samples) {
            set_status(h.samples_per_pixel != 0 ? kTIFFRepairSamples : kTIFFRepairSamplesAdded, "RstTIFF6IFDReader::check_and_modify() - "
                                                             "samples_per_pixel doesn't exist or conflicts with the "
                                                             "nested image's one.");
            h.samples_per_pixel = samples;
        }
    } else {
        const RstColorType* t = h.rst_color_type();
        if (t && t != RstColorType::none()) {
            const uint32_t expected = h.photometric_interpretation == RstTIFF6Types::kPhotometricPalette
                                          ? 1
                                          : static_cast<uint32_t>(t->channels());
            const bool bilevel = is_gray_kind(t) && h.bits_per_sample[0] == 1;
            if (h.samples_per_pixel < expected || (h.samples_per_pixel > expected && bilevel)) {
                set_status(sign * kTIFFRepairSamples, "RstTIFF6IFDReader::check_and_modify() - samples_per_pixel doesn't exist or "
                                       "conflicts with photometric_interpretation.");
                h.samples_per_pixel = expected;
            }
        }
    }
    // 7. Number of BitsPerSample values.
    if (h.bits_per_sample.size() != h.samples_per_pixel) {
        set_status(sign * kTIFFRepairSamples, "RstTIFF6IFDReader::check_and_modify() - bits_per_sample doesn't exist or conflicts "
                               "with samples_per_pixel.");
        try {
            // SamplesPerPixel is 16-bit: a larger value (a tolerated LONG) is a list no page
            // has, refused as one that cannot be made rather than gigabytes made of one value.
            if (h.samples_per_pixel > 0xFFFF) throw std::bad_alloc();
            const uint16_t last = h.bits_per_sample.empty() ? 1 : h.bits_per_sample.back();
            h.bits_per_sample.resize(h.samples_per_pixel, last);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, kPrefix, &h);
            return false;
        }
    }
    // 8. BitsPerSample value.
    if (!h.bits_per_sample.empty()) {
        if (n) {
            if (h.bits_per_sample[0] != n->bits_per_sample) {
                set_status(kTIFFRepairSamples, "RstTIFF6IFDReader::check_and_modify() - bits_per_sample conflicts with the nested "
                                "image's one.");
                for (uint16_t& b : h.bits_per_sample) b = static_cast<uint16_t>(n->bits_per_sample);
            }
        } else if (h.bits_per_sample[0] != 1 && (ccitt || compression == RstTIFF6Types::kCompressionJBIGT85)) {
            set_status(sign * kTIFFRepairSamples, "RstTIFF6IFDReader::check_and_modify() - bits_per_sample conflicts with "
                                   "compression.");
            h.bits_per_sample[0] = 1;
        }
    }
    // 9. Rows per strip.
    const uint32_t rows = h.rows_per_strip();
    if (rows > h.image_length || (h.strip_offsets.size() == 1 && rows != h.image_length)) {
        set_status(sign * -RST_ERROR_INCONSISTENT,
                   "RstTIFF6IFDReader::check_and_modify() - rows_per_strip conflicts with image_length.");
        h.set_rows_per_strip(h.image_length);
    }
    // 10. Planar configuration.
    if (h.planar_configuration != 1 && (n || h.samples_per_pixel == 1)) {
        set_status(sign * -RST_ERROR_INCONSISTENT,
                   "RstTIFF6IFDReader::check_and_modify() - planar_configuration conflicts with other attributes.");
        h.planar_configuration = 1;
    }
    // 11. JPEG interchange length.
    if (compression == RstTIFF6Types::kCompressionOldJPEG && !h.strip_byte_counts.empty() &&
        h.jpeg_interchange_format != 0) {
        const uint64_t f = h.jpeg_interchange_format;
        const uint64_t l = h.jpeg_interchange_format_length;
        const uint64_t s = h.strip_offsets[0];
        if (f > s || s > f + l) {
            h.jpeg_length_unreliable = 1;
            set_status(-RST_ERROR_INCONSISTENT, "RstTIFF6IFDReader::check_and_modify() - "
                                                "jpeg_interchange_format_length is too small or something wrong.");
        } else if (s == f + l) {
            set_status(sign * -RST_ERROR_INCONSISTENT,
                       "RstTIFF6IFDReader::check_and_modify() - jpeg_interchange_format_length is too small.");
            const uint64_t grown = l + h.strip_byte_counts[0];
            h.jpeg_interchange_format_length = grown > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(grown);
        }
    }
    // 12. Strip byte counts.
    if (h.strip_byte_counts.size() != h.strip_offsets.size()) {
        set_status(-RST_ERROR_INCONSISTENT, "RstTIFF6IFDReader::check_and_modify() - invalid strip_byte_counts.");
        try {
            h.strip_byte_counts.resize(h.strip_offsets.size(), 0);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, kPrefix, &h);
            return false;
        }
    }
    // Strips beyond the rows ImageLength needs hold no rows; the page reads without them.
    const uint64_t rows_each = h.rows_per_strip();
    const uint64_t planes = h.planar_configuration == RstTIFF6Types::kPlanarSeparate ? h.samples_per_pixel : 1;
    const uint64_t needed = planes * (rows_each ? (uint64_t{h.image_length} + rows_each - 1) / rows_each : 0);
    const auto* fx = dynamic_cast<const RstTIFFFXHeader*>(&h);
    if ((!fx || fx->strip_row_counts.empty()) && h.strip_offsets.size() > needed)
        set_status(-RST_ERROR_INCONSISTENT,
                   "RstTIFF6IFDReader::check_and_modify() - strip_offsets holds more strips than image_length needs.");
    // 13. YCbCr subsampling.
    if (h.ycbcr_subsampling.empty() && h.photometric_interpretation == RstTIFF6Types::kPhotometricYCbCr) {
        const bool whole = compression == RstTIFF6Types::kCompressionNone && !h.strip_byte_counts.empty() &&
                           h.strip_byte_counts[0] == h.bytes_per_row() * uint64_t{h.rows_per_strip()};
        h.ycbcr_subsampling = whole ? std::vector<uint16_t>{1, 1} : std::vector<uint16_t>{2, 2};
    }
    return h.status > 0;
}

bool RstTIFFFXIFDReader::check_and_modify(int8_t level, RstTIFFDataInput& in) {
    if (!RstTIFF6IFDReader::check_and_modify(level, in)) return false;
    RstTIFFFXHeader& h = fx_;
    if (h.ycbcr_subsampling.empty() && (h.photometric_interpretation == RstTIFF6Types::kPhotometricICCLab ||
                                        h.photometric_interpretation == RstTIFF6Types::kPhotometricITULab)) {
        const uint64_t rows = h.strip_row_counts.empty() ? h.rows_per_strip() : h.strip_row_counts[0];
        const bool whole = h.compression() == RstTIFF6Types::kCompressionNone && !h.strip_byte_counts.empty() &&
                           h.strip_byte_counts[0] == h.bytes_per_row() * rows;
        h.ycbcr_subsampling = whole ? std::vector<uint16_t>{1, 1} : std::vector<uint16_t>{2, 2};
    }
    return true;
}
