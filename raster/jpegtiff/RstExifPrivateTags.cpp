// The Exif private tags: unset values, the tag table with its type rules, the Exif defaults,
// and the raw directories.
#include "RstExifPrivateTags.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

uint32_t bit(uint32_t type) { return RstTIFFIFDReader::type_bit(type); }

struct Rule {
    uint32_t accepted;
    uint32_t tolerated;
};

const Rule kRuleS{bit(RstTIFF6Types::kShort), bit(RstTIFF6Types::kLong)};
const Rule kRuleL{bit(RstTIFF6Types::kLong), bit(RstTIFF6Types::kShort)};
const Rule kRuleSL{bit(RstTIFF6Types::kShort) | bit(RstTIFF6Types::kLong), 0};
const Rule kRuleA{bit(RstTIFF6Types::kAscii),
                  bit(RstTIFF6Types::kByte) | bit(RstTIFF6Types::kSByte) | bit(RstTIFF6Types::kUndefined)};
const Rule kRuleU{bit(RstTIFF6Types::kUndefined), bit(RstTIFF6Types::kByte) | bit(RstTIFF6Types::kAscii) |
                                                      bit(RstTIFF6Types::kShort) | bit(RstTIFF6Types::kLong)};
const Rule kRuleR{bit(RstTIFF6Types::kRational), bit(RstTIFF6Types::kSRational)};
const Rule kRuleSR{bit(RstTIFF6Types::kSRational), bit(RstTIFF6Types::kRational)};

RstRational unset_rational(uint32_t v) { return RstRational::from_real(static_cast<double>(v)); }
RstSRational unset_srational(int32_t v) { return RstSRational::from_real(static_cast<double>(v)); }

int32_t scalar(const RstReadTIFFIFDEntry& e) { return static_cast<int32_t>(e.single_value()); }

// Both kinds of rational are two 32-bit words in the file; the signed field takes them as
// they stand.
void read_signed(const RstReadTIFFIFDEntry& e, RstTIFFDataInput& in, RstSRational& out) {
    RstRational r{static_cast<uint32_t>(out.numerator), static_cast<uint32_t>(out.denominator)};
    if (!e.read_value(in, r)) return;
    out.numerator = static_cast<int32_t>(r.numerator);
    out.denominator = static_cast<int32_t>(r.denominator);
}

}  // namespace

void RstExif21PrivateTags::reset() {
    exif_version = {0x30, 0x32, 0x32, 0x30};
    flashpix_version.clear();
    components_configuration.clear();
    subject_location.clear();
    color_space = kColorSpaceUnset;
    pixel_x_dimension = kUnset;
    pixel_y_dimension = kUnset;
    exposure_program = kUnset;
    metering_mode = kUnset;
    light_source = kUnset;
    flash = kUnset;
    focal_plane_resolution_unit = kUnset;
    sensing_method = kUnset;
    file_source = kUnset;
    scene_type = kUnset;
    interoperability_ifd_pointer = 0;
    maker_note.clear();
    user_comment.clear();
    related_sound_file.clear();
    date_time_original.clear();
    date_time_digitized.clear();
    sub_sec_time.clear();
    sub_sec_time_original.clear();
    sub_sec_time_digitized.clear();
    exposure_time = unset_rational(kRationalUnset);
    f_number = unset_rational(kRationalUnset);
    spectral_sensitivity.clear();
    iso_speed_ratings.clear();
    oecf.clear();
    shutter_speed_value = unset_srational(kSignedRationalUnset);
    aperture_value = unset_rational(kRationalUnset);
    brightness_value = unset_srational(kSignedRationalUnset);
    exposure_bias_value = unset_srational(kSignedRationalUnset);
    max_aperture_value = unset_rational(kRationalUnset);
    subject_distance = unset_rational(kSubjectDistanceUnset);
    focal_length = unset_rational(kRationalUnset);
    flash_energy = unset_rational(kRationalUnset);
    spatial_frequency_response.clear();
    focal_plane_x_resolution = unset_rational(kRationalUnset);
    focal_plane_y_resolution = unset_rational(kRationalUnset);
    exposure_index = unset_rational(kRationalUnset);
    cfa_pattern.clear();
    compressed_bits_per_pixel = unset_rational(kRationalUnset);
}

