// The tag model's own operations: defaults, equality, strip arithmetic and the layer tests.
#include "RstTIFFHeader.h"

#include <algorithm>
#include <new>
#include <tuple>

#include "RstContext.h"
#include "RstStatus.h"

RstTIFF6Header::RstTIFF6Header(uint32_t order) : byte_order(order) {}

bool RstTIFF6Header::operator==(const RstTIFF6Header& o) const {
    // Scalar tags (subfile_type excepted: only readers set it).
    const auto scalars = [](const RstTIFF6Header& h) {
        return std::tie(h.image_width, h.image_length, h.samples_per_pixel, h.jpeg_interchange_format, h.compression_,
                        h.photometric_interpretation, h.new_subfile_type, h.cell_width, h.cell_length,
                        h.rows_per_strip_, h.free_byte_counts, h.free_offsets, h.t4_options, h.t6_options,
                        h.predictor, h.tile_width, h.tile_length, h.ink_set, h.number_of_inks,
                        h.jpeg_interchange_format_length, h.jpeg_restart_interval, h.jpeg_tables_offset,
                        h.gray_response_unit, h.jpeg_proc, h.planar_configuration, h.orientation, h.fill_order,
                        h.threshholding, h.ycbcr_positioning, h.resolution_unit);
    };
    const auto rationals = [](const RstTIFF6Header& h) {
        return std::tie(h.x_resolution_rational, h.y_resolution_rational, h.x_position, h.y_position);
    };
    const auto texts = [](const RstTIFF6Header& h) {
        return std::tie(h.image_description, h.model, h.document_name, h.make, h.software, h.artist, h.target_printer,
                        h.copyright, h.ink_names, h.host_computer, h.date_time, h.page_name);
    };
    // Offsets are placement, not content: sub_ifds, strip and tile offsets and the JPEG table
    // offsets are left out, and ReferenceBlackWhite is compared in its integer form.
    const auto lists = [](const RstTIFF6Header& h) {
        return std::tie(h.ycbcr_subsampling, h.bits_per_sample, h.min_sample_value, h.strip_byte_counts,
                        h.max_sample_value, h.tile_byte_counts, h.primary_chromaticities, h.white_point,
                        h.ycbcr_coefficients, h.jpeg_lossless_predictors, h.sample_format, h.dot_range, h.color_map,
                        h.transfer_function, h.gray_response_curve, h.s_min_sample_value,
                        h.reference_black_white_values, h.jpeg_point_transforms, h.transfer_range, h.extra_samples,
                        h.halftone_hints, h.page_number, h.s_max_sample_value, h.icc_profile);
    };
    return scalars(*this) == scalars(o) && rationals(*this) == rationals(o) && texts(*this) == texts(o) &&
           lists(*this) == lists(o);
}

uint32_t RstTIFF6Header::rows_per_strip() {
    if (rows_per_strip_ == 0) rows_per_strip_ = image_length;
    return rows_per_strip_;
}

uint64_t RstTIFF6Header::strips_per_image() {
    if (image_length == 0xFFFFFFFF) return 1;
    return strips_per_image(image_width, image_length);
}

uint64_t RstTIFF6Header::strips_per_image(uint32_t, uint32_t height) {
    const uint64_t r = rows_per_strip();
    if (r == 0) return 0;
    return (uint64_t{height} + r - 1) / r;
}

bool RstTIFF6Header::row_counts(std::vector<uint32_t>& out) {
    const uint64_t r = rows_per_strip();
    const size_t n = strip_offsets.size();
    try {
        out.assign(n, 0);
    } catch (const std::bad_alloc&) {
        out.clear();
    }
    if (out.size() != n) {
        rst_report(RST_ERROR_MEMORY, "RstReadTIFFHeader::tile_specs()", this);
        return false;
    }
    // A file may list more strips than its rows fill: those strips get the rows that remain
    // (none), never a count wrapped round from a negative difference.
    const auto remaining = [&](uint64_t i) -> uint64_t {
        const uint64_t before = r * i;
        return before < image_length ? image_length - before : 0;
    };
    for (size_t i = 0; i + 1 < n; ++i) out[i] = static_cast<uint32_t>(std::min(r, remaining(i)));
    if (n > 0) out[n - 1] = static_cast<uint32_t>(remaining(n - 1));
    return true;
}

uint64_t RstTIFF6Header::bytes_per_row() const {
    uint64_t bits = 0;
    const size_t samples = std::min<size_t>(samples_per_pixel, bits_per_sample.size());
    for (size_t i = 0; i < samples; ++i) bits += bits_per_sample[i];
    return (uint64_t{image_width} * bits + 7) / 8;
}

bool RstTIFFGlobalParameters::operator==(const RstTIFFGlobalParameters& o) const {
    return coding_methods == o.coding_methods && mode_number == o.mode_number && fax_profile == o.fax_profile &&
           profile_type == o.profile_type && version_year == o.version_year;
}

void RstTIFFGlobalParameters::assign_values(const RstTIFFGlobalParameters& o) {
    if (this == &o) return;
    coding_methods = o.coding_methods;
    fax_profile = o.fax_profile;
    mode_number = o.mode_number;
    profile_type = o.profile_type;
    version_year = o.version_year;
}

RstTIFFFXHeader::RstTIFFFXHeader(uint32_t order) : RstTIFF6Header(order) {}

bool RstTIFFFXHeader::operator==(const RstTIFFFXHeader& o) const {
    if (!RstTIFF6Header::operator==(o)) return false;
    if (decode != o.decode || default_image_color != o.default_image_color || strip_row_counts != o.strip_row_counts ||
        image_layer != o.image_layer)
        return false;
    if (bad_fax_lines != o.bad_fax_lines || consecutive_bad_fax_lines != o.consecutive_bad_fax_lines ||
        clean_fax_data != o.clean_fax_data || indexed != o.indexed)
        return false;
    return global_parameters && o.global_parameters && *global_parameters == *o.global_parameters;
}

uint64_t RstTIFFFXHeader::strips_per_image(uint32_t width, uint32_t height) {
    if (!strip_row_counts.empty()) return strip_row_counts.size();
    return RstTIFF6Header::strips_per_image(width, height);
}

bool RstTIFFFXHeader::is_mask_layer() const {
    return (new_subfile_type & kSubfileMixedRaster) != 0 && image_layer.size() > 1 && image_layer[0] == kLayerMask;
}

bool RstTIFFFXHeader::is_background_layer() const {
    return image_layer.size() == 2 && image_layer[0] == kLayerBackground;
}

bool RstTIFFFXHeader::is_foreground_layer() const {
    return image_layer.size() == 2 && image_layer[0] == kLayerForeground;
}

bool RstTIFFFXHeader::uses_mr_or_mmr() const {
    if (is_mrc_layer()) return false;
    return (compression_ == kCompressionCCITTT4 && (t4_options & kT4TwoDimensional) != 0) ||
           compression_ == kCompressionCCITTT6;
}

bool RstTIFFFXHeader::uses_mh() const {
    return !is_mrc_layer() && compression_ == kCompressionCCITTT4 && (t4_options & kT4TwoDimensional) == 0;
}
