// RstReadPNGHeader: what a PNG file holds (size, sample layout, colour type, palette and
// resolution) as it will be after the reading transformations set here, all parsed by
// libpng. No rows are decoded.
#pragma once

#include <cstdint>

#include "MovableInputStreamBound.h"
#include "RstCountedPtr.h"
#include "RstHeader.h"
#include "RstPrivateHeader.h"
#include "RstStatus.h"

class InputStorage;
struct png_struct_def;
struct png_info_def;

struct RstPNGTypes {
    // PNG colour types, as the IHDR chunk and libpng give them.
    enum : int { kGray = 0, kRgb = 2, kPalette = 3, kGrayAlpha = 4, kRgbAlpha = 6 };
};

class RstReadPNGHeader : public RstPNGTypes, public RstPrivateHeader {
public:
    class RstReadPNGInfo {
    public:
        // Sets libpng up over the storage (from its position to its end) and reads the header.
        explicit RstReadPNGInfo(InputStorage* storage);
        ~RstReadPNGInfo();
        RstReadPNGInfo(const RstReadPNGInfo&) = delete;
        RstReadPNGInfo& operator=(const RstReadPNGInfo&) = delete;

        // Fills and returns the given stage header from the transformed image description.
        RstHeader& rst_header(RstHeader& out) const;
        // Dots per inch from the pHYs chunk when its unit is the metre, else 0.
        int32_t x_resolution() const;
        int32_t y_resolution() const;

        // The most libpng allocates for one chunk's data (or its decompressed text or profile);
        // a larger chunk is passed over (and then found short in a small file).
        static constexpr size_t kMaxChunkBytes = size_t{8} << 20;

        // 1 usable; -11 the data ended early; -12 not a PNG or an unreadable header; -14 the
        // transformations could not be set up.
        int32_t status = 1;

    private:
        // The libpng part; returns the bytes libpng consumed. Holds nothing with a destructor,
        // since libpng leaves it by longjmp.
        static int setup(RstReadPNGInfo* self);
        static void on_error(png_struct_def* png, const char* text);
        static void on_warning(png_struct_def* png, const char* text);
        static void on_read(png_struct_def* png, unsigned char* buffer, size_t length);
        int32_t resolution(bool x) const;

        png_struct_def* png_ = nullptr;
        png_info_def* info_ = nullptr;
        NestedInputStorage window_;
    };

    // None of libpng's work can fail here: the record's status tells. Only an allocation
    // failure is reported (-1 "RstReadPNGHeader::RstReadPNGHeader()").
    explicit RstReadPNGHeader(InputStorage* storage);

    // The status of the info record.
    int32_t status() const { return info ? info->status : RST_ERROR_MEMORY; }

    RstCountedPtr<RstReadPNGInfo> info;
};
