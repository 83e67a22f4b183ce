// The 2 x 2 block conditioner: line schedule and the fit of each active block.
#include "RstLCAI_LCCA.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstLCCA.h"
#include "RstStatus.h"

RstLCAI_LCCA::RstLCAI_LCCA(RstRead* source, float strength) : RstProcess(source), strength_(strength) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
}

RstRead* RstLCAI_LCCA::create(RstRead* source, float strength) {
    static const char kText[] = "RstLCAI_LCCA::create()";
    RstCreateGuard guard(source);
    if (!source || strength > 2.0f) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.is_raw_gray8()) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (h.width < 4 || h.height < 4) {
        guard.disarm();
        return source;
    }
    return rst_create_end(new (std::nothrow) RstLCAI_LCCA(source, strength), guard);
}

bool RstLCAI_LCCA::initiate() {
    read_bytes_ = std::max<size_t>(width_, size_t(std::max(first_input()->read_size(), 0)));
    try {
        window_store_.assign(4 * read_bytes_, 0);
        acc_store_.assign(2 * size_t(width_), 0.0f);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, "RstLCAI_LCCA::initiate()");
        return false;
    }
    lay_rings();
    return true;
}

void RstLCAI_LCCA::lay_rings() {
    for (int i = 0; i < 4; ++i) window_[i] = window_store_.data() + i * read_bytes_;
    for (int i = 0; i < 2; ++i) acc_[i] = acc_store_.data() + i * size_t(width_);
}

void RstLCAI_LCCA::reset() {
    source_reset();
    lay_rings();
    line_ = 0;
    failed_ = false;
}

bool RstLCAI_LCCA::fetch(unsigned char* into) { return first_input()->read(into) == int(width_); }

void RstLCAI_LCCA::process_band() {
    const unsigned char *u = window_[0], *m = window_[1], *d = window_[2], *l = window_[3];
    float *top = acc_[0], *bottom = acc_[1];
    const uint32_t w = width_;
    // The edge blocks pass, their border column counted twice so that every pixel gets four
    // values' worth.
    top[0] += 2.0f * m[0], top[1] += m[1], bottom[0] += 2.0f * d[0], bottom[1] += d[1];
    top[w - 2] += m[w - 2], top[w - 1] += 2.0f * m[w - 1], bottom[w - 2] += d[w - 2], bottom[w - 1] += 2.0f * d[w - 1];
    for (uint32_t x = 1; x + 2 < w; ++x) {
        const int32_t y[4] = {m[x], m[x + 1], d[x], d[x + 1]};
        const int32_t sum = y[0] + y[1] + y[2] + y[3];
        if (sum == 0) continue;
        const int64_t spread = 4 * (int64_t(y[0]) * y[0] + int64_t(y[1]) * y[1] + int64_t(y[2]) * y[2] + int64_t(y[3]) * y[3]) -
                               int64_t(sum) * sum;
        float f[4];
        if (sum == 1020 || spread <= 10000) {
            for (int i = 0; i < 4; ++i) f[i] = float(y[i]);
        } else {
            const int32_t x4[4] = {u[x - 1] + u[x] + m[x - 1] + m[x], u[x + 1] + u[x + 2] + m[x + 1] + m[x + 2],
                                   d[x - 1] + d[x] + l[x - 1] + l[x], d[x + 1] + d[x + 2] + l[x + 1] + l[x + 2]};
            const RstLccaFit fit = rst_lcca_fit(x4, y, 4, false);
            for (int i = 0; i < 4; ++i) f[i] = fit.intercept + float(fit.slope) * float(x4[i]);
            rst_lcca_contrast(f, 4, strength_);
        }
        top[x] += f[0], top[x + 1] += f[1], bottom[x] += f[2], bottom[x + 1] += f[3];
    }
}

int RstLCAI_LCCA::read(unsigned char* line) {
    if (failed_ || line_ >= height_) return 0;
    const uint32_t c = line_, w = width_;
    if (c == 0) {
        for (int k = 0; k < 4; ++k)
            if (!fetch(window_[k])) return failed_ = true, 0;
        // The top band passes: line 0 by itself four times, line 1 twice.
        for (uint32_t i = 0; i < w; ++i) acc_[0][i] = 4.0f * window_[0][i], acc_[1][i] = 2.0f * window_[1][i];
    } else if (c == 1) {
        process_band();
    } else if (c + 2 < height_) {
        std::rotate(window_, window_ + 1, window_ + 4);
        if (!fetch(window_[3])) return failed_ = true, 0;
        process_band();
    } else if (c + 2 == height_) {
        for (uint32_t i = 0; i < w; ++i) acc_[0][i] += 2.0f * window_[2][i], acc_[1][i] = 4.0f * window_[3][i];
    }
    for (uint32_t i = 0; i < w; ++i) {
        const float v = acc_[0][i];
        line[i] = v <= 0 ? 0 : v >= 1020.0f ? 255 : static_cast<unsigned char>(v * 0.25f + 0.5f);
    }
    std::swap(acc_[0], acc_[1]);
    std::fill(acc_[1], acc_[1] + w, 0.0f);
    ++line_;
    return int(w);
}
