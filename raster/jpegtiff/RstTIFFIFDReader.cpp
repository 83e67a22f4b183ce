// Interpreting TIFF directories: field-type rules and the tag tables of TIFF 6.0 pages,
// TIFF-FX pages and global-parameters directories.
#include "RstTIFFIFDReader.h"

#include <cmath>
#include <new>
#include <string>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

// Field-type bits.
constexpr uint32_t kB = 1, kA = 2, kS = 4, kL = 8, kR = 16, kSB = 32, kU = 64, kSR = 512, kI = 4096;

struct Rule {
    uint32_t accepted;
    uint32_t tolerated;
};

constexpr Rule kRuleS{kS, kL};
constexpr Rule kRuleL{kL, kS};
constexpr Rule kRuleSL{kS | kL, 0};
constexpr Rule kRuleA{kA, kB | kSB | kU};
constexpr Rule kRuleB{kB, kA | kS | kL | kU};
constexpr Rule kRuleU{kU, kB | kA | kS | kL};
constexpr Rule kRuleR{kR, kSR};
constexpr Rule kRuleSR{kSR, kR};
constexpr Rule kRuleBS{kB | kS, kL | kU};
constexpr Rule kRuleBSL{kB | kS | kL, kU};
constexpr Rule kRuleO{kL | kI, kS};
constexpr Rule kRuleLR{kL | kR, kS | kSR};

// A page directory's entry: a refused type is an error only on a tag the decoding needs.
bool check(const Rule& r, const RstReadTIFFIFDEntry& e) {
    return RstTIFFIFDReader::check_page_tag_type(r.accepted, r.tolerated, e);
}

// The tags whose values decide how a page's pixels are found and decoded: its size, samples and
// colour, where its strips (or tiles, refused by name) lie and how they are coded, predicted and
// ordered, its JPEG streams and tables, its chroma subsampling, and whether it is a mixed-raster
// layer. A field of a type such a tag does not take fails the page; any other is left aside.
constexpr uint32_t kTagsDecodingNeeds[] = {
    RstTIFF6Types::kNewSubfileType, RstTIFF6Types::kImageWidth, RstTIFF6Types::kImageLength,
    RstTIFF6Types::kBitsPerSample, RstTIFF6Types::kCompression, RstTIFF6Types::kPhotometricInterpretation,
    RstTIFF6Types::kFillOrder, RstTIFF6Types::kStripOffsets, RstTIFF6Types::kSamplesPerPixel,
    RstTIFF6Types::kRowsPerStrip, RstTIFF6Types::kStripByteCounts, RstTIFF6Types::kPlanarConfiguration,
    RstTIFF6Types::kT4Options, RstTIFF6Types::kT6Options, RstTIFF6Types::kPredictor, RstTIFF6Types::kColorMap,
    RstTIFF6Types::kTileWidth, RstTIFF6Types::kTileLength, RstTIFF6Types::kTileOffsets,
    RstTIFF6Types::kTileByteCounts, RstTIFF6Types::kExtraSamples, RstTIFF6Types::kSampleFormat,
    RstTIFF6Types::kJPEGTables, RstTIFF6Types::kJPEGInterchangeFormat, RstTIFF6Types::kJPEGInterchangeFormatLength,
    RstTIFF6Types::kJPEGQTables, RstTIFF6Types::kJPEGDCTables, RstTIFF6Types::kJPEGACTables,
    RstTIFF6Types::kYCbCrSubSampling, RstTIFFFXTypes::kStripRowCounts, RstTIFFFXTypes::kImageLayer,
};

uint32_t scalar(const RstReadTIFFIFDEntry& e) { return static_cast<uint32_t>(e.single_value()); }

// The names of the tags the page and global-parameters readers know, for the refusal of a type.
struct TagName {
    uint16_t tag;
    const char* name;
};

