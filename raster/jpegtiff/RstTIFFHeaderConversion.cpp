// The tag model's conversions to and from the pipeline: the raster header, the encode type and
// coding option of the compression, colour types and colour maps, resolutions in dots per inch
// and the strip list of an image read from a file.
#include <cmath>
#include <new>
#include <string>

#include "RstCCITTOption.h"
#include "RstContext.h"
#include "RstJPEGOption.h"
#include "RstStatus.h"
#include "RstTIFFHeader.h"

namespace {

// A writer option's coding kind: the compression it selects and what it does to T.4's
// two-dimensional bit (-1 clears, 1 sets, 0 leaves it).
struct CodingKind {
    int32_t kind;
    uint32_t compression;
    int t4_dimension;
};

constexpr CodingKind kCodingKinds[] = {
    {RST_ENCODE_RAW, RstTIFF6Types::kCompressionNone, 0},
    {RST_ENCODE_MH, RstTIFF6Types::kCompressionCCITTT4, -1},
    {RST_ENCODE_MR, RstTIFF6Types::kCompressionCCITTT4, 1},
    {RST_ENCODE_MMR, RstTIFF6Types::kCompressionCCITTT6, 0},
    {RST_ENCODE_JPEG, RstTIFF6Types::kCompressionJPEG, 0},
    {RST_ENCODE_JBIG_T85, RstTIFF6Types::kCompressionJBIGT85, 0},
    {RST_ENCODE_JBIG_T43, RstTIFF6Types::kCompressionJBIGT43, 0},
    {RST_ENCODE_PACKBITS, RstTIFF6Types::kCompressionPackBits, 0},
    {RST_ENCODE_GIF_LZW, RstTIFF6Types::kCompressionLZW, 0},
    {RST_ENCODE_TIFF_LZW, RstTIFF6Types::kCompressionLZW, 0},
};

// Whole dots per inch of a resolution; 0 where there is none (another unit, or a zero
// denominator, which TIFF readers take as "no resolution"); saturated rather than converted
// out of range.
uint32_t dots_per_inch(const RstRational& r, uint32_t unit) {
    if (r.denominator == 0) return 0;
    double per_unit = static_cast<double>(r.numerator) / r.denominator;
    if (unit == RstTIFF6Types::kUnitCentimetre)
        per_unit *= 2.54;
    else if (unit != RstTIFF6Types::kUnitInch)
        return 0;
    const double dpi = std::floor(per_unit + 0.5);
    return dpi >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(dpi);
}

bool is_gray_kind(const RstColorType* t) {
    return t == RstColorType::gray() || t == RstColorType::gray_reverse();
}

// The photometric interpretations of TIFF's extensions that have no colour type here.
const char* photometric_name(uint32_t code) {
    switch (code) {
    case 32803: return "CFA";
    case 32844: return "LogL";
    case 32845: return "LogLuv";
    case 34892: return "LinearRaw";
    default: return nullptr;
    }
}

template <class T>
bool copy_list(const std::vector<T>& from, std::vector<T>& to) {
    try {
        to = from;
    } catch (const std::bad_alloc&) {
        to.clear();
    }
    return to.size() == from.size();
}

}  // namespace

const RstHeader& RstTIFF6Header::header() {
    rst_header(rst_header_cache);
    return rst_header_cache;
}

void RstTIFF6Header::rst_header(RstHeader& out) {
    for (size_t i = 1; i < bits_per_sample.size(); ++i)
        if (bits_per_sample[i] != bits_per_sample[0])
            rst_report(RST_ERROR_BIT_DEPTH, "RstTIFFHeader::rst_header() - can't convert TIFFHeader to RstHeader",
                       this);
    out.width = image_width;
    out.height = image_length;
    out.bits_per_sample = bits_per_sample.empty() ? 0 : bits_per_sample[0];
    out.samples_per_pixel = static_cast<int32_t>(samples_per_pixel);
    out.component_kind = RST_COMPONENT_UINT;
    out.encode_type = encode_type();
    out.color_type = rst_color_type();
    if (is_gray_kind(out.color_type))
        out.colormap = RstCountedPtr<RstColormap>();
    else
        out.colormap = rst_colormap();
}

int32_t RstTIFF6Header::encode_type() const {
    switch (compression_) {
    case kCompressionNone: return RST_ENCODE_RAW;
    case kCompressionCCITTRLE: return RST_ENCODE_MH;
    case kCompressionCCITTT4: return (t4_options & kT4TwoDimensional) ? RST_ENCODE_MR : RST_ENCODE_MH;
    case kCompressionCCITTT6: return RST_ENCODE_MMR;
    case kCompressionLZW: return RST_ENCODE_TIFF_LZW;
    case kCompressionOldJPEG:
    case kCompressionJPEG: return RST_ENCODE_JPEG;
    case kCompressionJBIGT85: return RST_ENCODE_JBIG_T85;
    case kCompressionJBIGT43: return RST_ENCODE_JBIG_T43;
    case kCompressionPackBits: return RST_ENCODE_PACKBITS;
    default:
        rst_report(kWarningUnknownCode, "RstTIFFHeader::encode_type() - unknown compression", this);
        return -1;
    }
}

