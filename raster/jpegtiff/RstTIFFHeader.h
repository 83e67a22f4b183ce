// The TIFF tag model: one typed object per image file directory. RstTIFF6Header holds every
// TIFF 6.0 field the library knows, RstTIFFFXHeader adds the fax and mixed-raster fields and a
// share of the file's global parameters, RstTIFFGlobalParameters is the global-parameters IFD.
// Readers fill these objects, the writer turns them into directories; nothing else holds tag
// values. The conversions to the pipeline's header, coding options and colour maps are in
// RstTIFFHeaderConversion.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RstCodingOption.h"
#include "RstCountedPtr.h"
#include "RstHeader.h"
#include "RstJPEGTableSet.h"
#include "RstPrivateHeader.h"
#include "RstTIFFTypes.h"
#include "RstStripLayoutArray.h"

class RstTIFF6Header : public RstPrivateHeader, public RstTIFF6Types {
public:
    explicit RstTIFF6Header(uint32_t byte_order = kLittleEndian);
    RstTIFF6Header(const RstTIFF6Header&) = default;
    RstTIFF6Header& operator=(const RstTIFF6Header&) = default;
    ~RstTIFF6Header() override = default;

    // Every tag member but subfile_type, every list but the offset lists and the rational form
    // of ReferenceBlackWhite; not the byte order, the status or the caches.
    bool operator==(const RstTIFF6Header& other) const;

    // The rows per strip; a stored 0 (one strip for the whole image) becomes image_length first.
    uint32_t rows_per_strip();
    // The RowsPerStrip member as it stands.
    uint32_t stored_rows_per_strip() const { return rows_per_strip_; }
    void set_rows_per_strip(uint32_t rows) { rows_per_strip_ = rows; }

    // 1 while the height is not yet known (0xFFFFFFFF), else the slot below.
    uint64_t strips_per_image();
    // ceil(height / rows_per_strip()), in 64 bits; 0 when there are no rows per strip (an
    // image of height 0). The width is not used.
    virtual uint64_t strips_per_image(uint32_t width, uint32_t height);
    // One row count per entry of strip_offsets: rows_per_strip() each, the last the rows that
    // remain; a strip past the image's end has 0 rows. False after -1 when out cannot be sized.
    virtual bool row_counts(std::vector<uint32_t>& out);

    // (image_width × bits of one pixel + 7) / 8, in 64 bits.
    uint64_t bytes_per_row() const;
    bool is_tiled() const { return tile_width != 0; }
    bool is_little_endian() const { return byte_order == kLittleEndian; }

    uint32_t compression() const { return compression_; }
    void set_compression(uint32_t code) { compression_ = code; }

    // --- Conversions (RstTIFFHeaderConversion.cpp) ---

    // The raster header, recomputed on every call into the rst_header cache.
    const RstHeader& header();
    // Width, height, bits (-303 when the samples differ), samples, encode type, colour type,
    // and the colour map unless the colour type is a gray one.
    void rst_header(RstHeader& out);
    // The encode type of the compression; -1 after warning 14 for an unknown code.
    int32_t encode_type() const;
    // The colour type of the photometric interpretation; none after -304.
    const RstColorType* rst_color_type() const;
    // The photometric interpretation for a raster; 2 after -304 for a colour type TIFF lacks.
    static uint32_t photometric_for(const RstHeader& h);
    // The colour map built from color_map (8 bits, 3 components, high bytes), cached; none when
    // color_map is empty.
    RstCountedPtr<RstColormap> rst_colormap();
    // Makes map this header's colour map and fills color_map from it (each component × 257).
    // -5 without bits_per_sample, -50 for a map that is not 8-bit RGB or has more entries
    // than 2^bits.
    void rst_colormap(const RstCountedPtr<RstColormap>& map);
    // The coding option of the compression, built anew each call; none for compressions
    // without one.
    RstCountedPtr<RstCodingOption> coding_option();
    // Compression (and the T.4 dimension bit) for a writer option's coding kind; -2 for a kind
    // TIFF cannot hold.
    void set_coding_kind(int32_t kind);
    // Whole dots per inch (inch or centimetre units; 0 for others and for a zero denominator).
    uint32_t x_resolution() const;
    uint32_t y_resolution() const;
    // The strips of an image read from a file, built once; -50 for a tiled image.
    RstCountedPtr<RstStripLayoutArray> strip_layouts();

