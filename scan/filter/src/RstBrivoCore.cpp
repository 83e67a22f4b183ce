// The core correction's measuring chain, its decision and the baking of its table.
#include "RstBrivoCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ClarixCurves.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstReadRaw.h"
#include "RstStatus.h"
#include "RstTransformColorLUT.h"
#include "RstTransformColorMDLUTLinear.h"
#include "RstTransformColorMatrix.h"
#include "RstTransformColorTo.h"

namespace {

constexpr char kParamsText[] = "RstClarixParams::RstClarixParams()";

bool hsl_image(const RstHeader& h) {
    return h.bits_per_sample == 8 && h.samples_per_pixel == 3 && h.color_type == RstHSLColorType::instance() &&
           h.encode_type == RST_ENCODE_RAW && h.component_kind == RST_COMPONENT_UINT;
}

// The reduced copy held whole, so that a short line of it shows here, without a report,
// rather than inside the counting stages.
RstRead* held_copy(RstRead* reduced) {
    RstDividePageBuffer* page = RstDividePageBuffer::create(reduced);
    if (!page) return nullptr;
    RstRead* branch = page->new_reader();
    page->release();
    return branch;
}

// Runs the grid through the correcting stages; the corrected grid, or none when the line did
// not come out whole.
std::unique_ptr<unsigned char[]> bake(const unsigned char* grid, const RstMatrixD& matrix, const ClarixTable curves[3],
                                      int32_t saturation_mode, const ClarixTable& saturation,
                                      const unsigned char* lightness) {
    RstHeader h;
    h.width = kClarixGridPoints;
    h.height = 1;
    h.bits_per_sample = 8;
    h.samples_per_pixel = 3;
    h.color_type = RstRGBColorType::instance();
    RstRead* stage = RstReadRawFromByteArray::create(grid, h, int(kClarixTableBytes), false, false);
    if (stage) stage = RstTransformColorMatrix::create(stage, matrix, RstRGBColorType::instance());
    unsigned char lut[3 * 256];
    for (int c = 0; c < 3; ++c) std::copy(curves[c].begin(), curves[c].end(), lut + 256 * c);
    if (stage) stage = RstTransformColorLUT::create(stage, lut, nullptr);
    if (stage && saturation_mode != kClarixSaturationOff) {
        stage = RstTransformColorTo::create(stage, RstHSLColorType::instance());
        if (stage) stage = RstClarixCorrectSaturation::create(stage, saturation.data(), lightness);
        if (stage) stage = RstTransformColorTo::create(stage, RstRGBColorType::instance());
    }
    std::unique_ptr<RstMatrixD> inverse = matrix.inverse();
    if (stage && inverse) stage = RstTransformColorMatrix::create(stage, *inverse, RstYCbCrColorType::instance());
    if (!stage) return nullptr;
    std::unique_ptr<unsigned char[]> out(new (std::nothrow) unsigned char[kClarixTableBytes]);
    const bool whole = out && stage->read(out.get()) == int(kClarixTableBytes);
    stage->release();
    if (!whole) out.reset();
    return out;
}

}  // namespace

void RstBrivoCoreParamForExifPrint::init(const std::vector<RstHistogramData>& rgb,
                                         const std::vector<RstHistogramData>& hsl, const PhotoCounts* counts,
                                         const RstMatrixD& matrix) {
    if (!counts || rgb.size() != 3 || hsl.size() != 3) {
        rst_report(RST_ERROR_ARGUMENT, "RstBrivoCoreParamForExifPrint::init()");
        return;
    }
    const RstMatrixD m(matrix);  // the caller's may go while the table is baked
    const uint32_t total = rgb[0].total();
    if (total == 0) return;
    ClarixState st = clarix_state_of(rgb, hsl, exif, tuning, saturationMode);
    ClarixCorrection correction;
    bool corrected;
    try {
        corrected = clarix_compute(st, *counts, correction);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kParamsText);
        return;
    }
    saturationMode = st.saturation_mode;
    if (!corrected) return;
    std::unique_ptr<unsigned char[]> grid(new (std::nothrow) unsigned char[kClarixTableBytes]);
    if (!grid) {
        rst_report(RST_ERROR_MEMORY, kParamsText);
        return;
    }
    unsigned char* p = grid.get();
    for (uint32_t i2 = 0; i2 < kClarixGrid; ++i2)
        for (uint32_t i1 = 0; i1 < kClarixGrid; ++i1)
            for (uint32_t i0 = 0; i0 < kClarixGrid; ++i0) {
                *p++ = clarix_grid_value(i0);
                *p++ = clarix_grid_value(i1);
                *p++ = clarix_grid_value(i2);
            }
    table = bake(grid.get(), m, correction.curves, st.saturation_mode, correction.saturation,
                 correction.lightness.empty() ? nullptr : correction.lightness.data());
    apply = table != nullptr;
}

