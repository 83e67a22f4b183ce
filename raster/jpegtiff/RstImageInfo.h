// RstImageInfo::create, the image format probe: tries the formats the library reads on an
// input storage, in a fixed order, and describes the first that recognises the data (stage
// header, resolution, format code and the format's header record) for the caller to build
// the matching reader. Formats whose readers the library does not have are not tried.
#pragma once

#include <cstdint>

#include "RstHeader.h"
#include "RstOwnerPtr.h"
#include "RstPrivateHeader.h"

class InputStorage;

class RstImageFormat {
public:
    enum : int32_t {
        kTiff = 0,
        kJpeg = 1,
        kJpegFax = 2,
        kSunRaster = 3,
        kBmp = 4,
        kCalsRaster = 5,
        kPng = 6,
        kGif = 7,
        kEdmicsMmr = 8,
        kExif = 9,
        kPdf = 12,
        kEdmicsRunLength = 13,
    };
    explicit RstImageFormat(int32_t format_code = -1) : code(format_code) {}
    virtual ~RstImageFormat() = default;

    int32_t code;
};

class RstImageInfo : public RstHeader {
public:
    // A new description owned by the caller, or none when no format recognises the data (no
    // report; the context's last status becomes -12). Pages count from 1; only paged formats
    // have pages beyond 1. A missing or closed storage or page 0 reports -2
    // "RstImageInfo::create()"; a damaged file of a recognised format is reported (thrown) by
    // its probe entry. The storage is left where it was, whatever happens.
    static RstImageInfo* create(InputStorage* storage, uint32_t page);

    ~RstImageInfo() override = default;

    int32_t x_resolution = 0;  // dots per inch; 0 when the format gives none
    int32_t y_resolution = 0;
    RstImageFormat format;
    InputStorage* storage = nullptr;  // not owned
    int32_t pdf_value = 0;
    RstOwnerPtr<RstPrivateHeader> private_header;
};