    bool is_uncompressed() const { return compression_ == kCompressionNone; }
    bool is_ccitt_rle() const { return compression_ == kCompressionCCITTRLE; }
    bool is_ccitt() const { return compression_ >= kCompressionCCITTRLE && compression_ <= kCompressionCCITTT6; }
    bool is_jpeg() const { return compression_ == kCompressionOldJPEG || compression_ == kCompressionJPEG; }
    bool is_jbig_t85() const { return compression_ == kCompressionJBIGT85; }
    bool is_jbig_t43() const { return compression_ == kCompressionJBIGT43; }

    // --- Tag members, in declaration order ---
    uint32_t image_width = 0;
    uint32_t image_length = 0;  // 0xFFFFFFFF: height not yet known
    uint32_t samples_per_pixel = 1;
    uint32_t jpeg_interchange_format = 0;

protected:
    uint32_t compression_ = kCompressionNone;

public:
    uint32_t photometric_interpretation = kPhotometricWhiteIsZero;
    std::vector<uint32_t> sub_ifds;
    std::vector<uint32_t> strip_offsets;
    std::vector<uint32_t> tile_offsets;
    std::string image_description;
    std::string model;
    std::vector<uint16_t> ycbcr_subsampling;
    std::vector<uint16_t> bits_per_sample{1};
    std::vector<uint16_t> min_sample_value;
    std::string document_name;
    std::string make;
    std::vector<uint32_t> strip_byte_counts;
    std::vector<uint16_t> max_sample_value;
    std::vector<uint32_t> tile_byte_counts;
    uint32_t new_subfile_type = 0;
    uint32_t subfile_type = 0;  // 0 until a reader sets it
    uint32_t cell_width = 0;
    uint32_t cell_length = 0;

protected:
    uint32_t rows_per_strip_ = 0;  // 0: one strip for the whole image

public:
    uint32_t free_byte_counts = 0;
    uint32_t free_offsets = 0;
    uint32_t t4_options = 0;
    uint32_t t6_options = 0;
    uint16_t predictor = 0;
    uint32_t tile_width = 0;
    uint32_t tile_length = 0;
    uint16_t ink_set = 0;
    uint32_t number_of_inks = 0;
    uint32_t jpeg_interchange_format_length = 0;
    uint32_t jpeg_restart_interval = 0;
    uint32_t jpeg_tables_offset = 0;
    uint32_t jpeg_tables_length = 0;  // bytes of the JPEGTables stream as read
    uint32_t byte_order;
    uint32_t gray_response_unit = 2;
    uint32_t jpeg_proc = 1;
    uint32_t planar_configuration = 1;
    uint32_t orientation = 1;
    uint32_t fill_order = 1;
    uint32_t threshholding = 1;
    uint32_t ycbcr_positioning = 1;
    uint32_t resolution_unit = kUnitInch;
    RstCountedPtr<RstStripLayoutArray> strip_layouts_cache;
    uint8_t jpeg_length_unreliable = 0;  // JPEGInterchangeFormatLength does not fit the strip
    // A fax page marked black-is-zero, read as white-is-zero: its decoded bits are inverted, so
    // that the page keeps the look its own marking gives it.
    uint8_t fax_bits_inverted = 0;
    RstCountedPtr<RstJPEGTableSet> jpeg_tables;  // parsed from JPEGTables
    RstHeader rst_header_cache;
    RstCountedPtr<RstCodingOption> last_coding_option;
    RstCountedPtr<RstColormap> rst_colormap_cache;
    std::vector<uint32_t> jpeg_q_tables;
    std::vector<uint32_t> jpeg_dc_tables;
    std::vector<uint32_t> jpeg_ac_tables;
    RstRational x_resolution_rational;
    RstRational y_resolution_rational;
    RstRational x_position;
    RstRational y_position;
    std::vector<RstRational> reference_black_white;
    std::string software;
    std::string artist;
    std::string target_printer;
    std::string copyright;
    std::string ink_names;
    std::string host_computer;
    std::string date_time;
    std::vector<RstRational> primary_chromaticities;
    std::vector<RstRational> white_point;
    std::vector<RstRational> ycbcr_coefficients;
    std::vector<uint16_t> jpeg_lossless_predictors;
    std::vector<uint16_t> sample_format;
    std::vector<uint16_t> dot_range;
    std::vector<uint16_t> color_map;  // all red values, then all green, then all blue
    std::vector<uint16_t> transfer_function;
    std::vector<uint16_t> gray_response_curve;
    std::string page_name;
    std::vector<uint32_t> s_min_sample_value;
    std::vector<uint32_t> reference_black_white_values;
    std::vector<uint16_t> jpeg_point_transforms;
    std::vector<uint16_t> transfer_range;
    std::vector<uint16_t> extra_samples;
    std::vector<uint16_t> halftone_hints;
    std::vector<uint16_t> page_number;
    std::vector<uint32_t> s_max_sample_value;
    int32_t status = 1;
    std::vector<uint8_t> icc_profile;
};