RstRead* RstBrivoCoreForExifPrint::create(RstRead* source, const BrivoExifInfo& exif, const BrivoCoreTuning* tuning,
                                          bool page_buffer) {
    RstCreateGuard guard(source);
    if (!brivo_check_source(source, "RstBrivoCoreForExifPrint::create()", false)) return nullptr;
    RstBrivoCoreParamForExifPrint param;
    param.exif = exif;
    if (tuning) param.tuning = *tuning;
    RstRead *image = nullptr, *analysis = nullptr;
    if (!brivo_split(source, page_buffer, image, analysis)) return nullptr;
    std::vector<RstHistogramData> rgb, hsl;
    PhotoCounts counts;
    // A copy that could not be read measures nothing: the image stays as it is.
    if (!measure(analysis, param.tuning.photoTest != 0, rgb, hsl, counts)) return rst_create_end(image, guard);
    param.init(rgb, hsl, &counts, brivo_ycc_to_rgb());
    if (!param.apply) return rst_create_end(image, guard);
    RstRead* corrected = RstTransformColorMDLUTLinear::create(image, 3, kClarixGrid, param.table.get(),
                                                              RstYCbCrColorType::instance(), false);
    return corrected ? rst_create_end(corrected, guard) : nullptr;
}

bool RstBrivoCoreForExifPrint::measure(RstRead* analysis, bool photo_test, std::vector<RstHistogramData>& rgb,
                                       std::vector<RstHistogramData>& hsl, PhotoCounts& counts) {
    RstRead* stage = brivo_reduce(analysis);
    if (stage) stage = held_copy(stage);
    if (stage) stage = RstTransformColorMatrix::create(stage, brivo_ycc_to_rgb(), RstRGBColorType::instance());
    if (stage) stage = RstHistogram::create(stage, &rgb);
    if (stage) stage = RstTransformColorTo::create(stage, RstHSLColorType::instance());
    if (stage) stage = RstHistogram::create(stage, &hsl);
    if (stage && photo_test) stage = RstClarixCountIGIndex::create(stage, &counts);
    // Each measuring stage has read its whole source while it was made.
    (stage ? stage : analysis)->release();
    return stage != nullptr;
}

RstRead* RstClarixCountIGIndex::create(RstRead* source, PhotoCounts* counts) {
    static const char kText[] = "RstClarixCountIGIndex::create()";
    RstCreateGuard guard(source);
    if (!source || !counts) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!hsl_image(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstClarixCountIGIndex(source, counts), guard);
}

void RstClarixCountIGIndex::count_line(const unsigned char* line, size_t n, PhotoCounts& c) {
    if (n <= 12) return;
    for (size_t j = 6; j + 6 < n; j += 6) {
        const int dl = std::abs(int(line[j + 2]) - int(line[j + 5]));
        if (dl > 40) continue;
        c.lightnessVarying += dl >= 3;
        c.lightnessEqual += dl == 0;
        const int dh = std::abs(int(line[j]) - int(line[j + 3]));
        c.hueVarying += dh >= 3;
        c.hueEqual += dh == 0;
        ++c.pairs;
    }
}

bool RstClarixCountIGIndex::initiate() {
    *counts_ = PhotoCounts{};
    std::unique_ptr<unsigned char[]> line(new (std::nothrow) unsigned char[line_size_ ? line_size_ : 1]);
    if (!line) {
        rst_report(RST_ERROR_MEMORY, "RstClarixCountIGIndex::initiate()");
        return false;
    }
    const uint32_t height = RstHeader(first_input()).height;
    for (uint32_t i = 0; i < height; i += 2) {
        if (first_input()->read(line.get()) != line_size_) return false;
        if (first_input()->skip(1) != 1 && i + 1 < height) return false;
        count_line(line.get(), size_t(line_size_), *counts_);
    }
    return true;
}

RstClarixCorrectSaturation::RstClarixCorrectSaturation(RstRead* source, std::unique_ptr<unsigned char[]> saturation,
                                                       std::unique_ptr<unsigned char[]> lightness)
    : RstProcess(source), saturation_(std::move(saturation)), lightness_(std::move(lightness)),
      line_size_(source->read_size()), width_(RstHeader(source).width) {}

RstRead* RstClarixCorrectSaturation::create(RstRead* source, const unsigned char* saturation,
                                            const unsigned char* lightness) {
    static const char kText[] = "RstClarixCorrectSaturation::create()";
    RstCreateGuard guard(source);
    if (!source || !saturation) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (!hsl_image(RstHeader(source))) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    std::unique_ptr<unsigned char[]> s(new (std::nothrow) unsigned char[256]), l;
    if (lightness) l.reset(new (std::nothrow) unsigned char[256 * 256]);
    if (!s || (lightness && !l)) {
        rst_report(RST_ERROR_MEMORY, "RstClarixCorrectSaturation::RstClarixCorrectSaturation()");
        return nullptr;
    }
    std::memcpy(s.get(), saturation, 256);
    if (l) std::memcpy(l.get(), lightness, 256 * 256);
    return rst_create_end(new (std::nothrow) RstClarixCorrectSaturation(source, std::move(s), std::move(l)), guard);
}

int RstClarixCorrectSaturation::read(unsigned char* line) {
    const int n = first_input()->read(line);
    if (n != line_size_) return 0;
    for (uint32_t x = 0; x < width_; ++x) {
        unsigned char* p = line + size_t(x) * 3;
        const unsigned char s = saturation_[p[1]];
        p[1] = lightness_ ? lightness_[size_t(s) * 256 + p[2]] : s;
    }
    return n;
}
