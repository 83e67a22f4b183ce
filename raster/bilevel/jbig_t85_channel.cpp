// The T.85 channels: the bi-level image entity of one plane, written to a byte stream record
// or read from an input storage.
#include "InputStorage.h"
#include "jbig_channel_io.h"
#include "jbig_channels.h"

namespace {

struct T85Encoder {
    CodecStream base;
    JbigCodec codec;
    RstByteStream* out;
    int32_t l0, mx, options;
    uint32_t line_bytes;
    uint32_t lines_written;
};

T85Encoder* self_of(CodecStream* s) { return reinterpret_cast<T85Encoder*>(s); }

int t85_start(CodecStream* s, void* description) {
    T85Encoder* e = self_of(s);
    const KestrinWriteParams* d = static_cast<const KestrinWriteParams*>(description);
    if ((d->params.format >> 16) != 1) return kJbigStatusBitDepth;
    JbigCodec* c = &e->codec;
    jbig_setup_encoder(c, JBIG_MODE_T85, d->params.width, d->params.height, e->out, e->l0, e->mx, e->options);
    e->line_bytes = (d->params.width + 7) / 8;
    return jbig_write_header(c) ? jbig_status(c->error) : 1;
}

int t85_write(CodecStream* s, unsigned char* line) {
    T85Encoder* e = self_of(s);
    JbigCodec* c = &e->codec;
    if (e->lines_written == 0 && c->state == JBIG_ENC_HEADER) jbig_start(c);
    if (jbig_encode_line(c, line)) return jbig_status(c->error);
    ++e->lines_written;
    return 1;
}

int t85_close(CodecStream* s) {
    T85Encoder* e = self_of(s);
    JbigCodec* c = &e->codec;
    const bool complete = c->state != JBIG_ENC_INIT && jbig_line(c) == c->yd && c->plane >= c->p;
    int status = 1;
    if (c->state != JBIG_ENC_INIT && c->state != JBIG_ENC_HEADER) jbig_finish(c);
    if (c->error)
        status = jbig_status(c->error);
    else if (!complete)
        // The stream lacks its last stripes and their SDNORM.
        status = jbig_status(JBIG_ERR_STATE);
    delete e;
    return status;
}

struct T85Decoder {
    CodecStream base;
    JbigCodec codec;
    InputStorage* storage;
    uint32_t lines;  // to deliver
    uint32_t delivered;
};

T85Decoder* decoder_of(CodecStream* s) { return reinterpret_cast<T85Decoder*>(s); }

int t85_info(CodecStream* s, void* description) {
    auto* record = static_cast<KestrinParams*>(description);
    T85Decoder* d = decoder_of(s);
    *record = KestrinParams{};
    record->width = d->codec.xd;
    record->height = d->lines;
    record->format = 1u << 16 | JBIG_COLOUR_GRAY_REVERSE;
    record->layout = kKestrinLayoutFromStage;
    return 1;
}

int t85_read(CodecStream* s, unsigned char* line) {
    T85Decoder* d = decoder_of(s);
    JbigCodec* c = &d->codec;
    if (d->delivered >= d->lines) return 0;
    if (d->delivered == 0 && c->state == JBIG_DEC_HEADER && jbig_start(c)) return jbig_status(c->error);
    // A NEWLEN may have ended the image before the height the header announced.
    if (!c->error && (c->y >= c->yd || c->plane >= c->p)) return 0;
    if (jbig_decode_line(c, line)) return jbig_status(c->error);
    ++d->delivered;
    return 1;
}

int t85_release(CodecStream* s) {
    T85Decoder* d = decoder_of(s);
    JbigCodec* c = &d->codec;
    if (c->state != JBIG_DEC_HEADER && !c->error) jbig_finish(c);
    const int status = c->error ? jbig_status(c->error) : 1;
    delete d;
    return status;
}

// The bi-level image header; what it announces is delivered.
int open_t85(T85Decoder* d) {
    JbigCodec* c = &d->codec;
    if (jbig_read_header(c)) return jbig_open_status(c->error);
    d->lines = jbig_lines_to_deliver(c->yd);
    return 1;
}

}  // namespace

CodecStream* jbig_t85_open_encoder(RstByteStream* out, int32_t l0, int32_t mx, int32_t options) {
    return jbig_open_encoder_channel<T85Encoder>(out, l0, mx, options, {1, &t85_start, &t85_write, &t85_close});
}

CodecStream* jbig_t85_open_decoder(InputStorage* storage, int* status) {
    return jbig_open_decoder_channel<T85Decoder>(storage, status, JBIG_MODE_T85, {1, &t85_info, &t85_read, &t85_release},
                                                 &open_t85);
}