constexpr TagName kTagNames[] = {
    {254, "NewSubfileType"}, {255, "SubfileType"}, {256, "ImageWidth"}, {257, "ImageLength"},
    {258, "BitsPerSample"}, {259, "Compression"}, {262, "PhotometricInterpretation"}, {263, "Threshholding"},
    {264, "CellWidth"}, {265, "CellLength"}, {266, "FillOrder"}, {269, "DocumentName"},
    {270, "ImageDescription"}, {271, "Make"}, {272, "Model"}, {273, "StripOffsets"}, {274, "Orientation"},
    {277, "SamplesPerPixel"}, {278, "RowsPerStrip"}, {279, "StripByteCounts"}, {280, "MinSampleValue"},
    {281, "MaxSampleValue"}, {282, "XResolution"}, {283, "YResolution"}, {284, "PlanarConfiguration"},
    {285, "PageName"}, {286, "XPosition"}, {287, "YPosition"}, {288, "FreeOffsets"}, {289, "FreeByteCounts"},
    {290, "GrayResponseUnit"}, {291, "GrayResponseCurve"}, {292, "T4Options"}, {293, "T6Options"},
    {296, "ResolutionUnit"}, {297, "PageNumber"}, {301, "TransferFunction"}, {305, "Software"},
    {306, "DateTime"}, {315, "Artist"}, {316, "HostComputer"}, {317, "Predictor"}, {318, "WhitePoint"},
    {319, "PrimaryChromaticities"}, {320, "ColorMap"}, {321, "HalftoneHints"}, {322, "TileWidth"},
    {323, "TileLength"}, {324, "TileOffsets"}, {325, "TileByteCounts"}, {326, "BadFaxLines"},
    {327, "CleanFaxData"}, {328, "ConsecutiveBadFaxLines"}, {330, "SubIFDs"}, {332, "InkSet"},
    {333, "InkNames"}, {334, "NumberOfInks"}, {336, "DotRange"}, {337, "TargetPrinter"},
    {338, "ExtraSamples"}, {339, "SampleFormat"}, {340, "SMinSampleValue"}, {341, "SMaxSampleValue"},
    {342, "TransferRange"}, {346, "Indexed"}, {347, "JPEGTables"}, {400, "GlobalParametersIFD"},
    {401, "ProfileType"}, {402, "FaxProfile"}, {403, "CodingMethods"}, {404, "VersionYear"},
    {405, "ModeNumber"}, {433, "Decode"}, {434, "DefaultImageColor"}, {512, "JPEGProc"},
    {513, "JPEGInterchangeFormat"}, {514, "JPEGInterchangeFormatLength"}, {515, "JPEGRestartInterval"},
    {517, "JPEGLosslessPredictors"}, {518, "JPEGPointTransforms"}, {519, "JPEGQTables"},
    {520, "JPEGDCTables"}, {521, "JPEGACTables"}, {529, "YCbCrCoefficients"}, {530, "YCbCrSubSampling"},
    {531, "YCbCrPositioning"}, {532, "ReferenceBlackWhite"}, {559, "StripRowCounts"}, {33432, "Copyright"},
    {34675, "InterColorProfile"}, {34732, "ImageLayer"},
};

constexpr const char* kTypeNames[] = {"BYTE",     "ASCII",  "SHORT", "LONG",   "RATIONAL", "SBYTE", "UNDEFINED",
                                      "SSHORT",   "SLONG",  "SRATIONAL", "FLOAT", "DOUBLE", "IFD"};

// "tag 259 (Compression) of field type 2 (ASCII)": the entry a refused type is found in.
std::string entry_text(const RstReadTIFFIFDEntry& e) {
    std::string text = "tag " + std::to_string(e.tag);
    for (const TagName& t : kTagNames)
        if (t.tag == e.tag) text += std::string(" (") + t.name + ")";
    text += " of field type " + std::to_string(e.type);
    if (e.type >= 1 && e.type <= 13) text += std::string(" (") + kTypeNames[e.type - 1] + ")";
    return text;
}

}  // namespace

uint32_t RstTIFFIFDReader::type_bit(uint32_t type) {
    return type >= 1 && type <= 13 ? 1u << (type - 1) : kL;
}

