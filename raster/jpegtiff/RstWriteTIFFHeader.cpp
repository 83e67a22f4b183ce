// The page header of the TIFF writer.
#include "RstWriteTIFFHeader.h"

#include <new>
#include <string>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

using T = RstTIFFTypes;

bool is_gray_kind(const RstColorType* t) { return t && (t->is_gray() || t->is_gray_reverse()); }

}  // namespace

RstWriteTIFFHeader::RstWriteTIFFHeader() : RstTIFFFXHeader(kLittleEndian), last_built(kLittleEndian) {
    last_built.artist = "initial values";
}

RstWriteTIFFHeader::RstWriteTIFFHeader(const RstWriteTIFFHeader& option, const RstHeader& raster,
                                       uint32_t order)
    : RstWriteTIFFHeader() {
    last_built.artist.clear();
    *this = option;
    byte_order = order;
    rst_header(raster, true);
    offsets_value_position = byte_counts_value_position = jpeg_length_value_position = 0;
    current_strip = 0;
}

RstWriteTIFFHeader::RstWriteTIFFHeader(const RstWriteTIFFHeader& other)
    : RstTIFFFXHeader(other), last_built(kLittleEndian) {
    global_parameters = RstCountedPtr<RstTIFFGlobalParameters>();
    strip_layouts_cache = RstCountedPtr<RstStripLayoutArray>();
    if (other.global_parameters) {
        auto* g = new (std::nothrow) RstWriteTIFFGlobalParameters(*other.global_parameters);
        if (!g) {
            rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::RstWriteTIFFHeader()", this);
            return;
        }
        global_parameters = RstCountedPtr<RstTIFFGlobalParameters>(g);
    }
}

RstWriteTIFFHeader& RstWriteTIFFHeader::operator=(const RstWriteTIFFHeader& other) {
    if (this == &other) return *this;
    static_cast<RstTIFFFXHeader&>(*this) = other;
    offsets_value_position = other.offsets_value_position;
    byte_counts_value_position = other.byte_counts_value_position;
    jpeg_length_value_position = other.jpeg_length_value_position;
    current_strip = other.current_strip;
    children = other.children;
    strip_layout_list = RstCountedPtr<RstStripLayoutArray>();
    if (other.strip_layout_list) {
        auto* copy = new (std::nothrow) RstStripLayoutArray(*other.strip_layout_list);
        if (!copy) {
            rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::RstWriteTIFFHeader()", this);
            return *this;
        }
        strip_layout_list = RstCountedPtr<RstStripLayoutArray>(copy);
    }
    return *this;
}

RstCountedPtr<RstTIFFGlobalParameters> RstWriteTIFFHeader::new_global_parameters() {
    auto* g = new (std::nothrow) RstWriteTIFFGlobalParameters;
    if (!g) rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::tile_specs()", this);
    return RstCountedPtr<RstTIFFGlobalParameters>(g);
}

void RstWriteTIFFHeader::set_global_parameters(const RstTIFFGlobalParameters& values) {
    if (!global_parameters) {
        global_parameters = new_global_parameters();
        if (!global_parameters) return;
    }
    if (global_parameters.get() != &values) global_parameters->assign_values(values);
}

bool RstWriteTIFFHeader::can_write(const RstHeader& h) { return can_write(h, false); }

