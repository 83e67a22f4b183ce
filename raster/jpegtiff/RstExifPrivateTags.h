// The camera's own tags of an Exif file: the Exif directory that IFD0's tag 34665 points to,
// read into one typed record (the Exif 2.1 set, then the Exif 2.2 additions with Gamma). A
// field the file does not supply keeps an unset value of its own, chosen so that it never
// equals a value a file can carry (ColorSpace 0xFF00 beside the file's 0xFFFF for
// "uncalibrated", SubjectDistance 4294967294/1 beside the file's 4294967295/1 for infinity);
// after reading, a few unset fields take their Exif defaults. The GPS and interoperability
// directories are kept as raw directories: their entries as read, never interpreted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RstReadTIFFDirectory.h"
#include "RstTIFFIFDReader.h"
#include "RstTIFFTypes.h"

// The Exif 2.1 fields, each in the unset state until a reader fills it.
class RstExif21PrivateTags {
public:
    static constexpr int32_t kUnset = -1;
    static constexpr int32_t kColorSpaceUnset = 0xFF00;
    static constexpr uint32_t kRationalUnset = 4294967295u;
    static constexpr uint32_t kSubjectDistanceUnset = 4294967294u;
    static constexpr int32_t kSignedRationalUnset = -99999;

    RstExif21PrivateTags() { reset(); }

    // Every Exif 2.1 field back to its unset value.
    void reset();

    std::vector<uint8_t> exif_version;
    std::vector<uint8_t> flashpix_version;
    std::vector<uint8_t> components_configuration;
    std::vector<uint16_t> subject_location;
    int32_t color_space = kColorSpaceUnset;
    int32_t pixel_x_dimension = kUnset;
    int32_t pixel_y_dimension = kUnset;
    int32_t exposure_program = kUnset;
    int32_t metering_mode = kUnset;
    int32_t light_source = kUnset;
    int32_t flash = kUnset;
    int32_t focal_plane_resolution_unit = kUnset;
    int32_t sensing_method = kUnset;
    int32_t file_source = kUnset;
    int32_t scene_type = kUnset;
    uint32_t interoperability_ifd_pointer = 0;
    std::vector<uint8_t> maker_note;
    std::vector<uint8_t> user_comment;
    std::string related_sound_file;
    std::string date_time_original;
    std::string date_time_digitized;
    std::string sub_sec_time;
    std::string sub_sec_time_original;
    std::string sub_sec_time_digitized;
    RstRational exposure_time;
    RstRational f_number;
    std::string spectral_sensitivity;
    std::vector<uint16_t> iso_speed_ratings;
    std::vector<uint8_t> oecf;
    RstSRational shutter_speed_value;
    RstRational aperture_value;
    RstSRational brightness_value;
    RstSRational exposure_bias_value;
    RstRational max_aperture_value;
    RstRational subject_distance;
    RstRational focal_length;
    RstRational flash_energy;
    std::vector<uint8_t> spatial_frequency_response;
    RstRational focal_plane_x_resolution;
    RstRational focal_plane_y_resolution;
    RstRational exposure_index;
    std::vector<uint8_t> cfa_pattern;
    RstRational compressed_bits_per_pixel;
};

// The Exif 2.2 additions and Gamma (Exif 2.21).
class RstExif22PrivateTags : public RstExif21PrivateTags {
public:
    static constexpr uint16_t kFocalLengthIn35mmFilmUnset = 0xFFFF;

    RstExif22PrivateTags() { reset(); }

    // Every field of both parts back to its unset value.
    void reset();

    int32_t custom_rendered = kUnset;
    int32_t exposure_mode = kUnset;
    int32_t white_balance = kUnset;
    uint16_t focal_length_in_35mm_film = kFocalLengthIn35mmFilmUnset;
    int32_t scene_capture_type = kUnset;
    int32_t gain_control = kUnset;
    int32_t contrast = kUnset;
    int32_t saturation = kUnset;
    int32_t sharpness = kUnset;
    int32_t subject_distance_range = kUnset;
    std::string image_unique_id;
    std::vector<uint16_t> subject_area;
    RstRational digital_zoom_ratio;
    std::vector<uint8_t> device_setting_description;
    RstRational gamma;
};

// A directory kept as read (GPS, interoperability): it has no interpreter.
class RstReadExifRawDirectory : public RstReadTIFFTagsBase {
public:
    RstTIFFIFDReader* reader() override { return nullptr; }

    // The directory at offset in the byte order, read with reporting on (an entry count of 0
    // or over 1024 is -13): its entry count, 0 on failure.
    uint32_t read_raw(InputStorage* storage, uint32_t byte_order, uint32_t offset);
};

class RstReadExifGPSInfo : public RstReadExifRawDirectory {};
class RstReadExifInteroperability : public RstReadExifRawDirectory {};

// The interpreter of the Exif directory: the table of private tags with their type rules.
class RstExifPrivateTagsReader : public RstTIFFIFDReader {
public:
    RstExifPrivateTagsReader(RstReadTIFFImageFileDirectory& directory, RstExif22PrivateTags& tags)
        : RstTIFFIFDReader(directory), tags_(tags) {}

    // The Exif defaults of the fields the file left unset; nothing at level -1.
    bool validate_consistency(int8_t level, RstTIFFDataInput& in) override;
    // True for a tag of the table; its value is read even after a tolerated-type warning.
    bool read_tag(const RstReadTIFFIFDEntry& entry, RstTIFFDataInput& in) override;

private:
    RstExif22PrivateTags& tags_;
};

class RstReadExifPrivateTags : public RstExif22PrivateTags, public RstReadTIFFTagsBase {
public:
    RstReadExifPrivateTags() = default;

    // Made on first use; none after -1 "RstReadExifPrivateTags::reader()".
    RstTIFFIFDReader* reader() override;

    // The Exif directory at offset, then the interoperability directory it names. False when
    // the Exif directory could not be read (the interoperability directory is then not read).
    bool read(InputStorage* storage, uint32_t byte_order, uint32_t offset, int8_t level);

    RstReadExifInteroperability interoperability;

private:
    std::unique_ptr<RstExifPrivateTagsReader> reader_;
};