// The global-parameters IFD of a TIFF-FX file.
class RstTIFFGlobalParameters : public RstTIFFFXTypes, public RstTIFF6Types {
public:
    static constexpr int32_t kModeAbsent = -1;

    RstTIFFGlobalParameters() = default;
    RstTIFFGlobalParameters(const RstTIFFGlobalParameters&) = default;
    RstTIFFGlobalParameters& operator=(const RstTIFFGlobalParameters&) = default;
    virtual ~RstTIFFGlobalParameters() = default;

    // The five values (VersionYear byte for byte).
    bool operator==(const RstTIFFGlobalParameters& other) const;
    // Copies the five values only.
    void assign_values(const RstTIFFGlobalParameters& other);

    uint32_t coding_methods = 0;
    uint32_t fax_profile = 0;
    int32_t mode_number = kModeAbsent;
    uint32_t profile_type = 0;
    std::vector<uint8_t> version_year;
};

class RstTIFFFXHeader : public RstTIFF6Header, public RstTIFFFXTypes {
public:
    explicit RstTIFFFXHeader(uint32_t byte_order = kLittleEndian);
    RstTIFFFXHeader(const RstTIFFFXHeader&) = default;
    RstTIFFFXHeader& operator=(const RstTIFFFXHeader&) = default;
    ~RstTIFFFXHeader() override = default;

    // The TIFF 6.0 part, the TIFF-FX lists and scalars, and global parameters held by both and
    // equal: two headers of which either holds none are never equal.
    bool operator==(const RstTIFFFXHeader& other) const;

    using RstTIFF6Header::strips_per_image;
    // The entries of strip_row_counts when it has any, else the TIFF 6.0 rule.
    uint64_t strips_per_image(uint32_t width, uint32_t height) override;
    // None here; the writer header makes its own kind.
    virtual RstCountedPtr<RstTIFFGlobalParameters> new_global_parameters() { return {}; }
    const RstCountedPtr<RstTIFFGlobalParameters>& get_global_parameters() const { return global_parameters; }

    // Mixed-raster layer images: the mask needs the mixed-raster subfile bit and a layer list
    // of two or more entries, background and foreground exactly two.
    bool is_mask_layer() const;
    bool is_background_layer() const;
    bool is_foreground_layer() const;
    bool is_mrc_layer() const { return is_mask_layer() || is_background_layer() || is_foreground_layer(); }

    // The readers' choice of decoding path; all false for a layer image.
    bool uses_jbig_t85() const { return !is_mrc_layer() && is_jbig_t85(); }
    bool uses_jbig_t43() const { return !is_mrc_layer() && is_jbig_t43(); }
    bool uses_jpeg() const { return !is_mrc_layer() && compression_ == kCompressionJPEG; }
    bool uses_mr_or_mmr() const;
    bool uses_mh() const;

    uint32_t global_parameters_ifd = 0;
    std::vector<uint32_t> image_layer;  // (layer, order within the layer)
    std::vector<uint32_t> strip_row_counts;
    RstCountedPtr<RstTIFFGlobalParameters> global_parameters;
    uint32_t bad_fax_lines = kAbsent;
    uint32_t consecutive_bad_fax_lines = kAbsent;
    uint32_t clean_fax_data = kAbsent;
    uint32_t indexed = 0;
    std::vector<uint16_t> default_image_color;
    std::vector<RstSRational> decode;  // (minimum, maximum) per sample
};
