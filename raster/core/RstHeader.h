// RstHeader: the description of the image a stage delivers (size, sample layout, coding, colour
// map and colour type); consumers build theirs from their source's.
#pragma once

#include <concepts>
#include <cstdint>

#include "RstColorType.h"
#include "RstColormap.h"
#include "RstCountedPtr.h"

// What `read` delivers: 0 packed raw lines, otherwise chunks of coded data of this kind.
enum RstEncodeType : int {
    RST_ENCODE_RAW = 0,
    RST_ENCODE_MH = 1,           // ITU-T T.4 one-dimensional
    RST_ENCODE_MR = 2,           // ITU-T T.4 two-dimensional
    RST_ENCODE_MMR = 3,          // ITU-T T.6
    RST_ENCODE_JPEG = 4,
    RST_ENCODE_JBIG_T85 = 6,
    RST_ENCODE_JBIG_T43 = 7,
    RST_ENCODE_SUN_RASTER = 9,   // Sun raster byte encoding
    RST_ENCODE_PACKBITS = 10,
    RST_ENCODE_GIF_LZW = 11,
    RST_ENCODE_TIFF_LZW = 12,
    RST_ENCODE_PNG = 13,
    RST_ENCODE_BMP_RLE = 14,     // BI_RLE8, BI_RLE4
    RST_ENCODE_RUN_LIST = 15,
    RST_ENCODE_LABELED_RUN_LIST = 16,
    RST_ENCODE_EDMICS_RLE = 21,
};

// How a sample is to be read.
enum RstComponentKind : int {
    RST_COMPONENT_UINT = 0,
    RST_COMPONENT_FIXED = 2,
    RST_COMPONENT_FLOAT = 3,
};

class RstHeader {
public:
    RstHeader() = default;
    RstHeader(const RstHeader& other) = default;  // shares the colour map
    // Filled by the object's first virtual operation, `header`, which sets all six numbers and
    // the colour type (a stage, or anything else that can describe an image).
    template <class T>
        requires requires(T* object, RstHeader& h) { object->header(h); }
    explicit RstHeader(T* object) {
        object->header(*this);
    }
    virtual ~RstHeader() = default;

    // Self-assignment changes nothing; the new map reference is taken before the old is dropped.
    RstHeader& operator=(const RstHeader& other);

    // Bytes of one packed raw line, (width × samples × bits + 7) / 8. Saturates at INT32_MAX
    // instead of wrapping, so a hostile width never yields a buffer smaller than a line.
    int line_size() const;

    // Unpacked 8-bit unsigned single-channel samples without a colour map: what the gray
    // filters read directly.
    bool is_raw_gray8() const {
        return bits_per_sample == 8 && samples_per_pixel == 1 && component_kind == RST_COMPONENT_UINT &&
               encode_type == RST_ENCODE_RAW && !colormap;
    }

    uint32_t width = 0;
    uint32_t height = 0;
    int32_t bits_per_sample = 0;
    int32_t samples_per_pixel = 0;
    int32_t component_kind = RST_COMPONENT_UINT;
    int32_t encode_type = RST_ENCODE_RAW;
    RstCountedPtr<RstColormap> colormap;
    const RstColorType* color_type = nullptr;
};

// The same line size for given numbers.
int rst_line_size(uint32_t width, int32_t samples_per_pixel, int32_t bits_per_sample);