void RstExif22PrivateTags::reset() {
    RstExif21PrivateTags::reset();
    custom_rendered = kUnset;
    exposure_mode = kUnset;
    white_balance = kUnset;
    focal_length_in_35mm_film = kFocalLengthIn35mmFilmUnset;
    scene_capture_type = kUnset;
    gain_control = kUnset;
    contrast = kUnset;
    saturation = kUnset;
    sharpness = kUnset;
    subject_distance_range = kUnset;
    image_unique_id.clear();
    subject_area.clear();
    digital_zoom_ratio = unset_rational(kRationalUnset);
    device_setting_description.clear();
    gamma = RstRational{0, 1};
    exif_version = {0x30, 0x32, 0x32, 0x30};
}

uint32_t RstReadExifRawDirectory::read_raw(InputStorage* storage, uint32_t byte_order, uint32_t offset) {
    if (!storage) return 0;
    const int size = storage->size();
    storage->seek(offset > static_cast<uint32_t>(size > 0 ? size : 0) ? size : static_cast<int>(offset));
    RstTIFFDataInput in(storage, rst_tiff_data_order(byte_order));
    return directory_.read(in, true);
}

bool RstExifPrivateTagsReader::read_tag(const RstReadTIFFIFDEntry& e, RstTIFFDataInput& in) {
    RstExif22PrivateTags& t = tags_;
    // The value is read whatever the type test said: a refused type has been reported (and
    // raised by the default observer) already.
    const auto with = [&](const Rule& r, auto&& store) {
        (void)RstTIFFIFDReader::check_tag_type(r.accepted, r.tolerated, e);
        store();
        return true;
    };
    switch (e.tag) {
    case 36864: return with(kRuleU, [&] { (void)e.read_values(in, t.exif_version); });
    case 40960: return with(kRuleU, [&] { (void)e.read_values(in, t.flashpix_version); });
    case 37121: return with(kRuleU, [&] { (void)e.read_values(in, t.components_configuration); });
    case 41492: return with(kRuleS, [&] { (void)e.read_values(in, t.subject_location); });
    case 40961: return with(kRuleS, [&] { t.color_space = scalar(e); });
    case 40962: return with(kRuleSL, [&] { t.pixel_x_dimension = scalar(e); });
    case 40963: return with(kRuleSL, [&] { t.pixel_y_dimension = scalar(e); });
    case 34850: return with(kRuleS, [&] { t.exposure_program = scalar(e); });
    case 37383: return with(kRuleS, [&] { t.metering_mode = scalar(e); });
    case 37384: return with(kRuleS, [&] { t.light_source = scalar(e); });
    case 37385: return with(kRuleS, [&] { t.flash = scalar(e); });
    case 41488: return with(kRuleS, [&] { t.focal_plane_resolution_unit = scalar(e); });
    case 41495: return with(kRuleS, [&] { t.sensing_method = scalar(e); });
    case 41728: return with(kRuleU, [&] { t.file_source = scalar(e); });
    case 41729: return with(kRuleU, [&] { t.scene_type = scalar(e); });
    case 40965: return with(kRuleL, [&] { t.interoperability_ifd_pointer = static_cast<uint32_t>(scalar(e)); });
    case 37500: return with(kRuleU, [&] { (void)e.read_values(in, t.maker_note); });
    case 37510: return with(kRuleU, [&] { (void)e.read_values(in, t.user_comment); });
    case 40964: return with(kRuleA, [&] { (void)e.read_values(in, t.related_sound_file); });
    case 36867: return with(kRuleA, [&] { (void)e.read_values(in, t.date_time_original); });
    case 36868: return with(kRuleA, [&] { (void)e.read_values(in, t.date_time_digitized); });
    case 37520: return with(kRuleA, [&] { (void)e.read_values(in, t.sub_sec_time); });
    case 37521: return with(kRuleA, [&] { (void)e.read_values(in, t.sub_sec_time_original); });
    case 37522: return with(kRuleA, [&] { (void)e.read_values(in, t.sub_sec_time_digitized); });
    case 33434: return with(kRuleR, [&] { (void)e.read_value(in, t.exposure_time); });
    case 33437: return with(kRuleR, [&] { (void)e.read_value(in, t.f_number); });
    case 34852: return with(kRuleA, [&] { (void)e.read_values(in, t.spectral_sensitivity); });
    case 34855: return with(kRuleS, [&] { (void)e.read_values(in, t.iso_speed_ratings); });
    case 34856: return with(kRuleU, [&] { (void)e.read_values(in, t.oecf); });
    case 37377: return with(kRuleSR, [&] { read_signed(e, in, t.shutter_speed_value); });
    case 37378: return with(kRuleR, [&] { (void)e.read_value(in, t.aperture_value); });
    case 37379: return with(kRuleSR, [&] { read_signed(e, in, t.brightness_value); });
    case 37380: return with(kRuleSR, [&] { read_signed(e, in, t.exposure_bias_value); });
    case 37381: return with(kRuleR, [&] { (void)e.read_value(in, t.max_aperture_value); });
    case 37382: return with(kRuleR, [&] { (void)e.read_value(in, t.subject_distance); });
    case 37386: return with(kRuleR, [&] { (void)e.read_value(in, t.focal_length); });
    case 41483: return with(kRuleR, [&] { (void)e.read_value(in, t.flash_energy); });
    case 41484: return with(kRuleU, [&] { (void)e.read_values(in, t.spatial_frequency_response); });
    case 41486: return with(kRuleR, [&] { (void)e.read_value(in, t.focal_plane_x_resolution); });
    case 41487: return with(kRuleR, [&] { (void)e.read_value(in, t.focal_plane_y_resolution); });
    case 41493: return with(kRuleR, [&] { (void)e.read_value(in, t.exposure_index); });
    case 41730: return with(kRuleU, [&] { (void)e.read_values(in, t.cfa_pattern); });
    case 37122: return with(kRuleR, [&] { (void)e.read_value(in, t.compressed_bits_per_pixel); });
    case 41985: return with(kRuleS, [&] { t.custom_rendered = scalar(e); });
    case 41986: return with(kRuleS, [&] { t.exposure_mode = scalar(e); });
    case 41987: return with(kRuleS, [&] { t.white_balance = scalar(e); });
    case 41989: return with(kRuleS, [&] { t.focal_length_in_35mm_film = static_cast<uint16_t>(scalar(e)); });
    case 41990: return with(kRuleS, [&] { t.scene_capture_type = scalar(e); });
    case 41991: return with(kRuleS, [&] { t.gain_control = scalar(e); });
    case 41992: return with(kRuleS, [&] { t.contrast = scalar(e); });
    case 41993: return with(kRuleS, [&] { t.saturation = scalar(e); });
    case 41994: return with(kRuleS, [&] { t.sharpness = scalar(e); });
    case 41996: return with(kRuleS, [&] { t.subject_distance_range = scalar(e); });
    case 42016: return with(kRuleA, [&] { (void)e.read_values(in, t.image_unique_id); });
    case 37396: return with(kRuleS, [&] { (void)e.read_values(in, t.subject_area); });
    case 41988: return with(kRuleR, [&] { (void)e.read_value(in, t.digital_zoom_ratio); });
    case 41995: return with(kRuleU, [&] { (void)e.read_values(in, t.device_setting_description); });
    case 42240: return with(kRuleR, [&] { (void)e.read_value(in, t.gamma); });
    default: return false;
    }
}

