// The horizontal mirror: the form chosen by layout and the in-place reversals.
#include "RstMirrorX.h"

#include <algorithm>
#include <new>
#include <string>

#include "BitReverse.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstMirrorXRLE.h"
#include "RstStatus.h"

RstMirrorX::RstMirrorX(RstRead* source) : RstProcess(source) {
    const RstHeader h(source);
    width_ = h.width;
    line_bytes_ = h.line_size();
}

RstRead* RstMirrorX::create(RstRead* source) {
    static const char kText[] = "RstMirrorX::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    RstRead* stage = nullptr;
    if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 1 && h.samples_per_pixel == 1) {
        stage = RstMirrorX1::create(source);
    } else if (h.encode_type == RST_ENCODE_RUN_LIST && h.bits_per_sample == 1 && h.samples_per_pixel == 1) {
        stage = RstMirrorXRLE::create(source);
    } else if (h.encode_type == RST_ENCODE_RAW && h.bits_per_sample == 8) {
        switch (h.samples_per_pixel) {
        case 1: stage = RstMirrorX8::create(source); break;
        case 3: stage = RstMirrorX24::create(source); break;
        case 4: stage = RstMirrorX32::create(source); break;
        default: stage = RstMirrorXany::create(source); break;
        }
    } else {
        rst_report(RST_ERROR_COMBINATION, kText);
        return nullptr;
    }
    return stage ? rst_create_end(stage, guard) : nullptr;
}

RstRead* RstMirrorX1::create(RstRead* source) {
    static const char kText[] = "RstMirrorX1::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 1 || h.samples_per_pixel != 1) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstMirrorX1(source), guard);
}

int RstMirrorX1::read(unsigned char* line) {
    if (!fetch(line)) return 0;
    const int bytes = line_bytes_;
    for (int i = 0, j = bytes - 1; i <= j; ++i, --j) {
        const unsigned char left = kRstBitReverse[line[i]];
        line[i] = kRstBitReverse[line[j]];
        line[j] = left;
    }
    // The fill bits after the last pixel now lead the line: shift them out to its end.
    if (const uint32_t b = width_ % 8) {
        const int up = int(8 - b);
        for (int j = 0; j + 1 < bytes; ++j) line[j] = static_cast<unsigned char>(line[j] << up | line[j + 1] >> b);
        line[bytes - 1] = static_cast<unsigned char>(line[bytes - 1] << up);
    }
    return bytes;
}

template <int Bytes>
RstRead* RstMirrorXPixels<Bytes>::create(RstRead* source) {
    static const std::string text = Bytes == 0 ? "RstMirrorXany::create()" : "RstMirrorX" + std::to_string(Bytes * 8) + "::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text.c_str());
        return nullptr;
    }
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 8 || h.samples_per_pixel <= 0 ||
        (Bytes != 0 && h.samples_per_pixel != Bytes)) {
        rst_report(RST_ERROR_UNSUITABLE, text.c_str());
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstMirrorXPixels(source, h.samples_per_pixel), guard);
}

template <int Bytes>
int RstMirrorXPixels<Bytes>::read(unsigned char* line) {
    if (!fetch(line)) return 0;
    const size_t n = Bytes ? size_t(Bytes) : size_t(samples_);
    for (size_t i = 0, j = size_t(width_) - 1; width_ > 1 && i < j; ++i, --j)
        std::swap_ranges(line + i * n, line + i * n + n, line + j * n);
    return line_bytes_;
}

template class RstMirrorXPixels<0>;
template class RstMirrorXPixels<1>;
template class RstMirrorXPixels<3>;
template class RstMirrorXPixels<4>;
