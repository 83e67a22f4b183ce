// The JPEG decoder's application segments: JFIF densities and thumbnail, JFXX thumbnails (a
// JPEG-coded one sized by a probe of its own headers), the G3FAX segment of a fax stream, and
// the probe of a stream's headers.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "RstByteStream.h"
#include "jpeg_decode_markers.h"
#include "jpeg_decode_state.h"
#include "jpeg_decode_stream.h"
#include "jpeg_decoder.h"

using namespace jpeg_decode;

namespace {

// The stream position of the next byte the decoder hands out (its buffer reads ahead), -1
// when the input cannot tell.
int64_t input_position(JpegCodecContext* c) {
    const D& d = *c->decoder;
    if (!c->input.tell) return -1;
    const int64_t at = c->input.tell(c->user);
    return at < 0 ? -1 : at - int64_t(d.fill - d.pos);
}

int read_jfif(JpegCodecContext* c, Segment& s) {
    D& d = *c->decoder;
    // Too short for its fields: not a JFIF segment this reader can use.
    if (s.left < 7) return finish_segment(s, kJpegOk);
    // Another major version may lay its fields out otherwise: nothing is taken from it.
    if (s.byte() != 1) return finish_segment(s, kJpegOk);
    s.byte();  // minor version: any
    const int units = s.byte();
    const int32_t x = s.word(), y = s.word();
    int result = kJpegOk;
    switch (units) {
    case 0:
        d.x_density = d.y_density = 0;
        result = kJpegNoResolution;
        break;
    case 1:
        d.x_density = x;
        d.y_density = y;
        break;
    case 2:
        d.x_density = int32_t(x * 2.54 + 0.5);
        d.y_density = int32_t(y * 2.54 + 0.5);
        break;
    default:
        return finish_segment(s, kJpegMalformed);
    }
    d.units = units;
    d.jfif = true;
    d.thumbnail = JpegThumbnailRecord{};
    if (s.left >= 2) {
        const int w = s.byte(), h = s.byte();
        // Kept only when the segment holds exactly its pixels.
        if (w > 0 && h > 0 && s.left == 3 * w * h)
            d.thumbnail = {uint32_t(w), uint32_t(h), 24u << 16 | 8, kKestrinLayoutFromStage, 0, input_position(c), -1};
    }
    d.marker_kind = kJpegKindJFIF;
    return finish_segment(s, result);
}

void fill_probe_record(const JpegCodecContext* decoder, int status, JpegProbeRecord& r) {
    const D& d = *decoder->decoder;
    r.status = status;
    r.width = d.width;
    r.height = d.height;
    r.frame_code = status >= kJpegOk ? JpegCodec_FrameCode(decoder) : 0;
    r.x_density = d.x_density;
    r.y_density = d.y_density;
}

// The headers of the length bytes at the input's position, through a decoder that allocates
// nothing for decoding and probes no thumbnail of its own.
void probe_over(const JpegCodecInputOps& ops, void* user, int64_t length, JpegProbeResult& out) {
    int status = 0;
    JpegCodecContext* p = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, user, kJpegModeNotSet, 0xFFFF, 0, length, 1,
                                                  0, &status);
    if (!p) {
        out.image.status = status;
        return;
    }
    p->decoder->nested = true;
    p->decoder->probe_only = true;
    status = JpegCodec_ReadHeaders(p);
    fill_probe_record(p, status, out.image);
    const JpegThumbnailRecord& t = p->decoder->thumbnail;
    if (status >= kJpegOk && t.width > 0) {
        out.has_thumbnail = 1;
        JpegProbeRecord& r = out.thumbnail;
        r.status = status;
        r.width = t.width;
        r.height = t.height;
        r.frame_code = t.frame_code;
        const D& d = *p->decoder;
        r.x_density = d.width ? int32_t(int64_t(d.x_density) * t.width / d.width) : 0;
        r.y_density = d.height ? int32_t(int64_t(d.y_density) * t.height / d.height) : 0;
    }
    JpegCodec_DestroyDecoder(p);
}

// The probe over a byte stream from its position, at most limit bytes (-1: to its end).
JpegProbeResult* probe_stream(RstByteStream* source, int64_t limit) {
    if (!source) return nullptr;
    auto* r = new (std::nothrow) JpegProbeResult{};
    if (!r) return nullptr;
    const int start = source->tell(source->storage);
    int end = -1;
    if (start >= 0 && source->seek(0, 2, source->storage) == 0) end = source->tell(source->storage);
    if (start < 0 || end < start || source->seek(start, 0, source->storage) != 0) {
        r->image.status = kJpegIo;
        return r;
    }
    const int64_t length = limit < 0 ? int64_t(end) - start : std::min<int64_t>(limit, int64_t(end) - start);
    probe_over(kByteStreamInput, source, length, *r);
    (void)source->seek(start, 0, source->storage);  // the probe's own failure is in the record
    return r;
}

