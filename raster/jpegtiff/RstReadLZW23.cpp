// The LZW strip reader.
#include "RstReadLZW23.h"

#include <new>

#include "InputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeaderKestrin.h"
#include "RstLzwDecoder.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"

RstReadLZW23* RstReadLZW23::create(InputStorage* storage, const RstHeader& header, int bytes_per_row, int code_size,
                                   int lsb_first, int tiff_kind) {
    static const char kText[] = "RstReadLZW23::create()";
    if (!storage || storage->is_closed() || bytes_per_row < header.line_size() || code_size < 1 || code_size > 8 ||
        (lsb_first != 0 && lsb_first != 1)) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (header.width == 0 || header.height == 0 || header.bits_per_sample == 0 || header.samples_per_pixel == 0 ||
        !header.color_type || (header.encode_type != RST_ENCODE_GIF_LZW && header.encode_type != RST_ENCODE_TIFF_LZW)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    RstOwnerPtr<RstReadLZW23> stage(
        new (std::nothrow) RstReadLZW23(storage, header, bytes_per_row, code_size, lsb_first, tiff_kind));
    return rst_create_end(stage);
}

RstReadLZW23::RstReadLZW23(InputStorage* storage, const RstHeader& header, int bytes_per_row, int code_size,
                           int lsb_first, int tiff_kind)
    : storage_(storage), header_(header), bytes_per_row_(bytes_per_row), code_size_(code_size),
      lsb_first_(lsb_first), tiff_kind_(tiff_kind), start_(storage->tell()) {
    header_.encode_type = RST_ENCODE_RAW;
}

RstReadLZW23::~RstReadLZW23() { close(); }

void RstReadLZW23::close() {
    if (codec_) (void)codec_->close(codec_);
    codec_ = nullptr;
    if (stream_) (void)stream_->close(stream_);
    stream_ = nullptr;
}

bool RstReadLZW23::open() {
    close();
    lines_ = 0;
    storage_->seek(start_);
    if (tiff_kind_) {
        // Early TIFF writers put the codes least significant bit first, without the early
        // change: their stream opens with a clear code read so, 00 and a byte whose low bit
        // is set. That coding is not read here, and read as the current one it is noise.
        unsigned char first[2] = {};
        const bool old_order = storage_->read(first, 2) == 2 && first[0] == 0 && (first[1] & 1) != 0;
        storage_->seek(start_);
        if (old_order) {
            rst_report(RST_ERROR_UNSUITABLE,
                       "RstReadLZW23::initiate() - LZW codes in the old bit order (least significant bit first) are "
                       "not supported.");
            return false;
        }
    }
    stream_ = rstCreateStreamByDovrelInputStorage(storage_);
    if (!stream_) return false;
    unsigned char table[3 * 256];
    const KestrinParams params = kestrin_params_of(header_, table);
    codec_ = LzwDecoder_Open(stream_, 0, 0x7FFFFFFF, &params, bytes_per_row_, code_size_,
                             tiff_kind_ ? kLzwKindTiff : kLzwKindGif, lsb_first_);
    if (!codec_) {
        rst_report(RST_ERROR_MEMORY, "RstReadLZW23::initiate()");
        return false;
    }
    if (codec_->status < 1) {
        const int status = codec_->status;
        close();
        rst_report(status, "RstReadLZW23::initiate()");
        return false;
    }
    return true;
}

bool RstReadLZW23::initiate() { return open(); }

int RstReadLZW23::read(unsigned char* buffer) {
    if (!codec_ || lines_ >= header_.height) return 0;
    const int result = codec_->row(codec_, buffer);
    if (result != 1) {
        rst_report(result < 1 ? result : RST_ERROR_IO, "RstReadLZW23::read()");
        return 0;
    }
    ++lines_;
    return bytes_per_row_;
}

void RstReadLZW23::reset() { (void)open(); }
