// Exif files in both their forms behind one header interface: a JPEG stream whose APP1 (or any
// APPn) segment holds "Exif" and a TIFF structure, or a TIFF file whose IFD0 points at an Exif
// directory. The TIFF structure is read with the TIFF reading machinery: IFD0 is the main
// image's page, IFD1 and what follows it the thumbnail pages, and the Exif directory holds the
// camera's private tags (RstExifPrivateTags.h). The probes answer -12 silently for data of
// neither form, so the format probe goes on to the next format.
#pragma once

#include <cstdint>
#include <memory>

#include "ByteArrayInputStorage.h"
#include "RstExifPrivateTags.h"
#include "RstPrivateHeader.h"
#include "RstRead.h"
#include "RstReadJPEGHeader.h"
#include "RstReadTIFFDirectory.h"
#include "RstTIFFHeader.h"
#include "RstTIFFIFDReader.h"

class RstReadExifTIFFHeader;
class RstReadExifJPEGHeader;

class RstReadExifHeader : public RstPrivateHeader {
public:
    // The main image as the pipeline sees it.
    virtual const RstHeader& header() = 0;
    // 1 clean, above 1 after warnings, 0 or below failed.
    virtual int status() const = 0;
    virtual bool is_tiff() const = 0;
    // The header that holds the Exif TIFF structure (IFD0, the thumbnails, the private tags).
    virtual RstReadExifTIFFHeader* exif_tiff_header() = 0;
    // The JPEG form's header itself; none for the TIFF form.
    virtual RstReadExifJPEGHeader* jpeg_header() { return nullptr; }
    // The stage that decodes the main image from storage (the one the header was read from).
    virtual RstRead* create_reader(InputStorage* storage) = 0;
    // Dots per inch of IFD0.
    virtual int32_t x_resolution() const = 0;
    virtual int32_t y_resolution() const = 0;
};

// The directory offsets IFD0 names; 0 for none.
class RstExifTags {
public:
    uint32_t exif_ifd_offset = 0;      // tag 34665
    uint32_t gps_info_ifd_offset = 0;  // tag 34853
};

class RstExifTIFFHeader : public RstExifTags, public RstTIFF6Header {
public:
    RstExifTIFFHeader() : RstTIFF6Header(kLittleEndian) {}
};

// The IFD reader of every directory of the Exif TIFF structure: the TIFF 6.0 tags and the two
// directory pointers, with a validation of its own that turns a JPEG thumbnail into a page.
class RstExifTIFFIFDReader : public RstTIFF6IFDReader {
public:
    RstExifTIFFIFDReader(RstReadTIFFImageFileDirectory& directory, RstReadExifTIFFHeader& header);

    // At any level but -1, a directory with JPEGInterchangeFormat needs a readable JPEG stream
    // there of one component (gray) or three (YCbCr), and then describes that stream as its
    // single strip. Other directories pass without the TIFF page checks.
    bool validate_consistency(int8_t level, RstTIFFDataInput& in) override;
    bool read_tag(const RstReadTIFFIFDEntry& entry, RstTIFFDataInput& in) override;

private:
    RstReadExifTIFFHeader& exif_;
};

class RstReadExifTIFFHeader : public RstExifTIFFHeader, public RstReadExifHeader, public RstReadTIFFHeaderBase {
public:
    // Empty: nothing read.
    RstReadExifTIFFHeader() = default;
    // Reads the TIFF structure from the storage's position at the validation level.
    RstReadExifTIFFHeader(InputStorage* storage, int8_t level);

    // IFD0, its chain of thumbnail pages, the Exif directory and the GPS directory: the bytes
    // from the position at the start to where reading ended; 0 when IFD0 could not be read or
    // the Exif directory could not be. No Exif pointer in IFD0 is status -12.
    int read_structure(InputStorage* storage, int8_t level);

