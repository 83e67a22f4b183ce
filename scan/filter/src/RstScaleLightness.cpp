// Lightness scaling: the front end and the compose stage.
#include "RstScaleLightness.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstApplyColormap.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstGeometrySize.h"
#include "RstHeader.h"
#include "RstMirrorX.h"
#include "RstScaleFrame.h"
#include "RstScaleNN.h"
#include "RstScaleOR.h"
#include "RstStatus.h"
#include "RstTransformColorTo.h"

namespace {

template <class Better>
struct Texts;
template <>
struct Texts<std::greater<unsigned char>> {
    static constexpr const char* kCreate = "RstScaleLightness8xNR<std::greater<unsigned char>>::create()";
    // The family has always reported its size and layout refusals under this spelling.
    static constexpr const char* kCheck = "RstScaleLightness8xNR<std::greater<unsigned char>>::creat()";
    static constexpr const char* kNew =
        "RstScaleLightness8xNR<std::greater<unsigned char>>::RstScaleLightness8xNR()";
};
template <>
struct Texts<std::less<unsigned char>> {
    static constexpr const char* kCreate = "RstScaleLightness8xNR<std::less<unsigned char>>::create()";
    static constexpr const char* kCheck = "RstScaleLightness8xNR<std::less<unsigned char>>::creat()";
    static constexpr const char* kNew = "RstScaleLightness8xNR<std::less<unsigned char>>::RstScaleLightness8xNR()";
};

int32_t rounded(int64_t v) { return int32_t((v + 2048) >> 12); }

// The prescaled image divided into the colour reader and its gray rendering with any colour
// map expanded; false (the divider released) when a step failed.
bool split(RstRead* prescaled, std::vector<RstRead*>& out) {
    RstDivide* divider = RstDivideOneBuffer::create(prescaled);
    if (!divider) return false;
    RstRead* color = RstDivideReader::create(divider);
    RstRead* gray = RstDivideReader::create(divider);
    RstRead* light = gray ? RstTransformColorTo::create(gray, RstColorType::gray()) : nullptr;
    light = light ? RstApplyColormap::create(light) : nullptr;
    divider->release();  // the branches hold it
    if (!color || !light) {
        if (color) color->release();
        if (light) light->release();
        else if (gray) gray->release();
        return false;
    }
    out = {color, light};
    return true;
}

}  // namespace

RstRead* RstScaleLightness::create(RstRead* source, int32_t width, uint32_t height, bool minimum) {
    static const char kText[] = "RstScaleLightness::create()";
    RstCreateGuard guard(source);
    if (!source || width == 0 || height == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample == 1) {
        // Which way a set bit goes: lighter in a gray type, darker in any other.
        const bool set_is_light = h.color_type && h.color_type->is_gray();
        RstRead* r = set_is_light != minimum ? RstScaleOR::create(source, width, height)
                                             : RstScaleAND::create(source, width, height);
        if (r == source) {
            guard.disarm();
            return source;
        }
        return rst_scale_finish(r, guard);
    }
    if (h.bits_per_sample != 8) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    // Every enlargement and every mirror comes first: the lightness stage only reduces.
    const uint32_t lines = std::max(h.height, height);
    const uint64_t columns = rst_scale_magnitude(width);
    RstRead* prescaled;
    if (h.width < columns)
        prescaled = RstScaleNN::create(source, width, lines);
    else if (width > 0)
        prescaled = RstScaleNN::create(source, int32_t(h.width), lines);
    else {
        RstRead* mirrored = RstMirrorX::create(source);
        prescaled = mirrored ? RstScaleNN::create(mirrored, int32_t(h.width), lines) : nullptr;
    }
    std::vector<RstRead*> parts;
    if (!prescaled || !split(prescaled, parts)) return nullptr;
    RstRead* r = minimum ? RstScaleLightnessMin::create(parts, uint32_t(columns), height)
                         : RstScaleLightnessMax::create(parts, uint32_t(columns), height);
    return rst_scale_finish(r, guard);
}

