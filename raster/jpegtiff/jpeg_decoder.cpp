// The JPEG decoder's row interface: a decoder's creation, its header reading up to the first
// scan with the frame's set-up (geometry, output, planes and coefficient store), rows one at a
// time with the warnings and failures they carry, what it tells of the stream, and its end.
// The jobs are each in a file of their own: jpeg_decode_markers (input, segments, tables),
// jpeg_decode_app (application segments and probes), jpeg_decode_entropy, jpeg_decode_reconstruct,
// jpeg_decode_colour and jpeg_decode_stream (the codec stream).
#include "jpeg_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "jpeg_codec_context.h"
#include "jpeg_decode_colour.h"
#include "jpeg_decode_entropy.h"
#include "jpeg_decode_markers.h"
#include "jpeg_decode_reconstruct.h"
#include "jpeg_decode_state.h"

using namespace jpeg_decode;

namespace {

// What the creation leaves uncleared lies in two runs: the input buffer, and the tables up to
// the scan's state.
static_assert(std::is_standard_layout_v<D> && std::is_trivially_copyable_v<D>);
static_assert(offsetof(D, ac) == offsetof(D, dc) + sizeof(D::dc) && offsetof(D, ns) == offsetof(D, ac) + sizeof(D::ac));

int log2_exact(uint32_t v) {
    for (int s = 0; s < 8; ++s)
        if (v == (1u << s)) return s;
    return -1;
}

// Frame set-up after the first SOS: geometry, output, planes and coefficient store.
int setup_frame(JpegCodecContext* c) {
    D& d = *c->decoder;
    const bool fax = d.marker_kind == kJpegKindFax;
    if (!(d.kinds_mask & d.marker_kind)) return kJpegNotJpeg;
    d.source_mode = d.nf == 1   ? (fax ? kJpegModeLstar : kJpegModeGray)
                    : d.nf == 4 ? four_component_mode(d)
                                : (fax ? kJpegModeITULab : three_component_mode(d));
    if (d.progressive && d.scale != 1) return kJpegArgument;
    int mode = d.output_mode;
    if (d.nf == 4) {
        mode = kJpegModeCMYK;
        d.out_components = 4;
    } else if (d.nf == 1 || d.luma_only) {
        // One sample per pixel: gray unless the caller asked for a fax stream's L* as such.
        mode = (fax && mode != kJpegModeNotSet && mode != kJpegModeGray) ? kJpegModeLstar : kJpegModeGray;
        d.out_components = 1;
    } else {
        mode = (mode == kJpegModeRGB && d.source_mode == kJpegModeYCbCr) ? kJpegModeRGB : d.source_mode;
        d.out_components = 3;
    }
    d.output_mode = mode;
    d.mcux = uint32_t((uint64_t(d.width) + 8 * d.hmax - 1) / (8 * d.hmax));
    d.mcuy = uint32_t((uint64_t(d.height) + 8 * d.vmax - 1) / (8 * d.vmax));
    if (d.nf == 1) {
        // One component is never interleaved: its MCU is one block whatever its factors say.
        d.comp[0].h = d.comp[0].v = d.hmax = d.vmax = 1;
        d.mcux = (d.width + 7) / 8;
        d.mcuy = (d.height + 7) / 8;
    }
    d.out_width = d.scale == 1 ? d.width : std::max<uint32_t>(1, (d.width + d.scale / 2) / d.scale);
    d.out_height = d.scale == 1 ? d.height : std::max<uint32_t>(1, (d.height + d.scale / 2) / d.scale);
    d.rows_in_mcu_row = uint32_t(8 * d.vmax / d.scale);
    if (d.probe_only) return kJpegOk;

    // A single sequential scan over every component decodes one MCU row at a time.
    d.whole_frame = d.progressive || d.ns != d.nf;
    uint64_t total = 0;
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        k.bw = d.mcux * uint32_t(k.h);
        k.bh = d.mcuy * uint32_t(k.v);
        k.cover_w = uint32_t((uint64_t(d.width) * k.h + 8 * d.hmax - 1) / (8 * d.hmax));
        k.cover_h = uint32_t((uint64_t(d.height) * k.v + 8 * d.vmax - 1) / (8 * d.vmax));
        total += uint64_t(k.bw) * (d.whole_frame ? k.bh : uint32_t(k.v)) * 128;
    }
    if (total > d.coefficient_bound) return kJpegTooLarge;
    for (int i = 0; i < d.nf; ++i) {
        Component& k = d.comp[i];
        d.coefs[i] = static_cast<int16_t*>(
            JpegCodec_Calloc(c, d.whole_frame ? size_t(k.bw) * k.bh : 2, 64 * sizeof(int16_t)));
        if (!d.coefs[i]) return kJpegMemory;
        if (!d.quant_present[k.tq] && !d.progressive) return kJpegMalformed;
        // Reduction: a subsampled component keeps up to twice the luminance's block size where
        // both of its ratios are even, and is replicated the rest of the way.
        int grow = 1;
        while ((8 / d.scale) * grow <= 4 && d.hmax % (k.h * grow * 2) == 0 && d.vmax % (k.v * grow * 2) == 0) grow *= 2;
        const int f = d.scale / grow;
        k.factor = f;
        k.dc_only = !d.whole_frame && (f == 8 || (d.luma_only && i > 0));
        if (k.dc_only) build_ac_skip(d.ac[k.ac]);
        const int n = 8 / f;
        k.stride = size_t(k.bw) * n + 8;
        k.plane = static_cast<uint8_t*>(JpegCodec_Calloc(c, k.stride, size_t(k.v) * n));
        if (!k.plane) return kJpegMemory;
        // What a block of zeros gives, for the places no block has reached yet.
        std::memset(k.plane, 128, k.stride * size_t(k.v) * n);
        // Output pixels per plane sample: (hmax / h) · (factor / scale) as a power of two.
        const uint32_t hnum = uint32_t(d.hmax * f), hden = uint32_t(k.h * d.scale);
        const uint32_t vnum = uint32_t(d.vmax * f), vden = uint32_t(k.v * d.scale);
        k.hshift = hnum % hden == 0 ? log2_exact(hnum / hden) : -1;
        k.vshift = vnum % vden == 0 ? log2_exact(vnum / vden) : -1;
        if (k.hshift < 0) {
            k.xmap = static_cast<uint32_t*>(JpegCodec_Calloc(c, d.out_width, sizeof(uint32_t)));
            if (!k.xmap) return kJpegMemory;
            for (uint32_t x = 0; x < d.out_width; ++x) k.xmap[x] = uint32_t(uint64_t(x) * hden / hnum);
        }
    }
    for (int i = 0; i < 4; ++i) {
        d.line[i] = static_cast<uint8_t*>(JpegCodec_Calloc(c, size_t(d.out_width) + 16, 1));
        if (!d.line[i]) return kJpegMemory;
    }
    if (d.source_mode == kJpegModeYCCK) {
        d.rgb = static_cast<uint8_t*>(JpegCodec_Calloc(c, size_t(d.out_width) + 16, 3));
        if (!d.rgb) return kJpegMemory;
    }
    return kJpegOk;
}