bool RstWriteTIFFHeader::can_write(const RstHeader& h, bool adapt) {
    if (cell_width > h.width || tile_width > h.width || cell_length > h.height || tile_length > h.height) return false;
    const int e = h.encode_type;
    const int bits = h.bits_per_sample;
    const int samples = h.samples_per_pixel;
    const bool map = static_cast<bool>(h.colormap);
    const RstColorType* t = h.color_type;
    const bool bilevel = bits == 1 && samples == 1 && !map;
    const bool jpeg_layout = (bits == 8 || bits == 12) && (samples == 1 || samples == 3 || samples == 4) && !map;
    switch (compression()) {
    case kCompressionCCITTRLE:
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_RUN_LIST || e == RST_ENCODE_MH) || !bilevel) return false;
        break;
    case kCompressionCCITTT4:
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_RUN_LIST || e == RST_ENCODE_MH || e == RST_ENCODE_MR) || !bilevel)
            return false;
        if (adapt && e == RST_ENCODE_MR) t4_options |= kT4TwoDimensional;
        if (adapt && e == RST_ENCODE_MH) t4_options &= ~uint32_t{kT4TwoDimensional};
        break;
    case kCompressionCCITTT6:
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_RUN_LIST || e == RST_ENCODE_MMR) || !bilevel) return false;
        break;
    case kCompressionOldJPEG:
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_JPEG) || !jpeg_layout) return false;
        if (!t || !(is_gray_kind(t) || t->is_rgb() || t->is_ycbcr() || t->is_cmyk() || t->is_cmy())) return false;
        break;
    case kCompressionJPEG:
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_JPEG) || !jpeg_layout) return false;
        break;
    case kCompressionJBIGT85:
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_JBIG_T85) || !bilevel) return false;
        break;
    case kCompressionJBIGT43: {
        if (!(e == RST_ENCODE_RAW || e == RST_ENCODE_JBIG_T43) || !t) return false;
        const bool itu_lab = t == RstLABColorType::itu_instance();
        const bool ok = ((t->is_rgb() || t->is_cmy()) && bits == 1 && samples == 3) ||
                        (t->is_cmyk() && bits == 1 && samples == 4) ||
                        (itu_lab && bits >= 2 && bits <= 12 && samples == 3) || (itu_lab && samples == 1 && map) ||
                        (is_gray_kind(t) && !t->is_lstar() && bits >= 2 && bits <= 16 && !map);
        if (!ok) return false;
        break;
    }
    default:
        break;
    }
    if (e != RST_ENCODE_RAW && e != RST_ENCODE_RUN_LIST) {
        const uint32_t r = rows_per_strip();
        const bool split = (r > 1 && r < h.height) || strip_row_counts.size() > 1 ||
                           (tile_width > 1 && tile_width < h.width) || (tile_length > 1 && tile_length < h.height);
        if (split) {
            if (strip_byte_counts.empty()) return false;
            for (uint32_t c : strip_byte_counts)
                if (c == 0) return false;
        }
    }
    if (t && t->is_cmyk() && samples == 1) return false;
    return true;
}

void RstWriteTIFFHeader::rst_header(const RstHeader& h, bool check) {
    if (check && !can_write(h, true)) {
        rst_report(RST_ERROR_UNSUITABLE, "RstWriteTIFFHeader::rst_header()", this);
        return;
    }
    image_width = h.width;
    image_length = h.height == 0 ? kUnknownLength : h.height;
    samples_per_pixel = static_cast<uint32_t>(h.samples_per_pixel);
    try {
        bits_per_sample.assign(samples_per_pixel, static_cast<uint16_t>(h.bits_per_sample));
    } catch (const std::bad_alloc&) {
        bits_per_sample.clear();
    }
    if (bits_per_sample.size() < samples_per_pixel) {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::rst_header()", this);
        return;
    }
    color_map.clear();
    rst_colormap(h.colormap);
    const RstColorType* t = h.color_type;
    const auto keep_subsampling = [&] {
        if (ycbcr_subsampling.empty()) ycbcr_subsampling = {1, 1};
    };
    // L* answers is_gray too, so it is asked before gray.
    if (t && t->is_rgb()) {
        photometric_interpretation = h.colormap ? kPhotometricPalette : kPhotometricRGB;
    } else if (t && t->is_ycbcr()) {
        photometric_interpretation = kPhotometricYCbCr;
        keep_subsampling();
    } else if (t && t->is_lstar()) {
        photometric_interpretation = kPhotometricITULab;
    } else if (t && t == RstLABColorType::itu_instance()) {
        photometric_interpretation = kPhotometricITULab;
        keep_subsampling();
    } else if (t && t->is_lab()) {
        photometric_interpretation = kPhotometricICCLab;
        keep_subsampling();
    } else if (t && (t->is_cmyk() || t->is_cmy())) {
        photometric_interpretation = kPhotometricSeparated;
    } else if (t && t->is_gray()) {
        photometric_interpretation = kPhotometricBlackIsZero;
    } else if (t && t->is_gray_reverse()) {
        photometric_interpretation = kPhotometricWhiteIsZero;
    } else {
        rst_report(RST_ERROR_COMBINATION, "RstWriteTIFFHeader::rst_header() - not supported color type.", this);
    }
}

