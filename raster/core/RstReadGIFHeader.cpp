// RstReadGIFHeader: one open of the codec stream for the image record, one description for
// the colour code.
#include "RstReadGIFHeader.h"

#include <climits>

#include "InputStorage.h"
#include "RstByteStream.h"
#include "RstGifCodec.h"
#include "RstHeaderKestrin.h"
#include "RstStatus.h"

RstReadGIFHeader::RstReadGIFHeader(InputStorage* storage) {
    RstByteStream* stream = rstCreateStreamByDovrelInputStorage(storage);
    if (!stream) {
        status = storage ? RST_ERROR_MEMORY : RST_ERROR_ARGUMENT;
        return;
    }
    CodecStream* codec = GifCodec_Open(stream, 0, INT_MAX);
    if (!codec) {
        status = RST_ERROR_MEMORY;
    } else if (codec->status <= 0) {
        status = codec->status;
    } else {
        KestrinParams record{};
        codec->describe(codec, &record);
        // The codec was just opened from the storage's start, so the storage goes back there.
        (void)storage->rewind();
        const std::unique_ptr<GifDescription> description = GifCodec_Describe(stream);
        if (!description) {
            status = RST_ERROR_MEMORY;
        } else {
            record.format = description->colour_code;
            RstHeaderKestrin kestrin(record);
            header = kestrin;
            header.encode_type = RST_ENCODE_GIF_LZW;
        }
    }
    if (codec) codec->close(codec);
    stream->close(stream);
}
