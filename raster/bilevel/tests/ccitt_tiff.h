// One-strip bilevel TIFF pages for the CCITT tests: the tags of a strip of our coding, and
// libtiff reading such a page back in this process.
#pragma once

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bilevel_fixtures.h"

inline std::string temp_path(const std::string& name) {
    const char* root = std::getenv("M714E_HOST_ROOT");
    return std::string(root ? root : "/tmp") + "/" + name;
}

struct TiffCodec {
    uint16_t compression;
    uint32_t t4options;
};

inline void write_tags(TIFF* t, uint32_t w, uint32_t h, TiffCodec c) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
    TIFFSetField(t, TIFFTAG_COMPRESSION, c.compression);
    if (c.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, c.t4options);
    if (c.compression == COMPRESSION_CCITTFAX4) TIFFSetField(t, TIFFTAG_GROUP4OPTIONS, 0u);
}

// What libtiff said while reading, errors and warnings alike.
inline std::string& tiff_messages() {
    static std::string text;
    return text;
}

inline void tiff_message(const char* module, const char* fmt, va_list ap) {
    char text[512];
    vsnprintf(text, sizeof text, fmt, ap);
    tiff_messages() += std::string(module ? module : "") + ": " + text + "\n";
}

// The strip wrapped in a one-strip TIFF at path, read back by libtiff line by line; what
// libtiff said goes to messages. Lines libtiff could not read stay white.
inline BitImage libtiff_read(const std::string& path, const std::vector<uint8_t>& strip, uint32_t w, uint32_t h,
                             TiffCodec c, std::string& messages) {
    BitImage img = make_image(w, h);
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (!t) {
        messages = "cannot write " + path;
        return img;
    }
    write_tags(t, w, h, c);
    TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(strip.data()), tmsize_t(strip.size()));
    TIFFClose(t);
    tiff_messages().clear();
    TIFFSetErrorHandler(tiff_message);
    TIFFSetWarningHandler(tiff_message);
    TIFF* r = TIFFOpen(path.c_str(), "r");
    if (r) {
        std::vector<uint8_t> row(size_t(TIFFScanlineSize(r)));
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(r, row.data(), y) != 1) {
                tiff_messages() += "line " + std::to_string(y) + " not read\n";
                break;
            }
            std::memcpy(img.bits.data() + y * img.stride(), row.data(), img.stride());
        }
        TIFFClose(r);
    }
    std::remove(path.c_str());
    img.clean_padding();
    messages = tiff_messages();
    return img;
}