bool RstTIFFIFDReader::check_tag_type(uint32_t accepted, uint32_t tolerated, const RstReadTIFFIFDEntry& e) {
    const uint32_t bit = type_bit(e.type);
    if (bit & accepted) return true;
    if (bit & tolerated) {
        rst_report(-RST_ERROR_INCONSISTENT, "RstTIFFIFDReader::check_tag_type()");
        return true;
    }
    const std::string text = "RstTIFFIFDReader::check_tag_type() - " + entry_text(e) + " is not accepted.";
    rst_report(RST_ERROR_INCONSISTENT, text.c_str());
    return false;
}

bool RstTIFFIFDReader::decoding_needs(uint32_t tag) {
    for (uint32_t t : kTagsDecodingNeeds)
        if (t == tag) return true;
    return false;
}

bool RstTIFFIFDReader::check_page_tag_type(uint32_t accepted, uint32_t tolerated, const RstReadTIFFIFDEntry& e) {
    if (decoding_needs(e.tag) || (type_bit(e.type) & (accepted | tolerated)))
        return check_tag_type(accepted, tolerated, e);
    // As libtiff ignores such a field: the page reads without it, its field keeps its default.
    const std::string text = "RstTIFFIFDReader::check_tag_type() - " + entry_text(e) +
                             " is left aside: the page's decoding does not need it.";
    rst_report(-RST_ERROR_INCONSISTENT, text.c_str());
    return false;
}

bool RstTIFFIFDReader::read(RstTIFFDataInput& in, int8_t level) {
    const bool ok = directory_.read(in, reports_errors()) > 0;
    for (const RstReadTIFFIFDEntry& e : directory_.entries())
        if (e.state == RstReadTIFFIFDEntry::kRead) (void)read_tag(e, in);
    const bool valid = validate_consistency(level, in);
    return ok && valid;
}