const RstColorType* RstTIFF6Header::rst_color_type() const {
    const bool lightness_only = samples_per_pixel == 1 && color_map.empty();
    switch (photometric_interpretation) {
    case kPhotometricWhiteIsZero: return RstColorType::gray_reverse();
    case kPhotometricBlackIsZero:
    case kPhotometricMask: return RstColorType::gray();
    case kPhotometricRGB:
    case kPhotometricPalette: return RstColorType::rgb();
    case kPhotometricSeparated: return samples_per_pixel == 4 ? RstColorType::cmyk() : RstColorType::cmy();
    case kPhotometricYCbCr: return RstColorType::ycbcr();
    case kPhotometricCIELab:
    case kPhotometricICCLab: return lightness_only ? RstColorType::lstar() : RstLABColorType::instance();
    case kPhotometricITULab: return lightness_only ? RstColorType::lstar() : RstLABColorType::itu_instance();
    default: {
        const char* name = photometric_name(photometric_interpretation);
        const std::string text = "RstReadTIFFHeader::rst_header() - photometric_interpretation " +
                                 std::to_string(photometric_interpretation) +
                                 (name ? std::string(" (") + name + ")" : std::string()) + " is not supported.";
        rst_report(RST_ERROR_NO_CONVERSION, text.c_str(), this);
        return nullptr;
    }
    }
}

uint32_t RstTIFF6Header::photometric_for(const RstHeader& h) {
    const RstColorType* t = h.color_type;
    // L* answers is_gray too, so it is asked before gray.
    if (t) {
        if (t->is_rgb()) return h.colormap ? kPhotometricPalette : kPhotometricRGB;
        if (t->is_cmyk() || t->is_cmy()) return kPhotometricSeparated;
        if (t->is_ycbcr()) return kPhotometricYCbCr;
        if (t->is_lstar()) return kPhotometricITULab;
        if (t->is_gray()) return kPhotometricBlackIsZero;
        if (t->is_gray_reverse()) return kPhotometricWhiteIsZero;
        if (t == RstLABColorType::itu_instance()) return kPhotometricITULab;
        if (t == RstLABColorType::instance()) return kPhotometricICCLab;
    }
    rst_report(RST_ERROR_NO_CONVERSION, "RstTIFFHeader::encode_type()");
    return kPhotometricRGB;
}

RstCountedPtr<RstColormap> RstTIFF6Header::rst_colormap() {
    if (rst_colormap_cache) return rst_colormap_cache;
    const size_t n = color_map.size() / 3;
    if (n == 0) return rst_colormap_cache;
    RstColormap* map = new (std::nothrow) RstColormap(8, 3, static_cast<uint32_t>(n));
    if (!map || !map->data) {
        delete map;
        rst_report(RST_ERROR_MEMORY, "RstTIFFHeader::rst_colormap()", this);
        return rst_colormap_cache;
    }
    for (size_t i = 0; i < n; ++i) {
        map->data[3 * i] = static_cast<unsigned char>(color_map[i] >> 8);
        map->data[3 * i + 1] = static_cast<unsigned char>(color_map[n + i] >> 8);
        map->data[3 * i + 2] = static_cast<unsigned char>(color_map[2 * n + i] >> 8);
    }
    rst_colormap_cache = RstCountedPtr<RstColormap>(map);
    return rst_colormap_cache;
}

void RstTIFF6Header::rst_colormap(const RstCountedPtr<RstColormap>& map) {
    rst_colormap_cache = map;
    if (!map) return;
    if (bits_per_sample.empty()) {
        rst_report(RST_ERROR_NOT_POSSIBLE, "RstTIFFHeader::rst_colormap() - bits_per_sample must be set before.", this);
        return;
    }
    // ColorMap has 2^b entries per colour: a map of more entries (or of other than three 8-bit
    // components) cannot be held, and is refused rather than written past color_map's end.
    const uint32_t b = bits_per_sample[0];
    if (map->bits != 8 || map->components != 3 || b > 16 || map->entries > (1u << b)) {
        rst_report(RST_ERROR_COMBINATION, "RstTIFFHeader::rst_colormap()", this);
        return;
    }
    const size_t n = size_t{1} << b;
    try {
        color_map.assign(3 * n, 0);
    } catch (const std::bad_alloc&) {
        color_map.clear();
    }
    if (color_map.size() < 3 * n) {
        rst_report(RST_ERROR_MEMORY, "RstTIFFHeader::rst_colormap()", this);
        return;
    }
    for (size_t i = 0; i < map->entries; ++i) {
        color_map[i] = static_cast<uint16_t>(map->data[3 * i] * 257);
        color_map[n + i] = static_cast<uint16_t>(map->data[3 * i + 1] * 257);
        color_map[2 * n + i] = static_cast<uint16_t>(map->data[3 * i + 2] * 257);
    }
}