bool RstExifPrivateTagsReader::validate_consistency(int8_t level, RstTIFFDataInput&) {
    if (level == kTIFFValidateNone) return true;
    RstExif22PrivateTags& t = tags_;
    const auto fill = [](int32_t& field, int32_t unset, int32_t value) {
        if (field == unset) field = value;
    };
    constexpr int32_t u = RstExif21PrivateTags::kUnset;
    fill(t.color_space, RstExif21PrivateTags::kColorSpaceUnset, 1);
    fill(t.exposure_program, u, 0);
    fill(t.metering_mode, u, 0);
    fill(t.light_source, u, 0);
    fill(t.focal_plane_resolution_unit, u, 2);  // inches
    fill(t.file_source, u, 3);
    fill(t.scene_type, u, 1);
    fill(t.custom_rendered, u, 0);
    fill(t.scene_capture_type, u, 0);
    fill(t.contrast, u, 0);
    fill(t.saturation, u, 0);
    fill(t.sharpness, u, 0);
    return true;
}

RstTIFFIFDReader* RstReadExifPrivateTags::reader() {
    if (!reader_) {
        reader_.reset(new (std::nothrow) RstExifPrivateTagsReader(directory_, *this));
        if (!reader_) rst_report(RST_ERROR_MEMORY, "RstReadExifPrivateTags::reader()");
    }
    return reader_.get();
}

bool RstReadExifPrivateTags::read(InputStorage* storage, uint32_t byte_order, uint32_t offset, int8_t level) {
    if (!read_ifd(storage, byte_order, offset, level)) return false;
    if (interoperability_ifd_pointer != 0)
        (void)interoperability.read_raw(storage, byte_order, interoperability_ifd_pointer);
    return true;
}