bool RstTIFF6IFDReader::read_tag(const RstReadTIFFIFDEntry& e, RstTIFFDataInput& in) {
    RstTIFF6Header& h = header_;
    // Each case: the rule, then the value into its field; a refused type stores nothing.
    const auto with = [&](const Rule& r, auto&& store) {
        if (check(r, e)) store();
        return true;
    };
    switch (e.tag) {
    case RstTIFF6Types::kNewSubfileType: return with(kRuleL, [&] { h.new_subfile_type = scalar(e); });
    case RstTIFF6Types::kSubfileType: return with(kRuleS, [&] { h.subfile_type = scalar(e); });
    case RstTIFF6Types::kImageWidth: return with(kRuleSL, [&] { h.image_width = scalar(e); });
    case RstTIFF6Types::kImageLength: return with(kRuleSL, [&] { h.image_length = scalar(e); });
    case RstTIFF6Types::kBitsPerSample: return with(kRuleS, [&] { (void)e.read_values(in, h.bits_per_sample); });
    case RstTIFF6Types::kCompression: return with(kRuleS, [&] { h.set_compression(scalar(e)); });
    case RstTIFF6Types::kPhotometricInterpretation:
        return with(kRuleS, [&] { h.photometric_interpretation = scalar(e); });
    case RstTIFF6Types::kThreshholding: return with(kRuleS, [&] { h.threshholding = scalar(e); });
    case RstTIFF6Types::kCellWidth: return with(kRuleS, [&] { h.cell_width = scalar(e); });
    case RstTIFF6Types::kCellLength: return with(kRuleS, [&] { h.cell_length = scalar(e); });
    case RstTIFF6Types::kFillOrder: return with(kRuleS, [&] { h.fill_order = scalar(e); });
    case RstTIFF6Types::kDocumentName: return with(kRuleA, [&] { (void)e.read_values(in, h.document_name); });
    case RstTIFF6Types::kImageDescription:
        return with(kRuleA, [&] { (void)e.read_values(in, h.image_description); });
    case RstTIFF6Types::kMake: return with(kRuleA, [&] { (void)e.read_values(in, h.make); });
    case RstTIFF6Types::kModel: return with(kRuleA, [&] { (void)e.read_values(in, h.model); });
    case RstTIFF6Types::kStripOffsets: return with(kRuleSL, [&] { (void)e.read_values(in, h.strip_offsets); });
    case RstTIFF6Types::kOrientation: return with(kRuleS, [&] { h.orientation = scalar(e); });
    case RstTIFF6Types::kSamplesPerPixel: return with(kRuleS, [&] { h.samples_per_pixel = scalar(e); });
    case RstTIFF6Types::kRowsPerStrip: return with(kRuleSL, [&] { h.set_rows_per_strip(scalar(e)); });
    case RstTIFF6Types::kStripByteCounts:
        return with(kRuleSL, [&] { (void)e.read_values(in, h.strip_byte_counts); });
    case RstTIFF6Types::kMinSampleValue: return with(kRuleS, [&] { (void)e.read_values(in, h.min_sample_value); });
    case RstTIFF6Types::kMaxSampleValue: return with(kRuleS, [&] { (void)e.read_values(in, h.max_sample_value); });
    case RstTIFF6Types::kXResolution: return with(kRuleR, [&] { (void)e.read_value(in, h.x_resolution_rational); });
    case RstTIFF6Types::kYResolution: return with(kRuleR, [&] { (void)e.read_value(in, h.y_resolution_rational); });
    case RstTIFF6Types::kPlanarConfiguration: return with(kRuleS, [&] { h.planar_configuration = scalar(e); });
    case RstTIFF6Types::kPageName: return with(kRuleA, [&] { (void)e.read_values(in, h.page_name); });
    case RstTIFF6Types::kXPosition: return with(kRuleR, [&] { (void)e.read_value(in, h.x_position); });
    case RstTIFF6Types::kYPosition: return with(kRuleR, [&] { (void)e.read_value(in, h.y_position); });
    case RstTIFF6Types::kFreeOffsets: return with(kRuleL, [&] { h.free_offsets = scalar(e); });
    case RstTIFF6Types::kFreeByteCounts: return with(kRuleL, [&] { h.free_byte_counts = scalar(e); });
    case RstTIFF6Types::kGrayResponseUnit: return with(kRuleS, [&] { h.gray_response_unit = scalar(e); });
    case RstTIFF6Types::kGrayResponseCurve:
        return with(kRuleS, [&] { (void)e.read_values(in, h.gray_response_curve); });
    case RstTIFF6Types::kT4Options: return with(kRuleL, [&] { h.t4_options = scalar(e); });
    case RstTIFF6Types::kT6Options: return with(kRuleL, [&] { h.t6_options = scalar(e); });
    case RstTIFF6Types::kResolutionUnit: return with(kRuleS, [&] { h.resolution_unit = scalar(e); });
    case RstTIFF6Types::kPageNumber: return with(kRuleS, [&] { (void)e.read_values(in, h.page_number); });
    case RstTIFF6Types::kTransferFunction:
        return with(kRuleS, [&] { (void)e.read_values(in, h.transfer_function); });
    case RstTIFF6Types::kSoftware: return with(kRuleA, [&] { (void)e.read_values(in, h.software); });
    case RstTIFF6Types::kDateTime: return with(kRuleA, [&] { (void)e.read_values(in, h.date_time); });
    case RstTIFF6Types::kArtist: return with(kRuleA, [&] { (void)e.read_values(in, h.artist); });
    case RstTIFF6Types::kHostComputer: return with(kRuleA, [&] { (void)e.read_values(in, h.host_computer); });
    case RstTIFF6Types::kPredictor: return with(kRuleS, [&] { h.predictor = static_cast<uint16_t>(scalar(e)); });
    case RstTIFF6Types::kWhitePoint: return with(kRuleR, [&] { (void)e.read_values(in, h.white_point); });
    case RstTIFF6Types::kPrimaryChromaticities:
        return with(kRuleR, [&] { (void)e.read_values(in, h.primary_chromaticities); });
    case RstTIFF6Types::kColorMap: return with(kRuleS, [&] { (void)e.read_values(in, h.color_map); });
    case RstTIFF6Types::kHalftoneHints: return with(kRuleS, [&] { (void)e.read_values(in, h.halftone_hints); });
    case RstTIFF6Types::kTileWidth: return with(kRuleSL, [&] { h.tile_width = scalar(e); });
    case RstTIFF6Types::kTileLength: return with(kRuleSL, [&] { h.tile_length = scalar(e); });
    case RstTIFF6Types::kTileOffsets: return with(kRuleL, [&] { (void)e.read_values(in, h.tile_offsets); });
    case RstTIFF6Types::kTileByteCounts: return with(kRuleSL, [&] { (void)e.read_values(in, h.tile_byte_counts); });
    case RstTIFF6Types::kSubIFDs: return with(kRuleO, [&] { (void)e.read_values(in, h.sub_ifds); });
    case RstTIFF6Types::kInkSet: return with(kRuleS, [&] { h.ink_set = static_cast<uint16_t>(scalar(e)); });
    case RstTIFF6Types::kInkNames: return with(kRuleA, [&] { (void)e.read_values(in, h.ink_names); });
    case RstTIFF6Types::kNumberOfInks: return with(kRuleS, [&] { h.number_of_inks = scalar(e); });
    case RstTIFF6Types::kDotRange: return with(kRuleBS, [&] { (void)e.read_values(in, h.dot_range); });
    case RstTIFF6Types::kTargetPrinter: return with(kRuleA, [&] { (void)e.read_values(in, h.target_printer); });
    case RstTIFF6Types::kExtraSamples: return with(kRuleBS, [&] { (void)e.read_values(in, h.extra_samples); });
    case RstTIFF6Types::kSampleFormat: return with(kRuleS, [&] { (void)e.read_values(in, h.sample_format); });
    case RstTIFF6Types::kSMinSampleValue:
        return with(kRuleBSL, [&] { (void)e.read_values(in, h.s_min_sample_value); });
    case RstTIFF6Types::kSMaxSampleValue:
        return with(kRuleBSL, [&] { (void)e.read_values(in, h.s_max_sample_value); });
    case RstTIFF6Types::kTransferRange: return with(kRuleS, [&] { (void)e.read_values(in, h.transfer_range); });
    case RstTIFF6Types::kJPEGTables:
        // The abbreviated tables stream stays in the file; the JPEG strip reader puts it in
        // front of every strip.
        return with(kRuleU, [&] {
            h.jpeg_tables_offset = e.value;
            h.jpeg_tables_length = e.count;
        });
    case RstTIFF6Types::kJPEGProc: return with(kRuleS, [&] { h.jpeg_proc = scalar(e); });
    case RstTIFF6Types::kJPEGInterchangeFormat: return with(kRuleL, [&] { h.jpeg_interchange_format = scalar(e); });
    case RstTIFF6Types::kJPEGInterchangeFormatLength:
        return with(kRuleL, [&] { h.jpeg_interchange_format_length = scalar(e); });
    case RstTIFF6Types::kJPEGRestartInterval: return with(kRuleS, [&] { h.jpeg_restart_interval = scalar(e); });
    case RstTIFF6Types::kJPEGLosslessPredictors:
        return with(kRuleS, [&] { (void)e.read_values(in, h.jpeg_lossless_predictors); });
    case RstTIFF6Types::kJPEGPointTransforms:
        return with(kRuleS, [&] { (void)e.read_values(in, h.jpeg_point_transforms); });
    case RstTIFF6Types::kJPEGQTables: return with(kRuleL, [&] { (void)e.read_values(in, h.jpeg_q_tables); });
    case RstTIFF6Types::kJPEGDCTables: return with(kRuleL, [&] { (void)e.read_values(in, h.jpeg_dc_tables); });
    case RstTIFF6Types::kJPEGACTables: return with(kRuleL, [&] { (void)e.read_values(in, h.jpeg_ac_tables); });
    case RstTIFF6Types::kYCbCrCoefficients:
        return with(kRuleR, [&] { (void)e.read_values(in, h.ycbcr_coefficients); });
    case RstTIFF6Types::kYCbCrSubSampling:
        return with(kRuleS, [&] { (void)e.read_values(in, h.ycbcr_subsampling); });
    case RstTIFF6Types::kYCbCrPositioning: return with(kRuleS, [&] { h.ycbcr_positioning = scalar(e); });
    case RstTIFF6Types::kReferenceBlackWhite:
        return with(kRuleLR, [&] {
            std::vector<RstRational>& pairs = h.reference_black_white;
            std::vector<uint32_t>& values = h.reference_black_white_values;
            try {
                if (e.type == RstTIFF6Types::kRational) {
                    (void)e.read_values(in, pairs);
                    values.assign(pairs.size(), 0);
                    for (size_t i = 0; i < pairs.size(); ++i)
                        if (pairs[i].denominator != 0)
                            values[i] = static_cast<uint32_t>(
                                std::trunc(static_cast<double>(pairs[i].numerator) / pairs[i].denominator + 0.5));
                } else {
                    (void)e.read_values(in, values);
                    pairs.assign(values.size(), RstRational{0, 1});
                    for (size_t i = 0; i < values.size(); ++i) pairs[i] = RstRational{values[i], 1};
                }
            } catch (const std::bad_alloc&) {
                rst_report(RST_ERROR_MEMORY, "RstTIFF6IFDReader::read_tag()", &h);
            }
        });
    case RstTIFF6Types::kCopyright: return with(kRuleA, [&] { (void)e.read_values(in, h.copyright); });
    case RstTIFF6Types::kInterColorProfile: return with(kRuleU, [&] { (void)e.read_values(in, h.icc_profile); });
    default: return false;
    }
}

