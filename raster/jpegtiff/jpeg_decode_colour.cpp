// Colour and upsampling of the JPEG decoder: the per-row kernels come from the decode kernels;
// what no kernel covers (widening by other ratios, unconverted interleaving) is plain code.
#include "jpeg_decode_colour.h"

#include <cstdint>
#include <cstring>

namespace jpeg_decode {

int three_component_mode(const D& d) {
    if (d.jfif) return kJpegModeYCbCr;
    if (d.adobe) return d.adobe_transform == 0 ? kJpegModeRGB : kJpegModeYCbCr;
    if (d.comp[0].id == 'R' && d.comp[1].id == 'G' && d.comp[2].id == 'B') return kJpegModeRGB;
    return kJpegModeYCbCr;
}

int four_component_mode(const D& d) { return d.adobe && d.adobe_transform == 2 ? kJpegModeYCCK : kJpegModeCMYK; }

namespace {

// The row of component ci's plane that output row r (inside the MCU row) takes.
const uint8_t* plane_row(const D& d, int ci, uint32_t r) {
    const Component& k = d.comp[ci];
    const uint32_t pr = k.vshift >= 0 ? r >> k.vshift : uint32_t(uint64_t(r) * k.v * (8 / k.factor) / (d.vmax * 8 / d.scale));
    return k.plane + size_t(pr) * k.stride;
}

// Component ci's samples of output row r (inside the MCU row): the plane row itself when it
// needs no widening, else widened into line[ci].
const uint8_t* gather(D& d, int ci, uint32_t r) {
    Component& k = d.comp[ci];
    const uint8_t* src = plane_row(d, ci, r);
    uint8_t* dst = d.line[ci];
    const uint32_t w = d.out_width;
    if (k.hshift == 0) return src;
    if (k.hshift == 1) {
        d.kernels->double_samples(src, dst, (w + 1) / 2);
    } else if (k.hshift > 0) {
        for (uint32_t x = 0; x < w; ++x) dst[x] = src[x >> k.hshift];
    } else {
        for (uint32_t x = 0; x < w; ++x) dst[x] = src[k.xmap[x]];
    }
    return dst;
}

}  // namespace

void output_row(D& d, uint8_t* row) {
    const uint32_t r = d.row_in_mcu;
    const uint32_t w = d.out_width;
    if (d.out_components == 1) {
        std::memcpy(row, gather(d, 0, r), w);
        return;
    }
    if (d.out_components == 4) {
        const uint8_t* k = gather(d, 3, r);
        if (d.source_mode == kJpegModeYCCK) {
            // YCC to RGB as for three components, each then inverted: libjpeg's YCCK to CMYK.
            d.kernels->ycc_to_rgb(gather(d, 0, r), gather(d, 1, r), gather(d, 2, r), d.rgb, w);
            for (uint32_t x = 0; x < w; ++x) {
                row[4 * x] = uint8_t(255 - d.rgb[3 * x]);
                row[4 * x + 1] = uint8_t(255 - d.rgb[3 * x + 1]);
                row[4 * x + 2] = uint8_t(255 - d.rgb[3 * x + 2]);
                row[4 * x + 3] = k[x];
            }
            return;
        }
        const uint8_t* c = gather(d, 0, r);
        const uint8_t* m = gather(d, 1, r);
        const uint8_t* y = gather(d, 2, r);
        for (uint32_t x = 0; x < w; ++x) {
            row[4 * x] = c[x];
            row[4 * x + 1] = m[x];
            row[4 * x + 2] = y[x];
            row[4 * x + 3] = k[x];
        }
        return;
    }
    const bool convert = d.output_mode == kJpegModeRGB && d.source_mode == kJpegModeYCbCr;
    if (convert && d.comp[0].hshift == 0 && d.comp[1].hshift == 1 && d.comp[2].hshift == 1) {
        // Chroma at half the width converts as it is, each sample's terms serving two pixels.
        d.kernels->ycc_to_rgb_half(plane_row(d, 0, r), plane_row(d, 1, r), plane_row(d, 2, r), row, w);
        return;
    }
    const uint8_t* y = gather(d, 0, r);
    const uint8_t* cb = gather(d, 1, r);
    const uint8_t* cr = gather(d, 2, r);
    if (convert) {
        d.kernels->ycc_to_rgb(y, cb, cr, row, w);
    } else {
        for (uint32_t x = 0; x < w; ++x) {
            row[3 * x] = y[x];
            row[3 * x + 1] = cb[x];
            row[3 * x + 2] = cr[x];
        }
    }
}

}  // namespace jpeg_decode

int JpegCodec_ColourModeFromCode(uint32_t frame_code) {
    switch (frame_code & 0xFFFF) {
    case 8: return kJpegModeRGB;
    case 40: return kJpegModeYCbCr;
    case 39: return kJpegModeITULab;
    case 72: return kJpegModeGray;
    case 73: return kJpegModeReversedGray;
    case 71: return kJpegModeLstar;
    case 96: return kJpegModeCMYK;
    default: return kJpegModeNotSet;
    }
}

uint32_t JpegCodec_ColourCode(int mode) {
    static const uint32_t codes[8] = {0xFFFF, 8, 40, 39, 72, 73, 71, 96};
    return mode >= 0 && mode < 8 ? codes[mode] : 0xFFFF;
}