RstCountedPtr<RstCodingOption> RstTIFF6Header::coding_option() {
    const bool t4_uncompressed = (t4_options & kT4Uncompressed) != 0;
    const bool t4_fill = (t4_options & kT4FillBits) != 0;
    RstCodingOption* option = nullptr;
    bool wanted = true;
    switch (compression_) {
    case kCompressionCCITTRLE:
        option = new (std::nothrow) RstMHOption(false, false, false, false, true);
        break;
    case kCompressionCCITTT4:
        if (t4_options & kT4TwoDimensional) {
            // Fine fax resolutions (above 98 lines per unit) code every fourth line in one
            // dimension, standard ones every second.
            const RstRational& y = y_resolution_rational;
            const bool fine = y.denominator != 0 && static_cast<double>(y.numerator) / y.denominator > 98.0;
            option = new (std::nothrow) RstMROption(true, t4_uncompressed, false, t4_fill, fine ? 4 : 2);
        } else {
            option = new (std::nothrow) RstMHOption(true, t4_uncompressed, true, false, t4_fill);
        }
        break;
    case kCompressionCCITTT6:
        option = new (std::nothrow) RstMMROption(true, (t6_options & kT6Uncompressed) != 0, false);
        break;
    case kCompressionOldJPEG:
    case kCompressionJPEG:
        try {
            // Old-style data whose stored length cannot be trusted is decoded strip by strip:
            // each strip restarts the DC predictions. New-style data brings its JPEGTables.
            if (compression_ == kCompressionOldJPEG)
                option = new RstJPEGOption(nullptr, rst_color_type(), jpeg_length_unreliable ? rows_per_strip() : 0);
            else
                option = new RstJPEGOption(jpeg_tables.get(), rst_color_type(), 0);
        } catch (const std::bad_alloc&) {
            option = nullptr;
        }
        break;
    default:
        wanted = false;
        break;
    }
    if (wanted && !option) {
        rst_report(RST_ERROR_MEMORY, "RstTIFFHeader::coding_option()", this);
        last_coding_option = RstCountedPtr<RstCodingOption>();
        return last_coding_option;
    }
    last_coding_option = RstCountedPtr<RstCodingOption>(option);
    return last_coding_option;
}

void RstTIFF6Header::set_coding_kind(int32_t kind) {
    for (const CodingKind& k : kCodingKinds) {
        if (k.kind != kind) continue;
        compression_ = k.compression;
        if (k.t4_dimension > 0) t4_options |= kT4TwoDimensional;
        if (k.t4_dimension < 0) t4_options &= ~kT4TwoDimensional;
        return;
    }
    rst_report(RST_ERROR_ARGUMENT, "RstWriteRasterOptionTIFF", this);
}

uint32_t RstTIFF6Header::x_resolution() const { return dots_per_inch(x_resolution_rational, resolution_unit); }

uint32_t RstTIFF6Header::y_resolution() const { return dots_per_inch(y_resolution_rational, resolution_unit); }

RstCountedPtr<RstStripLayoutArray> RstTIFF6Header::strip_layouts() {
    if (strip_layouts_cache) return strip_layouts_cache;
    RstStripLayoutArray* layouts = nullptr;
    if (compression_ == kCompressionOldJPEG) {
        // Old-style JPEG data is one stream for the whole image, wherever the strips point.
        std::vector<uint32_t> offset, length;
        try {
            offset.assign(1, jpeg_interchange_format);
            length.assign(1, jpeg_interchange_format_length);
        } catch (const std::bad_alloc&) {
            rst_report(RST_ERROR_MEMORY, "", this);
            return strip_layouts_cache;
        }
        layouts = new (std::nothrow) RstStripLayoutArray(offset, length, image_width,
                                                    std::vector<uint32_t>(1, image_length));
        if (!layouts) rst_report(RST_ERROR_MEMORY, "RstTIFF6Header::tile_specs()", this);
    } else if (is_tiled()) {
        rst_report(RST_ERROR_COMBINATION, "RstTIFF6Header::tile_specs() - tiling is not supported", this);
        return strip_layouts_cache;
    } else {
        std::vector<uint32_t> offsets, byte_counts, rows;
        if (!copy_list(strip_offsets, offsets) || !copy_list(strip_byte_counts, byte_counts)) {
            rst_report(RST_ERROR_MEMORY, "", this);
            return strip_layouts_cache;
        }
        if (!row_counts(rows)) return strip_layouts_cache;
        layouts = new (std::nothrow) RstStripLayoutArray(offsets, byte_counts, image_width, rows);
        if (!layouts) rst_report(RST_ERROR_MEMORY, "RstReadTIFFHeader::tile_specs()", this);
    }
    if (layouts) strip_layouts_cache = RstCountedPtr<RstStripLayoutArray>(layouts);
    return strip_layouts_cache;
}