bool RstTIFFGlobalParameteresReader::read_tag(const RstReadTIFFIFDEntry& e, RstTIFFDataInput& in) {
    RstTIFFGlobalParameters& p = parameters_;
    switch (e.tag) {
    case RstTIFFFXTypes::kProfileType:
        if (check(kRuleL, e)) p.profile_type = scalar(e);
        return true;
    case RstTIFFFXTypes::kFaxProfile:
        if (check(kRuleB, e)) p.fax_profile = scalar(e);
        return true;
    case RstTIFFFXTypes::kCodingMethods:
        if (check(kRuleL, e)) p.coding_methods = scalar(e);
        return true;
    case RstTIFFFXTypes::kVersionYear:
        if (check(kRuleB, e)) (void)e.read_values(in, p.version_year);
        return true;
    case RstTIFFFXTypes::kModeNumber:
        if (check(kRuleB, e)) p.mode_number = static_cast<int32_t>(scalar(e));
        return true;
    default: return false;
    }
}

bool RstTIFFFXIFDReader::read_tag(const RstReadTIFFIFDEntry& e, RstTIFFDataInput& in) {
    if (RstTIFF6IFDReader::read_tag(e, in)) return true;
    // Global-parameter tags count in the page only after tag 400 (entries come in tag order).
    if (fx_.global_parameters_ifd != 0) {
        RstTIFFGlobalParameteresReader* g = globalparam_reader();
        if (g && g->read_tag(e, in)) return true;
    }
    RstTIFFFXHeader& h = fx_;
    switch (e.tag) {
    case RstTIFFFXTypes::kBadFaxLines:
        if (check(kRuleSL, e)) h.bad_fax_lines = scalar(e);
        return true;
    case RstTIFFFXTypes::kCleanFaxData:
        if (check(kRuleS, e)) h.clean_fax_data = scalar(e);
        return true;
    case RstTIFFFXTypes::kConsecutiveBadFaxLines:
        if (check(kRuleSL, e)) h.consecutive_bad_fax_lines = scalar(e);
        return true;
    case RstTIFFFXTypes::kIndexed:
        if (check(kRuleS, e)) h.indexed = scalar(e);
        return true;
    case RstTIFFFXTypes::kGlobalParametersIFD:
        if (check(kRuleO, e)) h.global_parameters_ifd = scalar(e);
        return true;
    case RstTIFFFXTypes::kDecode:
        if (check(kRuleSR, e)) (void)read_decode_values(in, e, h.decode);
        return true;
    case RstTIFFFXTypes::kDefaultImageColor:
        if (check(kRuleS, e)) (void)e.read_values(in, h.default_image_color);
        return true;
    case RstTIFFFXTypes::kStripRowCounts:
        if (check(kRuleL, e)) (void)e.read_values(in, h.strip_row_counts);
        return true;
    case RstTIFFFXTypes::kImageLayer:
        if (check(kRuleSL, e)) (void)e.read_values(in, h.image_layer);
        return true;
    default: return false;
    }
}