    const RstHeader& header() override { return RstTIFF6Header::header(); }
    int status() const override { return RstTIFF6Header::status; }
    bool is_tiff() const override { return true; }
    RstReadExifTIFFHeader* exif_tiff_header() override { return this; }
    RstRead* create_reader(InputStorage* storage) override;
    int32_t x_resolution() const override { return static_cast<int32_t>(RstTIFF6Header::x_resolution()); }
    int32_t y_resolution() const override { return static_cast<int32_t>(RstTIFF6Header::y_resolution()); }

    // Made on first use; none after -1 "RstReadExifTIFFHeader::reader()".
    RstTIFFIFDReader* reader() override;
    RstReadTIFFHeaderBase* create_sibling() override;
    RstTIFF6Header* tiff_header() override { return this; }

    // The storage the structure was read from (the thumbnails' strips lie in it).
    InputStorage* storage() const { return storage_; }
    // The first thumbnail page (IFD1), or none.
    RstReadExifTIFFHeader* thumbnail() const { return static_cast<RstReadExifTIFFHeader*>(next_page()); }

    RstReadExifPrivateTags private_tags;
    RstReadExifGPSInfo gps_info;

protected:
    explicit RstReadExifTIFFHeader(InputStorage* storage) : storage_(storage) {}

private:
    InputStorage* storage_ = nullptr;  // not owned
    std::unique_ptr<RstExifTIFFIFDReader> reader_;
};

// The page header of IFD1 (the thumbnail) and of any directory chained after it, filled by the
// page walk.
class RstReadExifThumbHeader : public RstReadExifTIFFHeader {
public:
    explicit RstReadExifThumbHeader(InputStorage* storage) : RstReadExifTIFFHeader(storage) {}
};

// The Exif segment as found: its marker and length, the storage over its TIFF structure (the
// payload after the six identifier bytes, read in place) and the header read from it.
class RstReadExifAPP1 : public RstJPEGMarkerApplication {
public:
    std::unique_ptr<ByteArrayInputStorage> storage;
    RstReadExifTIFFHeader tiff;
};

// The resolution slots of the Exif view, kept apart from the JPEG part's own (which answer 0).
class RstReadExifJPEGView : public RstReadExifHeader {
public:
    int32_t x_resolution() const final { return exif_x_resolution(); }
    int32_t y_resolution() const final { return exif_y_resolution(); }

protected:
    virtual int32_t exif_x_resolution() const = 0;
    virtual int32_t exif_y_resolution() const = 0;
};

class RstReadExifJPEGHeader : public RstReadExifJPEGView, public RstReadJPEGHeader {
public:
    // Strict marker reading, then the first application segment whose payload starts "Exif"
    // and its TIFF structure at level 0. None such, a payload under 7 bytes or a structure that
    // fails is -12; a frame of neither one nor three components is -14.
    explicit RstReadExifJPEGHeader(InputStorage* storage);

    const RstHeader& header() override { return RstReadJPEGHeader::header(); }
    int status() const override { return RstReadJPEGHeader::status(); }
    bool is_tiff() const override { return false; }
    RstReadExifTIFFHeader* exif_tiff_header() override { return &exif.tiff; }
    RstReadExifJPEGHeader* jpeg_header() override { return this; }
    RstRead* create_reader(InputStorage* storage) override;
    // The JPEG part's colour: gray for one component, YCbCr for three, none otherwise.
    const RstColorType* color_type() const override;

    RstReadExifAPP1 exif;

protected:
    int32_t exif_x_resolution() const override { return exif.tiff.x_resolution(); }
    int32_t exif_y_resolution() const override { return exif.tiff.y_resolution(); }
};

class RstReadExif {
public:
    // The JPEG form, else the TIFF form (the storage put back between them); none silently for
    // data of neither form.
    static RstReadExifHeader* private_header(InputStorage* storage);
};

class RstReadExifJPEG {
public:
    // The storage is put back where it was.
    static RstReadExifHeader* private_header(InputStorage* storage);
};

class RstReadExifTIFF {
public:
    // Read at level 3; the storage is left where reading ended.
    static RstReadExifHeader* private_header(InputStorage* storage);
};
