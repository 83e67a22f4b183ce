// The JBIG private headers: channel open and the description of the delivered lines.
#include "RstReadJBIGHeader.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeaderKestrin.h"
#include "RstStatus.h"
#include "jbig_channels.h"
#include "jbig_codec.h"

namespace {

void fill_common(RstJBIGHeader& h, const KestrinParams& record) {
    h.width = static_cast<int32_t>(record.width);
    h.height = static_cast<int32_t>(record.height);
    h.header.width = record.width;
    h.header.height = record.height;
    h.header.component_kind = RST_COMPONENT_UINT;
    h.header.encode_type = RST_ENCODE_RAW;
}

// A stream that cannot be opened is -1 whatever the cause, but one coded in resolution layers
// is a kind of JBIG the codec does not decode, and one that would decode more ahead of its first
// line than the bound allows is too large; each says so.
int32_t open_failure(int channel_status) {
    if (channel_status == JBIG_STATUS_LAYERS) return RST_ERROR_UNSUPPORTED_VARIANT;
    return channel_status == JBIG_STATUS_TOO_LARGE ? RST_ERROR_TOO_LARGE : RST_ERROR_MEMORY;
}

// The decoder channel `open` makes at the storage's position, with what its header says in
// `record`; null, with `status` the failure, when it does not open.
CodecStream* open_described(CodecStream* (*open)(InputStorage*, int*), InputStorage* storage, int32_t& status,
                            KestrinParams& record) {
    int opened = 1;
    CodecStream* channel = open(storage, &opened);
    if (!channel) {
        status = open_failure(opened);
        return nullptr;
    }
    channel->describe(channel, &record);
    return channel;
}

}  // namespace

RstReadJBIGT85Header::RstReadJBIGT85Header(InputStorage* storage) {
    KestrinParams record{};
    channel_ = open_described(jbig_t85_open_decoder, storage, status, record);
    if (!channel_) return;
    fill_common(*this, record);
    header.bits_per_sample = 1;
    header.samples_per_pixel = 1;
    header.color_type = RstColorType::gray_reverse();
}

RstReadJBIGT85Header::~RstReadJBIGT85Header() {
    if (channel_) channel_->close(channel_);
}

CodecStream* RstReadJBIGT85Header::take_channel() {
    CodecStream* c = channel_;
    channel_ = nullptr;
    return c;
}

RstReadJBIGT43Header::RstReadJBIGT43Header(InputStorage* storage) {
    KestrinParams record{};
    channel_ = open_described(jbig_t43_open_decoder, storage, status, record);
    if (!channel_) return;
    fill_common(*this, record);
    resolution = jbig_t43_resolution(channel_);
    struct Row {
        uint32_t bpp;
        uint16_t colour;
        int32_t bits, samples;
        const RstColorType* type;
    };
    const Row rows[] = {
        {3, JBIG_COLOUR_RGB, 1, 3, RstColorType::rgb()},
        {3, JBIG_COLOUR_CMYK, 1, 3, RstColorType::cmy()},
        {4, JBIG_COLOUR_CMYK, 1, 4, RstColorType::cmyk()},
        {8, JBIG_COLOUR_ITU_LAB, 8, 1, RstLABColorType::itu_instance()},
        {8, JBIG_COLOUR_LSTAR, 8, 1, RstColorType::lstar()},
        {24, JBIG_COLOUR_ITU_LAB, 8, 3, RstLABColorType::itu_instance()},
    };
    const uint32_t bpp = record.format >> 16;
    const uint16_t colour = static_cast<uint16_t>(record.format & 0xFFFF);
    for (const Row& r : rows)
        if (r.bpp == bpp && r.colour == colour) {
            header.bits_per_sample = r.bits;
            header.samples_per_pixel = r.samples;
            header.color_type = r.type;
        }
    // The stage header of a codec record carries the palette as a 256-entry colour map.
    if (record.table) header.colormap = RstHeaderKestrin(record).colormap;
}

RstReadJBIGT43Header::~RstReadJBIGT43Header() {
    if (channel_) channel_->close(channel_);
}

CodecStream* RstReadJBIGT43Header::take_channel() {
    CodecStream* c = channel_;
    channel_ = nullptr;
    return c;
}
