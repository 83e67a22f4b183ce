// The constant-colour rasters.
#include "RstGenerateConstantColorRaster.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstEncodeRLE.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"

RstGenerateConstantColorRasterRaw* RstGenerateConstantColorRasterRaw::create(const RstHeader& header,
                                                                             const unsigned char* color) {
    static const char kText[] = "RstGenerateConstantColorRasterRaw::create()";
    if (!color || header.component_kind != RST_COMPONENT_UINT || header.encode_type != RST_ENCODE_RAW ||
        !header.color_type || (header.colormap && color[0] >= header.colormap->entries)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    // Rows are prepared for whole-byte samples and packed bits only; another depth would get a
    // row of the wrong pattern.
    if ((header.bits_per_sample != 1 && header.bits_per_sample != 8) || header.samples_per_pixel < 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstOwnerPtr<RstGenerateConstantColorRasterRaw> stage(new (std::nothrow)
                                                             RstGenerateConstantColorRasterRaw(header, color));
    return rst_create_end(stage);
}

RstGenerateConstantColorRasterRaw::RstGenerateConstantColorRasterRaw(const RstHeader& header,
                                                                     const unsigned char* color)
    : header_(header), row_bytes_(header.line_size()) {
    color_.reset(new (std::nothrow) unsigned char[size_t(header.samples_per_pixel)]);
    if (color_) std::memcpy(color_.get(), color, size_t(header.samples_per_pixel));
}

bool RstGenerateConstantColorRasterRaw::initiate() {
    row_line_.reset(new (std::nothrow) unsigned char[size_t(std::max(row_bytes_, 1))]);
    if (!color_ || !row_line_) {
        rst_report(RST_ERROR_MEMORY, "RstGenerateConstantColorRasterRaw::initiate()");
        return false;
    }
    unsigned char* row = row_line_.get();
    if (header_.bits_per_sample == 1) {
        std::memset(row, color_[0] ? 0xFF : 0x00, size_t(row_bytes_));
    } else {
        const size_t samples = size_t(header_.samples_per_pixel);
        for (uint32_t x = 0; x < header_.width; ++x) std::memcpy(row + x * samples, color_.get(), samples);
    }
    return true;
}

int RstGenerateConstantColorRasterRaw::read(unsigned char* buffer) {
    if (row_ >= header_.height) return 0;
    std::memcpy(buffer, row_line_.get(), size_t(row_bytes_));
    ++row_;
    return row_bytes_;
}

int RstGenerateConstantColorRasterRaw::skip(int count) {
    if (count <= 0) return 0;
    const uint32_t n = std::min(uint32_t(count), header_.height - std::min(row_, header_.height));
    row_ += n;
    return int(n);
}

RstRead* RstGenerateConstantColorRasterRLE::create(const RstHeader& header, const unsigned char* color) {
    if (header.component_kind != RST_COMPONENT_UINT || header.bits_per_sample != 1 || header.samples_per_pixel != 1 ||
        header.encode_type != RST_ENCODE_RUN_LIST || header.colormap) {
        rst_report(RST_ERROR_ARGUMENT, "RstGenerateConstantColorRasterRLE::create()");
        return nullptr;
    }
    RstHeader raw(header);
    raw.encode_type = RST_ENCODE_RAW;
    RstOwnerPtr<RstRead> rows(RstGenerateConstantColorRasterRaw::create(raw, color));
    if (!rows) return nullptr;
    RstRead* runs = RstEncodeRLE::create(rows.get());
    if (runs) rows.transfer();
    return runs;
}

RstRead* RstGenerateConstantColorRaster(const RstHeader& header, const unsigned char* color) {
    switch (header.encode_type) {
    case RST_ENCODE_RAW: return RstGenerateConstantColorRasterRaw::create(header, color);
    case RST_ENCODE_RUN_LIST:
        if (header.bits_per_sample != 1 || header.samples_per_pixel != 1) {
            rst_report(RST_ERROR_ARGUMENT, "RstGenerateConstantColorRaster::RstGenerateConstantColorRaster()");
            return nullptr;
        }
        return RstGenerateConstantColorRasterRLE::create(header, color);
    default: return nullptr;
    }
}