int fail(D& d, int status) {
    d.failure = status;
    return status;
}

}  // namespace

JpegCodecContext* JpegCodec_CreateDecoder(const JpegCodecInputOps* input, const JpegCodecAllocator* allocator,
                                          JpegMarkerCallback markers, void* user, int output_mode, int kinds_mask,
                                          int luminance_only, int64_t data_length, int scale, uint32_t rows_per_band,
                                          int* status_out) {
    int dummy;
    int& status = status_out ? *status_out : dummy;
    if (!input || !input->get_byte || data_length <= 0) {
        status = kJpegArgument;
        return nullptr;
    }
    JpegCodecContext* c = JpegCodec_NewContext(allocator, user);
    if (!c) {
        status = kJpegMemory;
        return nullptr;
    }
    c->input = *input;
    c->markers = markers;
    // The input buffer and the Huffman tables, nearly all of the state, are written before they
    // are read (a table is used only once built), so only the rest is cleared: a TIFF page
    // creates a decoder for every strip.
    auto* d = static_cast<D*>(c->allocator.allocate(c->user, sizeof(D)));
    if (d) {
        auto* bytes = reinterpret_cast<unsigned char*>(d);
        std::memset(bytes + offsetof(D, fill), 0, offsetof(D, dc) - offsetof(D, fill));
        std::memset(bytes + offsetof(D, ns), 0, sizeof(D) - offsetof(D, ns));
        for (int i = 0; i < 4; ++i) d->dc[i].present = d->ac[i].present = false;
    }
    if (!d) {
        c->allocator.release(c->user, c);
        status = kJpegMemory;
        return nullptr;
    }
    c->decoder = d;
    d->left = data_length;
    d->output_mode = output_mode;
    d->kinds_mask = kinds_mask;
    d->marker_kind = kJpegKindJFIF;
    d->luma_only = luminance_only;
    d->scale = scale;
    d->rows_per_band = rows_per_band;
    d->coefficient_bound = kJpegCoefficientBoundDefault;
    d->kernels = &jpeg_decode_kernels();
    status = kJpegOk;
    return c;
}

