// The JPEG reading front: the probes that build the most specific JPEG header a storage holds
// (JFIF, JPEG fax, Exif or plain JPEG), the check that turns a header's status into a result or a
// report, and the decoding stage; with the JFIF and JPEG-fax headers over the marker reader.
#pragma once

#include <cstdint>
#include <memory>

#include "MemoryInputStorage.h"
#include "RstColormap.h"
#include "RstCountedPtr.h"
#include "RstRead.h"
#include "RstReadJPEGHeader.h"

class RstJFIFTypes {
public:
    static constexpr int kMajorVersion = 1;
    static constexpr int kThumbnailNone = 0;
    static constexpr int kThumbnailJPEG = 0x10;
    static constexpr int kThumbnailPalette = 0x11;
    static constexpr int kThumbnailRGB = 0x13;
};

// What the JFIF and JFXX segments of a stream say; each segment read replaces the thumbnail.
class RstReadJFIFAppMarker : public JFIFApplicationRecord, public RstJFIFTypes {
public:
    // The payload from its sixth byte. A raw thumbnail is kept only when the segment holds
    // exactly its pixels; one of another size is dropped and the segment still counts.
    bool read_JFIF_segment(const RstJPEGMarkerApplication& segment);
    bool read_JFXX_segment(const RstJPEGMarkerApplication& segment);

    int thumbnail_format = kThumbnailNone;
    RstCountedPtr<RstColormap> palette;  // 256 RGB entries, format 0x11 only
    std::unique_ptr<MemoryInputStorage> thumbnail_data;

private:
    void keep_thumbnail(RstJPEGDataInput& in, int rest, int expected, const char* text, bool& ok);
};

class RstReadJFIFHeader : public RstReadJPEGHeader, public RstJFIFTypes {
public:
    // Strict marker reading, then every application segment whose payload starts "JFIF" or
    // "JFXX", in file order; the last one read decides: none, or a failed one, is -12.
    explicit RstReadJFIFHeader(InputStorage* storage);

    // Dots per inch: the density (units 1), density × 2.54 rounded (units 2), else 0.
    int32_t x_resolution() const override;
    int32_t y_resolution() const override;
    // Gray for one component, else YCbCr.
    const RstColorType* color_type() const override;

    RstReadJFIFAppMarker jfif;
};

class RstReadJPEGFAXAppMarker : public RstJPEGMarkerApplication {
public:
    // The first application segment: "G3FAX", one more byte, version 1994 and the resolution.
    bool set(const std::vector<RstJPEGMarkerApplication>& segments);

    uint16_t version = 0;
    uint16_t resolution = 0;  // dots per inch
};

class RstReadJPEGFaxHeader : public RstReadJPEGHeader {
public:
    explicit RstReadJPEGFaxHeader(InputStorage* storage);

    int32_t x_resolution() const override { return fax.resolution; }
    int32_t y_resolution() const override { return fax.resolution; }
    // L* for one component, ITU L*a*b* for more; none without a frame header.
    const RstColorType* color_type() const override;

    RstReadJPEGFAXAppMarker fax;
};

class RstReadJPEG {
public:
    // The JFIF header, else the JPEG-fax header, else the JPEG part of the Exif header
    // (RstReadExif.h), else a plain strict header, each tried from the storage's position (put
    // back between tries); none when the storage holds no JPEG (silently) or after a report.
    static RstReadJPEGHeader* private_header(InputStorage* storage);
    // The header when its status is 1 or a warning (reported); otherwise the header is deleted
    // and none returned, reporting its status unless it is -12.
    static RstReadJPEGHeader* check_header(RstReadJPEGHeader* header);
    // The decoding stage from the storage's position; the option's table set, colour type and
    // restart rows are used, the header is not. None after a report.
    static RstRead* create(InputStorage* storage, const RstReadJPEGHeader* header, const RstJPEGOption* option);
};

class RstReadJFIF {
public:
    static RstReadJFIFHeader* private_header(InputStorage* storage);
};

class RstReadJPEGFax {
public:
    static RstReadJPEGFaxHeader* private_header(InputStorage* storage);
};
