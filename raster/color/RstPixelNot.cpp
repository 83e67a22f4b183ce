// RstPixelNot, RstReverseRGB and RstReverseGray: checks, colour-type choice and the inversion.
#include "RstPixelNot.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstPixelOperationRLE.h"
#include "RstStatus.h"

namespace {
// Coded lines and colour maps have no per-bit meaning to invert.
bool invertible(const RstHeader& h) { return !h.colormap && h.encode_type == RST_ENCODE_RAW; }
}  // namespace

RstPixelUnaryOperation* RstPixelNot::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstPixelNot::create()");
        return nullptr;
    }
    const RstHeader h(source);
    if (!h.colormap && h.encode_type == RST_ENCODE_RUN_LIST) {
        RstPixelUnaryOperation* runs = RstPixelNotRLE::create(source);
        if (runs) guard.disarm();
        return runs;
    }
    if (!invertible(h)) {
        rst_report(RST_ERROR_COMBINATION, "RstPixelNot::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstPixelNot(source), guard);
}

int RstPixelNot::read(unsigned char* line) {
    const int n = first_input()->read(line);
    if (n != line_size_) return 0;
    for (int i = 0; i < n; ++i) line[i] = static_cast<unsigned char>(~line[i]);
    return n;
}

RstReverseRGB* RstReverseRGB::create(RstRead* source, const RstColorType* color_type) {
    static const char kText[] = "RstReverseRGB::create()";
    RstCreateGuard guard(source);
    if (!source || (color_type && !color_type->is_rgb() && !color_type->is_cmy())) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.samples_per_pixel != 3 || !h.color_type || (!h.color_type->is_rgb() && !h.color_type->is_cmy())) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (!color_type) {
        if (h.color_type == RstColorType::rgb()) color_type = RstColorType::cmy();
        else if (h.color_type == RstColorType::cmy()) color_type = RstColorType::rgb();
        else {
            rst_report(RST_ERROR_NO_CONVERSION, kText);
            return nullptr;
        }
    }
    if (!invertible(h)) {
        rst_report(RST_ERROR_COMBINATION, "RstPixelNot::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstReverseRGB(source, color_type), guard);
}

void RstReverseRGB::header(RstHeader& out) {
    source_header(out);
    out.color_type = color_type_;
}

RstReverseGray* RstReverseGray::create(RstRead* source, const RstColorType* color_type) {
    static const char kText[] = "RstReverseGray::create()";
    RstCreateGuard guard(source);
    if (!source || (color_type && !color_type->is_gray() && !color_type->is_gray_reverse())) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.samples_per_pixel != 1 || !h.color_type || (!h.color_type->is_gray() && !h.color_type->is_gray_reverse())) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    if (!color_type) {
        if (h.color_type == RstColorType::lstar()) {
            if (h.bits_per_sample != 1) {
                rst_report(RST_ERROR_UNSUITABLE, "RstReverseGray::create() L* is supported only 1bit");
                return nullptr;
            }
            color_type = RstColorType::gray_reverse();
        } else if (h.color_type == RstColorType::gray()) {
            color_type = RstColorType::gray_reverse();
        } else if (h.color_type == RstColorType::gray_reverse()) {
            color_type = RstColorType::gray();
        } else {
            rst_report(RST_ERROR_NO_CONVERSION, kText);
            return nullptr;
        }
    }
    if (!invertible(h)) {
        rst_report(RST_ERROR_COMBINATION, "RstPixelNot::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstReverseGray(source, color_type), guard);
}

void RstReverseGray::header(RstHeader& out) {
    source_header(out);
    out.color_type = color_type_;
}