int JpegCodec_SetCoefficientBound(JpegCodecContext* c, uint64_t bytes) {
    if (!c || !c->decoder) return kJpegArgument;
    c->decoder->coefficient_bound = bytes;
    return kJpegOk;
}

int JpegCodec_ReadHeaders(JpegCodecContext* c) {
    if (!c || !c->decoder) return kJpegArgument;
    D& d = *c->decoder;
    if (d.scale != 1 && d.scale != 2 && d.scale != 4 && d.scale != 8) return fail(d, kJpegArgument);
    const int b0 = next_byte(c);
    const int b1 = next_byte(c);
    if (b0 != 0xFF || b1 != kSOI) return fail(d, kJpegNotJpeg);
    int result = kJpegOk;
    for (;;) {
        int m = read_marker_code(c);
        // Bytes between segments that are no marker are passed over up to the next one.
        if (m == kJpegMalformed) m = next_marker(c);
        if (m < 0) return fail(d, m);
        int st;
        if (m == kSOF0 || m == kSOF2) {
            st = read_sof(c, m);
        } else if (m >= kSOF1 && m <= 0xCF && m != kDHT && m != kDAC && m != 0xC8) {
            st = refuse_frame(c, m);
        } else if (m == kDAC) {
            st = refuse(c, kJpegUnsupported, "arithmetic-coded JPEG (DAC segment) is not supported");
        } else if (m == kDHT) {
            st = read_dht(c);
        } else if (m == kDQT) {
            st = read_dqt(c);
        } else if (m == kDRI) {
            st = read_dri(c);
        } else if (m >= kAPP0 && m <= kAPP15) {
            st = read_app(c, m);
        } else if (m == kCOM) {
            st = read_com(c);
        } else if (m == kSOS) {
            if (!d.sof) return fail(d, kJpegMalformed);
            st = read_sos(c);
            if (st != kJpegOk) return fail(d, st);
            st = setup_frame(c);
            if (st != kJpegOk) return fail(d, st);
            prepare_multipliers(d);
            // One density without the other is no resolution either.
            if (d.x_density == 0 || d.y_density == 0) {
                d.x_density = d.y_density = 0;
                result = kJpegNoResolution;
            }
            return result;
        } else if (m == kEOI) {
            st = d.sof ? kJpegMalformed : kJpegNotJpeg;  // no scan to decode
        } else {
            // SOI, RSTn, DNL and DAC have no place before the first scan, and DHP, EXP, JPGn and
            // the reserved codes belong to coding processes this decoder does not have.
            st = kJpegUnsupported;
        }
        if (st <= 0) return fail(d, st == 0 ? kJpegMalformed : st);
        if (st != kJpegOk) result = st;
    }
}