// The size of the JPEG thumbnail that starts at the decoder's position, taken when its headers
// read (1 or 100) and left at 0 otherwise; -1 without memory for the probe. The probe reads
// no further than the segment (a thumbnail cut short must not be sized by the image's own
// frame after it). The input goes back to where the decoder's buffer left it.
int probe_thumbnail(JpegCodecContext* c, RstByteStream* source, int64_t segment_left, uint32_t& w, uint32_t& h) {
    D& d = *c->decoder;
    w = h = 0;
    if (d.nested) return kJpegOk;  // a thumbnail's own thumbnail is not probed
    const int64_t ahead = int64_t(d.fill - d.pos);
    JpegProbeResult* r = nullptr;
    if (source) {
        const int64_t at = source->tell(source->storage);
        if (at < ahead || source->seek(int(at - ahead), 0, source->storage) != 0) return kJpegOk;
        r = probe_stream(source, segment_left);
        if (source->seek(int(at), 0, source->storage) != 0) {
            JpegCodec_FreeProbe(r);
            return kJpegIo;
        }
    } else {
        if (!c->input.tell || !c->input.seek) return kJpegOk;
        const int64_t at = c->input.tell(c->user);
        if (at < ahead || c->input.seek(c->user, at - ahead) < 0) return kJpegOk;
        r = new (std::nothrow) JpegProbeResult{};
        if (r) probe_over(c->input, c->user, std::min<int64_t>(segment_left, d.left + ahead), *r);
        if (c->input.seek(c->user, at) < 0) {
            delete r;
            return kJpegIo;
        }
    }
    if (!r) return kJpegMemory;
    if (r->image.status == kJpegOk || r->image.status == kJpegNoResolution) {
        w = r->image.width;
        h = r->image.height;
    }
    JpegCodec_FreeProbe(r);
    return kJpegOk;
}

int read_jfxx(JpegCodecContext* c, Segment& s, RstByteStream* source) {
    D& d = *c->decoder;
    if (s.left < 1) return finish_segment(s, kJpegOk);
    const int code = s.byte();
    d.thumbnail = JpegThumbnailRecord{};
    JpegThumbnailRecord t{0, 0, 0, 0, 0, -1, -1};
    uint32_t w = 0, h = 0;
    bool sized = false;
    if (code == 0x10) {
        t.frame_code = 24u << 16 | 40;
        t.jpeg = 32;
        t.data_position = input_position(c);
        const int st = probe_thumbnail(c, source, s.left, w, h);
        if (st == kJpegMemory) {
            d.marker_kind = kJpegKindJFIF;
            (void)finish_segment(s, kJpegOk);  // the memory failure is what counts
            return kJpegMemory;
        }
        if (st != kJpegOk) return st;
        sized = true;
    } else if (code == 0x11 || code == 0x13) {
        const bool palette = code == 0x11;
        t.frame_code = palette ? 8u << 16 | 8 : 24u << 16 | 8;
        t.layout = palette ? 0 : kKestrinLayoutFromStage;
        if (s.left < (palette ? 770 : 2)) return finish_segment(s, kJpegOk);
        w = uint32_t(s.byte());
        h = uint32_t(s.byte());
        if (palette) {
            t.palette_position = input_position(c);
            for (int i = 0; i < 768; ++i) s.byte();
        }
        t.data_position = input_position(c);
        // Kept only when the segment holds exactly its pixels.
        sized = uint64_t(s.left) == uint64_t(w) * h * (palette ? 1 : 3);
    } else {
        return finish_segment(s, kJpegNotJpeg);
    }
    if (sized && w > 0 && h > 0) {
        t.width = w;
        t.height = h;
        d.thumbnail = t;
    }
    d.marker_kind = kJpegKindJFIF;
    return finish_segment(s, kJpegOk);
}

// Opens an application segment and reads the first `n` bytes of its identifier into `id` (a
// shorter segment leaves the rest 0).
int begin_identified(JpegCodecContext* c, Segment& s, uint8_t* id, int n) {
    const int st = begin_segment(c, s);
    if (st != kJpegOk) return st;
    for (int i = 0; i < n && s.left > 0; ++i) id[i] = uint8_t(s.byte());
    return s.ok ? kJpegOk : kJpegIo;
}

}  // namespace

int JpegCodec_ReadAPP0(JpegCodecContext* c, RstByteStream* source) {
    if (!c || !c->decoder) return kJpegArgument;
    Segment s;
    uint8_t id[5] = {};
    const int st = begin_identified(c, s, id, 5);
    if (st != kJpegOk) return st;
    if (std::memcmp(id, "JFIF", 4) == 0) return read_jfif(c, s);
    if (std::memcmp(id, "JFXX", 4) == 0) return read_jfxx(c, s, source);
    return finish_segment(s, kJpegOk);
}

int JpegCodec_ReadAPP1(JpegCodecContext* c, RstByteStream*) {
    if (!c || !c->decoder) return kJpegArgument;
    D& d = *c->decoder;
    Segment s;
    uint8_t id[6] = {};
    const int st = begin_identified(c, s, id, 6);
    if (st != kJpegOk) return st;
    // As the fax probe: only as the first application segment.
    if (d.app_count <= 1 && std::memcmp(id, "G3FAX", 5) == 0 && s.left >= 4) {
        const int version = s.word();
        const int resolution = s.word();
        if (version == 1994) {
            d.marker_kind = kJpegKindFax;
            d.units = 1;
            d.x_density = d.y_density = resolution;
        }
    }
    return finish_segment(s, kJpegOk);
}

JpegProbeResult* JpegCodec_ProbeStream(RstByteStream* source) { return probe_stream(source, -1); }

void JpegCodec_FreeProbe(JpegProbeResult* result) { delete result; }
