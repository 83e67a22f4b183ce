// What the T.85 and T.43 channels share: the codec's byte sink over a byte stream record, its
// source over an input storage, the statuses of the channels' own checks, and how a channel is
// opened and its encoder set up.
#pragma once

#include <cstdint>
#include <new>

#include "InputStorage.h"
#include "RstByteStream.h"
#include "CodecStream.h"
#include "jbig_channels.h"
#include "jbig_codec.h"

constexpr int kJbigStatusBitDepth = -203;    // the bit depth does not fit the colour code
constexpr int kJbigStatusColourCode = -204;  // a colour code or T.43 type the channels do not handle

inline void jbig_stream_sink(JbigCodec* codec, int byte, void* user) {
    RstByteStream* out = static_cast<RstByteStream*>(user);
    if (out->put_byte(byte, out->storage) == -1) jbig_fail(codec, JBIG_ERR_IO);
}

inline int jbig_storage_source(JbigCodec* codec, void* user) {
    const int b = static_cast<InputStorage*>(user)->get();
    if (b >= 0) return b;
    jbig_fail(codec, JBIG_ERR_IO);
    return 0;
}

// The lines a decoder delivers for a BIH height: an unknown height (0xFFFFFFFF) counts as
// 2^31 - 1, to be ended by NEWLEN.
inline uint32_t jbig_lines_to_deliver(uint32_t yd) { return yd == 0xFFFFFFFFu ? 0x7FFFFFFFu : yd; }

// The codec of an encoder: its mode, size and output, and the channel's l0, mx and BIH options
// (0 keeps the codec's own).
inline void jbig_setup_encoder(JbigCodec* c, int32_t mode, uint32_t width, uint32_t height, RstByteStream* out,
                               int32_t l0, int32_t mx, int32_t options) {
    jbig_init_encoder(c, mode, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof *c);
    jbig_set_size(c, width, height);
    jbig_set_output(c, &jbig_stream_sink, out);
    if (l0) jbig_set_l0(c, static_cast<uint32_t>(l0));
    if (mx) jbig_set_mx(c, static_cast<uint32_t>(mx));
    if (options & JBIG_CHANNEL_OPTION_MASK) jbig_set_options(c, static_cast<uint32_t>(options & JBIG_CHANNEL_OPTION_MASK));
}

// A channel holds its codec in place or on the heap.
inline JbigCodec* jbig_codec_of(JbigCodec& codec) { return &codec; }
template <class Owner> JbigCodec* jbig_codec_of(Owner& codec) {
    if (!codec) codec.reset(new (std::nothrow) JbigCodec());
    return codec.get();
}

// An encoder channel E (its CodecStream `base` first, then `codec`, `out`, `l0`, `mx` and
// `options`) writing to out. When it cannot be allocated, out goes back where it was and the
// stream carries -1.
template <class E>
CodecStream* jbig_open_encoder_channel(RstByteStream* out, int32_t l0, int32_t mx, int32_t options, CodecStream base) {
    const int position = out ? out->tell(out->storage) : 0;
    E* e = out ? new (std::nothrow) E() : nullptr;
    if (!e || !jbig_codec_of(e->codec)) {
        delete e;
        if (out) out->seek(position, 0, out->storage);
        return JpegCodec_ErrorStream(-1);
    }
    e->base = base;
    e->out = out;
    e->l0 = l0;
    e->mx = mx & 0xFF;
    e->options = options & 0xFF;
    return &e->base;
}

// A decoder channel D (its CodecStream `base` first, then `codec` and `storage`) reading the
// storage from its current position; open reads what the channel needs before the first line
// and gives 1 or the failure's status. On failure none, the storage back where it was, and
// *status (when given) the cause, -1 when the channel cannot be allocated.
template <class D>
CodecStream* jbig_open_decoder_channel(InputStorage* storage, int* status, int32_t mode, CodecStream base,
                                       int (*open)(D*)) {
    if (status) *status = -1;
    if (!storage) return nullptr;
    const int position = storage->tell();
    D* d = new (std::nothrow) D();
    JbigCodec* c = d ? jbig_codec_of(d->codec) : nullptr;
    if (!c) {
        delete d;
        return nullptr;
    }
    d->base = base;
    d->storage = storage;
    jbig_init_decoder(c, mode, JBIG_CHECK_VERSION, JBIG_CHECK_KIND, sizeof *c);
    jbig_set_input(c, &jbig_storage_source, storage);
    const int result = open(d);
    if (status) *status = result;
    if (result != 1) {
        delete d;
        storage->seek(position);
        return nullptr;
    }
    return &d->base;
}