bool RstTIFFFXIFDReader::read_decode_values(RstTIFFDataInput& in, const RstReadTIFFIFDEntry& e,
                                            std::vector<RstSRational>& decode) {
    const uint32_t pairs = e.count / 2;
    if (!e.values_within(in, uint64_t{pairs} * 16)) return false;
    try {
        decode.assign(size_t{pairs} * 2, RstSRational{0, 1});
    } catch (const std::bad_alloc&) {
        decode.clear();
    }
    if (decode.size() != size_t{pairs} * 2) {
        rst_report(RST_ERROR_MEMORY, "RstReadTIFFHeader::read_decode_values()");
        return false;
    }
    in.seek(static_cast<int>(e.value));
    for (RstSRational& r : decode) {
        uint32_t n = 0, d = 0;
        if (!in.read_value(&n, 4) || !in.read_value(&d, 4)) return false;
        r.numerator = static_cast<int32_t>(n);
        r.denominator = static_cast<int32_t>(d);
    }
    return true;
}

RstTIFFGlobalParameteresReader* RstTIFFFXIFDReader::globalparam_reader() {
    if (global_reader_) return global_reader_.get();
    if (!fx_.global_parameters) {
        try {
            fx_.global_parameters = RstCountedPtr<RstTIFFGlobalParameters>(new RstTIFFGlobalParameters);
        } catch (const std::bad_alloc&) {
        }
    }
    if (!fx_.global_parameters) {
        rst_report(RST_ERROR_MEMORY, "RstTIFFFXIFDReader::globalparam_reader", &fx_);
        return nullptr;
    }
    global_reader_.reset(new (std::nothrow) RstTIFFGlobalParameteresReader(directory_, *fx_.global_parameters));
    if (!global_reader_) rst_report(RST_ERROR_MEMORY, "RstTIFFFXIFDReader::globalparam_reader()", &fx_);
    return global_reader_.get();
}

