// The decoding codec stream: a JPEG decoder over an RstByteStream, its header result in the
// stream's status and every row's status through JpegCodec_MapStatus.
#include "jpeg_decode_stream.h"

#include <cstdint>
#include <new>

#include "RstByteStream.h"
#include "jpeg_decoder.h"

namespace jpeg_decode {

namespace {

int stream_get(void* u) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    return s->get_byte(s->storage);
}
int32_t stream_read(void* u, uint8_t* b, int32_t n) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    const int got = s->read(b, 1, n, s->storage);
    return got < 0 ? 0 : got;
}
int64_t stream_tell(void* u) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    return s->tell(s->storage);
}
int stream_seek(void* u, int64_t p) {
    RstByteStream* s = static_cast<RstByteStream*>(u);
    if (p < 0 || p > INT32_MAX) return -1;
    return s->seek(int(p), 0, s->storage);
}

}  // namespace

const JpegCodecInputOps kByteStreamInput = {stream_get, stream_read, stream_tell, stream_seek};

}  // namespace jpeg_decode

using namespace jpeg_decode;

namespace {

struct DecodeStream {
    CodecStream head;
    JpegCodecContext* decoder;
    RstByteStream* source;
};

// The decoder's input ops take the record (its marker callback's user data) and forward to the
// source.
RstByteStream* source_of(void* record) { return static_cast<DecodeStream*>(record)->source; }
int src_get(void* u) { return kByteStreamInput.get_byte(source_of(u)); }
int32_t src_read(void* u, uint8_t* b, int32_t n) { return kByteStreamInput.read_block(source_of(u), b, n); }
int64_t src_tell(void* u) { return kByteStreamInput.tell(source_of(u)); }
int src_seek(void* u, int64_t p) { return kByteStreamInput.seek(source_of(u), p); }

int stream_describe(CodecStream* self, void* description) {
    auto* s = reinterpret_cast<DecodeStream*>(self);
    auto* p = static_cast<KestrinParams*>(description);
    JpegDecoderInfo info;
    JpegCodec_DecoderInfo(s->decoder, &info);
    p->width = info.width;
    p->height = info.height;
    p->format = JpegCodec_FrameCode(s->decoder);
    p->layout = info.output_mode == kJpegModeRGB ? kKestrinLayoutFromStage : 0;
    p->table = nullptr;
    return 1;
}

int stream_row(CodecStream* self, unsigned char* row) {
    auto* s = reinterpret_cast<DecodeStream*>(self);
    return JpegCodec_MapStatus(JpegCodec_ReadRow(s->decoder, row));
}

int stream_close(CodecStream* self) {
    auto* s = reinterpret_cast<DecodeStream*>(self);
    JpegCodec_DestroyDecoder(s->decoder);
    delete s;
    return 1;
}

}  // namespace

const char* JpegCodec_StreamMessage(const CodecStream* stream) {
    if (!stream || stream->row != stream_row) return "";
    return JpegCodec_LastMessage(reinterpret_cast<const DecodeStream*>(stream)->decoder);
}

int JpegCodec_StreamMarkerCallback(void* record, int index) {
    auto* s = static_cast<DecodeStream*>(record);
    if (index == 0) return JpegCodec_ReadAPP0(s->decoder, s->source);
    if (index == 1) return JpegCodec_ReadAPP1(s->decoder, s->source);
    return kJpegOk;
}

CodecStream* JpegCodec_OpenStream(RstByteStream* source, const JpegCodecContext* table_set,
                                  uint32_t requested_frame_code, int kinds_mask, int luminance_only,
                                  int64_t data_length, int scale, uint32_t rows_per_band,
                                  uint64_t coefficient_bound) {
    if (!source) return JpegCodec_ErrorStream(kJpegArgument);
    const int start = source->tell(source->storage);
    auto* s = new (std::nothrow) DecodeStream{};
    if (!s) return JpegCodec_ErrorStream(kJpegMemory);
    static const JpegCodecInputOps ops = {src_get, src_read, src_tell, src_seek};
    int status = 0;
    s->source = source;
    s->decoder = JpegCodec_CreateDecoder(&ops, nullptr, JpegCodec_StreamMarkerCallback, s,
                                         JpegCodec_ColourModeFromCode(requested_frame_code),
                                         kinds_mask, luminance_only, data_length, scale, rows_per_band, &status);
    if (!s->decoder) {
        delete s;
        source->seek(start, 0, source->storage);
        return JpegCodec_ErrorStream(status);
    }
    (void)JpegCodec_SetCoefficientBound(s->decoder, coefficient_bound);
    const int adopted = JpegCodec_AdoptTables(s->decoder, table_set);
    const int headers = adopted == kJpegOk ? JpegCodec_ReadHeaders(s->decoder) : adopted;
    s->head.status = headers == kJpegNoResolution ? kJpegOk : JpegCodec_MapStatus(headers);
    s->head.describe = stream_describe;
    s->head.row = stream_row;
    s->head.close = stream_close;
    return &s->head;
}