bool RstWriteTIFFHeader::validate_strip_attrs() {
    bool result = true;
    if (!strip_row_counts.empty()) {
        uint64_t total = 0;
        for (uint32_t c : strip_row_counts) total += c;
        if (total != image_length) {
            rst_report(kWarningStrips,
                       "RstWriteTIFFHeader::validate_strip_attrs() - strip_row_counts' total != image_length.", this);
            strip_row_counts.clear();
            result = false;
        }
    }
    if (strip_row_counts.empty()) {
        const uint32_t r = rows_per_strip();
        if (r != 0 && r <= image_length) return result;
        if (r > image_length) {
            rst_report(kWarningStrips, "RstWriteTIFFHeader::validate_strip_attrs() -  rows_per_strip > image_length.",
                       this);
            result = false;
        }
        set_rows_per_strip(image_length);
    }
    return result;
}

bool RstWriteTIFFHeader::validate_attributes() {
    validate_strip_attrs();
    if (image_length == 0 || image_width == 0) return false;
    const uint64_t strips = strips_per_image();
    if (strip_byte_counts.size() > 1 && strip_byte_counts.size() != strips) return false;
    if (strips > 1 && (tile_length != 0 || tile_width != 0)) return false;
    if (compression() == kCompressionOldJPEG) {
        const uint32_t p = photometric_interpretation;
        if (!(p == kPhotometricWhiteIsZero || p == kPhotometricBlackIsZero || p == kPhotometricRGB ||
              p == kPhotometricSeparated || p == kPhotometricYCbCr))
            return false;
    }
    if (photometric_interpretation != kPhotometricYCbCr && photometric_interpretation != kPhotometricICCLab &&
        photometric_interpretation != kPhotometricITULab)
        ycbcr_subsampling.clear();
    // A page of more strips than a directory can count is not one a file can hold.
    if (strips > 0x3FFFFFFF) return false;
    const auto fail = [this] {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::validate_attributes()", this);
        return false;
    };
    try {
        if (strip_byte_counts.size() < strips) strip_byte_counts.resize(strips, 0);
        if (compression() == kCompressionNone && image_length != kUnknownLength) {
            // Computed in 64 bits: a strip of more than 4 GB cannot be held and is refused.
            const uint64_t row = bytes_per_row();
            const uint64_t r = rows_per_strip();
            for (uint64_t i = 0; i < strips; ++i) {
                uint64_t rows;
                if (!strip_row_counts.empty())
                    rows = strip_row_counts[i];
                else
                    rows = i + 1 < strips ? r : image_length - (strips - 1) * r;
                const uint64_t bytes = rows * row;
                if (bytes > 0xFFFFFFFFu) return false;
                strip_byte_counts[i] = static_cast<uint32_t>(bytes);
            }
        }
        jpeg_interchange_format = 0;
        strip_offsets.assign(strips, 0);
        sub_ifds.assign(children.size(), 0);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    return true;
}

bool RstWriteTIFFHeader::create_ifd() {
    if (!validate_attributes()) {
        rst_report(RST_ERROR_INCONSISTENT, "RstWriteTIFFHeader::tile_specs()", this);
        return false;
    }
    RstWriteTIFFImageFileDirectory& d = directory;
    d.remove_all();
    size_t added = 0;
    const auto add = [&](const RstWriteTIFFIFDEntry& e) {
        ++added;
        try {
            d.add_entry(e);
        } catch (const std::bad_alloc&) {
        }
    };
    const auto scalar = [&](uint32_t tag, uint32_t type, uint32_t value) { add(RstWriteTIFFIFDEntry(tag, type, 1, value)); };
    const auto text = [&](uint32_t tag, const std::string& s) {
        if (!s.empty()) add(RstWriteTIFFIFDEntry(tag, kAscii, static_cast<uint32_t>(s.size() + 1), 0, s.c_str()));
    };
    const auto list = [&](uint32_t tag, uint32_t type, const auto& v, size_t count) {
        if (!v.empty()) add(RstWriteTIFFIFDEntry(tag, type, static_cast<uint32_t>(count), 0, v.data()));
    };
    const auto rational = [&](uint32_t tag, const RstRational& r) { add(RstWriteTIFFIFDEntry(tag, kRational, 1, 0, &r)); };
    const bool layer_position = image_layer.size() == 2 && (image_layer[0] == 1 || image_layer[0] == 3);
    const uint32_t c = compression();

    scalar(kNewSubfileType, kLong, new_subfile_type);
    scalar(kImageWidth, kLong, image_width);
    scalar(kImageLength, kLong, image_length);
    // BitsPerSample holds one value per sample; a shorter list has been refused by rst_header.
    if (bits_per_sample.size() >= samples_per_pixel) list(kBitsPerSample, kShort, bits_per_sample, samples_per_pixel);
    scalar(kCompression, kShort, c);
    scalar(kPhotometricInterpretation, kShort, photometric_interpretation);
    if (threshholding != 1) scalar(kThreshholding, kShort, threshholding);
    scalar(kFillOrder, kShort, fill_order);
    text(kDocumentName, document_name);
    text(kImageDescription, image_description);
    text(kMake, make);
    text(kModel, model);
    add(RstWriteTIFFIFDEntry(kStripOffsets, kLong, static_cast<uint32_t>(strip_offsets.size()), 0, strip_offsets.data()));
    scalar(kOrientation, kShort, orientation);
    scalar(kSamplesPerPixel, kShort, samples_per_pixel);
    if (strip_row_counts.empty() && rows_per_strip() != 0) scalar(kRowsPerStrip, kLong, rows_per_strip());
    list(kStripByteCounts, kLong, strip_byte_counts, strip_byte_counts.size());
    rational(kXResolution, x_resolution_rational);
    rational(kYResolution, y_resolution_rational);
    if (!(x_position == RstRational{0, 1}) || layer_position) rational(kXPosition, x_position);
    if (!(y_position == RstRational{0, 1}) || layer_position) rational(kYPosition, y_position);
    if (c == kCompressionCCITTT4) scalar(kT4Options, kLong, t4_options);
    if (c == kCompressionCCITTT6) scalar(kT6Options, kLong, t6_options);
    scalar(kResolutionUnit, kShort, resolution_unit);
    list(kPageNumber, kShort, page_number, 2);
    text(kSoftware, software);
    text(kDateTime, date_time);
    text(kArtist, artist);
    text(kHostComputer, host_computer);
    list(kWhitePoint, kRational, white_point, white_point.size());
    list(kPrimaryChromaticities, kRational, primary_chromaticities, primary_chromaticities.size());
    list(kColorMap, kShort, color_map, color_map.size());
    if (bad_fax_lines != kAbsent) scalar(kBadFaxLines, kLong, bad_fax_lines);
    if (clean_fax_data != kAbsent) scalar(kCleanFaxData, kShort, clean_fax_data);
    if (consecutive_bad_fax_lines != kAbsent) scalar(kConsecutiveBadFaxLines, kLong, consecutive_bad_fax_lines);
    list(kSubIFDs, kLong, sub_ifds, sub_ifds.size());
    text(kTargetPrinter, target_printer);
    if (indexed != 0) scalar(kIndexed, kShort, indexed);
    if (global_parameters) add(RstWriteTIFFIFDEntry(kGlobalParametersIFD, kLong, 1, 0, &global_parameters_ifd));
    list(kDecode, kSRational, decode, 2 * size_t{samples_per_pixel});
    list(kDefaultImageColor, kShort, default_image_color, samples_per_pixel);
    if (c == kCompressionOldJPEG) {
        scalar(kJPEGProc, kShort, jpeg_proc);
        add(RstWriteTIFFIFDEntry(kJPEGInterchangeFormat, kLong, 1, 0, &jpeg_interchange_format));
        scalar(kJPEGInterchangeFormatLength, kLong, jpeg_interchange_format_length);
        scalar(kJPEGRestartInterval, kShort, jpeg_restart_interval);
    }
    list(kYCbCrCoefficients, kRational, ycbcr_coefficients, 3);
    list(kYCbCrSubSampling, kShort, ycbcr_subsampling, 2);
    if (ycbcr_positioning != 1) scalar(kYCbCrPositioning, kShort, ycbcr_positioning);
    list(kStripRowCounts, kLong, strip_row_counts, strip_row_counts.size());
    text(kCopyright, copyright);
    list(kInterColorProfile, kUndefined, icc_profile, icc_profile.size());
    list(kImageLayer, kLong, image_layer, 2);

    if (d.entry_count() < added) {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::create_ifd()", this);
        return false;
    }
    last_built = *this;
    return true;
}

uint64_t RstWriteTIFFHeader::ifd_size() {
    if (ifd_outdated()) create_ifd();
    return directory.size();
}

bool RstWriteTIFFHeader::assign_offsets(uint64_t start) {
    const auto even = [](uint64_t v) { return (v + 1) & ~uint64_t{1}; };
    uint64_t next = start + ifd_size();
    if (RstWriteTIFFGlobalParameters* g = write_globals()) {
        const uint64_t at = even(next);
        next = at + g->ifd_size();
        global_parameters_ifd = static_cast<uint32_t>(at);
    }
    for (size_t i = 0; i < children.size() && i < sub_ifds.size(); ++i) {
        const uint64_t at = even(next);
        next = at + children[i]->ifd_size();
        sub_ifds[i] = static_cast<uint32_t>(at);
    }
    if (is_mrc_layer()) return next <= 0xFFFFFFFFu;
    // The strips follow in order; a page whose predicted data passes the storage's 32-bit
    // positions is refused rather than given wrapped offsets.
    uint64_t end = next;
    for (uint32_t c : strip_byte_counts) end += c;
    if (end > 0xFFFFFFFFu) {
        rst_report(RST_ERROR_COMBINATION, "RstWriteTIFFHeader::assign_offsets() - page passes 4 GB.", this);
        return false;
    }
    jpeg_interchange_format = static_cast<uint32_t>(next);
    if (!strip_offsets.empty()) strip_offsets[0] = static_cast<uint32_t>(next);
    for (size_t i = 1; i < strip_offsets.size(); ++i) {
        const uint32_t before = i - 1 < strip_byte_counts.size() ? strip_byte_counts[i - 1] : 0;
        strip_offsets[i] = before != 0 && strip_offsets[i - 1] != 0 ? strip_offsets[i - 1] + before : 0;
    }
    return true;
}

int RstWriteTIFFHeader::write_ifd(OutputStorage* storage) {
    const int start = storage->tell();
    if (ifd_outdated() && !create_ifd()) return 0;
    if (!assign_offsets(static_cast<uint32_t>(start))) return 0;
    RstTIFFDataOutput out = rst_tiff_data_output(storage, byte_order);
    RstWriteTIFFImageFileDirectory::Located located;
    if (directory.write_and_locate(out, located) == 0) return 0;
    offsets_value_position = located.strip_offsets;
    byte_counts_value_position = located.strip_byte_counts;
    jpeg_length_value_position = located.jpeg_interchange_format_length;
    sub_ifds_value_position = located.sub_ifds;
    tag_34694_value_position = located.tag_34694;
    length_unknown_at_write_ = image_length == kUnknownLength;
    rows_were_length_ = strip_row_counts.empty() && rows_per_strip() == image_length;
    image_length_position_ = directory.value_position(kImageLength);
    rows_per_strip_position_ = directory.value_position(kRowsPerStrip);
    if (RstWriteTIFFGlobalParameters* g = write_globals())
        if (g->write_ifd(out) == 0) return 0;
    return storage->tell() - start;
}

bool RstWriteTIFFHeader::write_u32_at(OutputStorage* storage, uint32_t position, uint32_t value) const {
    const int back = storage->tell();
    RstTIFFDataOutput out = rst_tiff_data_output(storage, byte_order);
    if (storage->seek(static_cast<int>(position)) != static_cast<int>(position)) return false;
    const bool ok = out.write_value(&value, 4);
    return storage->seek(back) == back && ok;
}

bool RstWriteTIFFHeader::begin_strip(OutputStorage* storage) {
    std::vector<uint32_t>& offsets = strip_offsets.empty() ? tile_offsets : strip_offsets;
    if (current_strip >= offsets.size()) return false;
    if (offsets[current_strip] == 0) {
        const int p = storage->tell();
        if (p < 0 || !write_u32_at(storage, offsets_value_position, static_cast<uint32_t>(p))) return false;
        offsets[current_strip] = static_cast<uint32_t>(p);
    }
    offsets_value_position += 4;
    return true;
}

bool RstWriteTIFFHeader::end_strip(OutputStorage* storage) {
    if (current_strip >= strip_byte_counts.size() || current_strip >= strip_offsets.size()) return false;
    if (strip_byte_counts[current_strip] == 0) {
        const int e = storage->tell();
        const int64_t count = int64_t{e} - strip_offsets[current_strip];
        if (e < 0 || count < 0 || !write_u32_at(storage, byte_counts_value_position, static_cast<uint32_t>(count)))
            return false;
        strip_byte_counts[current_strip] = static_cast<uint32_t>(count);
    }
    if (compression() == kCompressionOldJPEG && jpeg_interchange_format_length == 0) {
        jpeg_interchange_format_length = strip_byte_counts[current_strip];
        if (!write_u32_at(storage, jpeg_length_value_position, jpeg_interchange_format_length)) return false;
    }
    byte_counts_value_position += 4;
    current_strip += 1;
    return true;
}

bool RstWriteTIFFHeader::patch_image_length(OutputStorage* storage, uint32_t rows) {
    if (!length_unknown_at_write_ || rows == 0) return true;
    if (!write_u32_at(storage, image_length_position_, rows)) return false;
    if (rows_were_length_ && rows_per_strip_position_ != 0 && !write_u32_at(storage, rows_per_strip_position_, rows))
        return false;
    image_length = rows;
    if (rows_were_length_) set_rows_per_strip(rows);
    length_unknown_at_write_ = false;
    return true;
}

RstCountedPtr<RstStripLayoutArray> RstWriteTIFFHeader::strip_layouts() {
    if (strip_layout_list) return strip_layout_list;
    if (!validate_attributes()) {
        rst_report(RST_ERROR_INCONSISTENT, "RstWriteTIFFHeader::tile_specs()", this);
        return strip_layout_list;
    }
    try {
        if (compression() == kCompressionOldJPEG) {
            strip_layout_list = RstCountedPtr<RstStripLayoutArray>(
                new RstStripLayoutArray(std::vector<uint32_t>{jpeg_interchange_format_length}, image_width, image_length));
            return strip_layout_list;
        }
        if (is_tiled()) {
            rst_report(RST_ERROR_COMBINATION, "RstWriteTIFFHeader::tile_specs() - writing tiled image is not supported.",
                       this);
            return strip_layout_list;
        }
        std::vector<uint32_t> rows;
        const uint64_t n = strips_per_image();
        if (!strip_row_counts.empty()) {
            rows = strip_row_counts;
        } else {
            const uint32_t r = rows_per_strip();
            rows.assign(n, r);
            if (n > 0) rows.back() = static_cast<uint32_t>(image_length - (n - 1) * uint64_t{r});
        }
        strip_layout_list = RstCountedPtr<RstStripLayoutArray>(new RstStripLayoutArray(strip_byte_counts, image_width, rows));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::tile_specs()", this);
    }
    return strip_layout_list;
}

void RstWriteTIFFHeader::add_child(const RstHeader& raster, const RstWriteTIFFHeader& child_option) {
    const size_t before = children.size();
    try {
        children.push_back(RstCountedPtr<RstWriteTIFFHeader>(new RstWriteTIFFHeader(child_option, raster, byte_order)));
    } catch (const std::bad_alloc&) {
    }
    if (children.size() == before || !children.back()) rst_report(RST_ERROR_MEMORY, "RstWriteTIFFHeader::add_child()", this);
}