template <class Better>
RstRead* RstScaleLightness8xNR<Better>::create(const std::vector<RstRead*>& sources, uint32_t width, uint32_t height) {
    using T = Texts<Better>;
    if (sources.size() != 2 || !sources[0] || !sources[1] || width == 0 || height == 0) {
        RstCreateGuard guard(sources);
        rst_report(RST_ERROR_ARGUMENT, T::kCreate);
        return nullptr;
    }
    const RstHeader c(sources[0]), l(sources[1]);
    if (c.width == width && c.height == height) {
        sources[1]->release();
        return sources[0];
    }
    RstCreateGuard guard(sources);
    if (c.width < width || c.height < height) {
        rst_report(RST_ERROR_ARGUMENT, T::kCheck);
        return nullptr;
    }
    const bool gray_light = l.is_raw_gray8() && l.color_type && l.color_type->is_gray();
    if (c.width != l.width || c.height != l.height || !rst_scale_raw8(c, 0, false) || !gray_light) {
        rst_report(RST_ERROR_UNSUITABLE, T::kCheck);
        return nullptr;
    }
    if (!rst_scale_extents_fit(c.width, width, T::kCheck) || !rst_scale_extents_fit(c.height, height, T::kCheck))
        return nullptr;
    return rst_create_end(new (std::nothrow) RstScaleLightness8xNR(sources, width, height), guard);
}

template <class Better>
RstScaleLightness8xNR<Better>::RstScaleLightness8xNR(const std::vector<RstRead*>& sources, uint32_t width,
                                                     uint32_t height)
    : RstCompose(sources), width_(width), height_(height) {
    const RstHeader c(sources[0]);
    samples_ = c.samples_per_pixel;
    color_bytes_ = sources[0]->read_size();
    light_bytes_ = sources[1]->read_size();
    color_ = rst_geometry_alloc(uint64_t(std::max(color_bytes_, c.line_size())), true);
    light_ = rst_geometry_alloc(uint64_t(std::max<int64_t>(light_bytes_, c.width)), true);
    best_ = rst_geometry_alloc(width, true);
    table_.reset(new (std::nothrow) uint32_t[size_t(width) + 1]);
    if (!color_ || !light_ || !best_ || !table_) {
        rst_report(RST_ERROR_MEMORY, Texts<Better>::kNew);
        return;
    }
    const uint32_t step_w = uint32_t((uint64_t(c.width) * 4096) / width);
    for (uint32_t i = 0; i <= width; ++i) table_[i] = uint32_t((2048 + uint64_t(i) * step_w) >> 12);
    step_ = int32_t((uint64_t(c.height) * 4096) / height);
}

template <class Better>
void RstScaleLightness8xNR<Better>::header(RstHeader& out) {
    input(0)->header(out);
    out.width = width_;
    out.height = height_;
}

template <class Better>
void RstScaleLightness8xNR<Better>::reset() {
    input(0)->reset();
    input(1)->reset();
    position_ = 0;
    produced_ = 0;
}

template <class Better>
bool RstScaleLightness8xNR<Better>::fetch() {
    return input(0)->read(color_.get()) == color_bytes_ && input(1)->read(light_.get()) == light_bytes_;
}

template <class Better>
int RstScaleLightness8xNR<Better>::read(unsigned char* line) {
    if (produced_ >= height_) return 0;
    if (!fetch()) return 0;
    const Better better;
    const size_t pixel = size_t(samples_);
    const uint32_t* t = table_.get();
    unsigned char* best = best_.get();
    const unsigned char* light = light_.get();
    for (uint32_t i = 0; i < width_; ++i) {
        uint32_t choice = t[i];
        best[i] = light[choice];
        for (uint32_t k = t[i] + 1; k < t[i + 1]; ++k)
            if (better(light[k], best[i])) best[i] = light[k], choice = k;
        std::memcpy(line + i * pixel, color_.get() + size_t(choice) * pixel, pixel);
    }
    const int32_t end = rounded(int64_t(position_) + step_);
    for (int32_t f = rounded(position_) + 1; f < end; ++f) {
        if (!fetch()) return 0;
        for (uint32_t i = 0; i < width_; ++i) {
            bool replaced = false;
            uint32_t choice = 0;
            for (uint32_t k = t[i]; k < t[i + 1]; ++k)
                if (better(light[k], best[i])) best[i] = light[k], choice = k, replaced = true;
            if (replaced) std::memcpy(line + i * pixel, color_.get() + size_t(choice) * pixel, pixel);
        }
    }
    position_ += step_;
    ++produced_;
    return read_size();
}

template class RstScaleLightness8xNR<std::greater<unsigned char>>;
template class RstScaleLightness8xNR<std::less<unsigned char>>;
