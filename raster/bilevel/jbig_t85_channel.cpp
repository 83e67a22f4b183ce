// The T.85 channels: the bi-level image entity of one plane, written to a byte stream record
// or read from an input storage.
#include <new>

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
    jbig_init_encoder(c, JBIG_MODE_T85, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof *c);
    jbig_set_size(c, d->params.width, d->params.height);
    jbig_set_output(c, &jbig_stream_sink, e->out);
    if (e->l0) jbig_set_l0(c, static_cast<uint32_t>(e->l0));
    if (e->mx) jbig_set_mx(c, static_cast<uint32_t>(e->mx));
    if (e->options & JBIG_CHANNEL_OPTION_MASK) jbig_set_options(c, e->options & JBIG_CHANNEL_OPTION_MASK);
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

}  // namespace

CodecStream* jbig_t85_open_encoder(RstByteStream* out, int32_t l0, int32_t mx, int32_t options) {
    const int position = out ? out->tell(out->storage) : 0;
    T85Encoder* e = out ? new (std::nothrow) T85Encoder() : nullptr;
    if (!e) {
        if (out) out->seek(position, 0, out->storage);
        return JpegCodec_ErrorStream(-1);
    }
    e->base = {1, &t85_start, &t85_write, &t85_close};
    e->out = out;
    e->l0 = l0;
    e->mx = mx & 0xFF;
    e->options = options & 0xFF;
    return &e->base;
}

CodecStream* jbig_t85_open_decoder(InputStorage* storage, int* status) {
    if (status) *status = -1;
    if (!storage) return nullptr;
    const int position = storage->tell();
    T85Decoder* d = new (std::nothrow) T85Decoder();
    if (!d) return nullptr;
    d->base = {1, &t85_info, &t85_read, &t85_release};
    d->storage = storage;
    JbigCodec* c = &d->codec;
    jbig_init_decoder(c, JBIG_MODE_T85, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof *c);
    jbig_set_input(c, &jbig_storage_source, storage);
    if (jbig_read_header(c)) {
        if (status) *status = jbig_open_status(c->error);
        delete d;
        storage->seek(position);
        return nullptr;
    }
    d->lines = jbig_lines_to_deliver(c->yd);
    if (status) *status = 1;
    return &d->base;
}