int JpegCodec_ReadRow(JpegCodecContext* c, uint8_t* row) {
    if (!c || !c->decoder || !row) return kJpegArgument;
    D& d = *c->decoder;
    const size_t row_bytes = size_t(d.out_width) * d.out_components;
    if (!d.coefs[0]) {
        return d.failure ? d.failure : kJpegArgument;
    }
    if (d.failure) {
        std::memset(row, 128, row_bytes);
        return d.failure;
    }
    if (d.rows_out >= d.out_height) return kJpegArgument;
    int status = kJpegOk;
    if (d.rows_out == 0 || d.row_in_mcu >= d.rows_in_mcu_row) {
        if (d.whole_frame) {
            if (!d.scans_done) {
                d.scans_done = true;
                if (d.progressive) {
                    for (int i = 0; i < d.nf; ++i)
                        if (!d.quant_present[d.comp[i].tq]) return fail(d, kJpegMalformed);
                    prepare_multipliers(d);
                }
                status = decode_all_scans(c);
            }
            reconstruct_row(d, d.mcu_row);
        } else {
            if (d.rows_per_band && d.mcu_row > 0 &&
                (uint64_t(d.mcu_row) * 8 * d.vmax) % d.rows_per_band == 0) {
                d.nbits -= d.nbits & 7;
                for (auto& k : d.comp) k.pred = 0;
            }
            decode_scan_rows(c, d.mcu_row, d.mcu_row + 1, d.mcu_row);
            // Data the scan's codes did not reach is damage they do not show themselves.
            if (d.mcu_row + 1 == d.mcuy && !d.rows_per_band) (void)marker_after_scan(c);
        }
        ++d.mcu_row;
        d.row_in_mcu = 0;
    }
    if (d.damage_pending && status >= kJpegOk) {
        d.damage_pending = false;
        std::snprintf(d.message, sizeof d.message, "corrupt entropy data at MCU %u%s: rows %u to %u damaged%s",
                      unsigned(d.damage_mcu), d.data_ended ? " (the data ends there)" : "",
                      unsigned(d.damage_first), unsigned(d.damage_last),
                      d.lost_to_end && !d.data_ended ? ", no restart marker after them" : "");
        status = kJpegDamaged;
    }
    output_row(d, row);
    ++d.row_in_mcu;
    ++d.rows_out;
    // A whole-frame decode that failed (a segment between scans) still holds every coefficient
    // it got: its rows are delivered, the failure told once.
    return status < kJpegOk || status == kJpegDamaged ? status : kJpegOk;
}

int JpegCodec_DestroyDecoder(JpegCodecContext* c) {
    if (!c) return kJpegOk;
    if (D* d = c->decoder) {
        for (auto* p : d->coefs) JpegCodec_Free(c, p);
        for (auto& k : d->comp) {
            JpegCodec_Free(c, k.plane);
            JpegCodec_Free(c, k.xmap);
        }
        for (auto* p : d->line) JpegCodec_Free(c, p);
        JpegCodec_Free(c, d->rgb);
        JpegCodec_Free(c, d->comment);
        c->decoder = nullptr;
        JpegCodec_Free(c, d);
    }
    const JpegCodecAllocator a = c->allocator;
    a.release(c->user, c);
    return kJpegOk;
}

void JpegCodec_DecoderInfo(const JpegCodecContext* c, JpegDecoderInfo* info) {
    *info = JpegDecoderInfo{};
    if (!c || !c->decoder) return;
    const D& d = *c->decoder;
    info->width = d.out_width;
    info->height = d.out_height;
    info->frame_width = d.width;
    info->frame_height = d.height;
    info->components = d.out_components;
    info->frame_components = d.nf;
    info->source_mode = d.source_mode;
    info->output_mode = d.output_mode;
    info->marker_kind = d.marker_kind;
    info->progressive = d.progressive;
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) {
        const int hr = i < d.nf && d.comp[i].h ? d.hmax / d.comp[i].h : 0;
        const int vr = i < d.nf && d.comp[i].v ? d.vmax / d.comp[i].v : 0;
        word |= uint32_t(hr & 15) << (28 - 4 * i);
        word |= uint32_t(vr & 15) << (12 - 4 * i);
    }
    info->sampling = word;
    info->x_density = d.x_density;
    info->y_density = d.y_density;
    info->density_units = d.units;
    info->comment = d.comment;
    info->thumbnail = d.thumbnail;
}

const char* JpegCodec_LastMessage(const JpegCodecContext* c) {
    return c && c->decoder ? c->decoder->message : "";
}

uint32_t JpegCodec_FrameCode(const JpegCodecContext* c) {
    if (!c || !c->decoder) return 0;
    const D& d = *c->decoder;
    return uint32_t(d.out_components * 8) << 16 | JpegCodec_ColourCode(d.output_mode);
}
