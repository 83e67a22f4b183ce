// The enhancement chain's shared check, matrix, split and reduced copy.
#include "BrivoRecords.h"

#include <algorithm>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstScaleNN.h"
#include "RstStatus.h"

bool brivo_source_image(const RstHeader& h, bool no_colormap) {
    return h.bits_per_sample == 8 && h.samples_per_pixel == 3 && h.color_type == RstYCbCrColorType::instance() &&
           h.encode_type == RST_ENCODE_RAW && h.component_kind == RST_COMPONENT_UINT &&
           !(no_colormap && h.colormap);
}

bool brivo_check_source(RstRead* source, const char* text, bool no_colormap) {
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return false;
    }
    if (!brivo_source_image(RstHeader(source), no_colormap)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return false;
    }
    return true;
}

namespace {

// Rows R, G, B of (Y, Cb, Cr, 1); each constant is -0.5 times its row's two chroma weights.
constexpr double kYccToRgb[3][3] = {
    {1.0, 0.03856, 1.01471},
    {1.0, -0.28786, -0.66656},
    {1.0, 1.73138, -0.00125},
};

RstMatrixD make_matrix(double constant_scale) {
    RstMatrixD m(4, 4, true);
    for (uint32_t i = 0; i < 3; ++i) {
        for (uint32_t j = 0; j < 3; ++j) m.at(i, j) = kYccToRgb[i][j];
        m.at(i, 3) = -0.5 * (kYccToRgb[i][1] + kYccToRgb[i][2]) * constant_scale;
    }
    m.at(3, 3) = 1.0;
    return m;
}

}  // namespace

const RstMatrixD& brivo_ycc_to_rgb() {
    static const RstMatrixD m = make_matrix(1.0);
    return m;
}

const RstMatrixD& brivo_ycc_to_rgb_8bit() {
    static const RstMatrixD m = make_matrix(255.0);
    return m;
}

bool brivo_split(RstRead* source, bool page_buffer, RstRead*& image, RstRead*& analysis) {
    image = analysis = nullptr;
    RstRoot* made = RstDivide::create(source, page_buffer ? RstDivide::kPageBuffer : RstDivide::kNoBuffer, 0);
    auto* divider = static_cast<RstDivide*>(made);
    if (!divider) return false;
    image = divider->new_reader();
    analysis = image ? divider->new_reader() : nullptr;
    divider->release();  // the branches hold it
    if (!analysis) {
        if (image) image->release();
        image = nullptr;
        return false;
    }
    return true;
}

RstRead* brivo_reduce(RstRead* analysis) {
    const RstHeader h(analysis);
    if (h.width == 0 || h.height == 0) {
        rst_report(RST_ERROR_ARGUMENT, "brivo_reduce()");
        return nullptr;
    }
    // A thin image would reduce to no lines at all; one line (or column) still measures it.
    uint64_t width = kBrivoReducedSide, height = kBrivoReducedSide;
    if (h.height < h.width)
        height = std::max<uint64_t>(1, uint64_t(h.height) * kBrivoReducedSide / h.width);
    else
        width = std::max<uint64_t>(1, uint64_t(h.width) * kBrivoReducedSide / h.height);
    RstRead* tall = RstScaleHeight0D::create(analysis, uint32_t(height), 0);
    if (!tall) return nullptr;
    return RstScaleWidthNN24::create(tall, int32_t(width));
}