bool RstTIFFFXIFDReader::read(RstTIFFDataInput& in, int8_t level) {
    if (!RstTIFFIFDReader::read(in, level)) return false;
    if (fx_.global_parameters_ifd == 0) return true;
    return read_global_parameters(in, fx_.global_parameters_ifd);
}

bool RstTIFFFXIFDReader::read_global_parameters(RstTIFFDataInput& in, uint32_t offset) {
    const int size = in.size();
    in.seek(offset > static_cast<uint32_t>(size > 0 ? size : 0) ? size : static_cast<int>(offset));
    RstReadTIFFGlobalParameters* read = new (std::nothrow) RstReadTIFFGlobalParameters(in, fx_.byte_order);
    if (!read) {
        fx_.status = RST_ERROR_MEMORY;
        return false;
    }
    // The file's directory replaces what the page directory itself held, or drops it when it
    // could not be read.
    if (read->status < 1) {
        delete read;
        fx_.global_parameters = RstCountedPtr<RstTIFFGlobalParameters>();
    } else {
        fx_.global_parameters = RstCountedPtr<RstTIFFGlobalParameters>(read);
    }
    global_reader_.reset();
    return true;
}

RstReadTIFFGlobalParameters::RstReadTIFFGlobalParameters(RstTIFFDataInput& in, uint32_t byte_order) {
    if (!read_ifd(&in, byte_order, static_cast<uint32_t>(in.tell()), kTIFFValidateTolerant) && status > 0) status = 0;
}

RstTIFFIFDReader* RstReadTIFFGlobalParameters::reader() {
    if (!reader_) {
        reader_.reset(new (std::nothrow) RstTIFFGlobalParameteresReader(directory_, *this));
        if (!reader_) rst_report(RST_ERROR_MEMORY, "RstReadTIFFGlobalParameters::reader()");
    }
    return reader_.get();
}
