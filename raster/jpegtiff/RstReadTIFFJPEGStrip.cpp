// The JPEG strip reader.
#include "RstReadTIFFJPEGStrip.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "InputStorage.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"
#include "jpeg_decoder.h"

struct RstTIFFJPEGStripInput {
    static int get(void* user) {
        auto* s = static_cast<RstReadTIFFJPEGStrip*>(user);
        return s->at_ < s->size_ ? s->bytes_[s->at_++] : -1;
    }
    static int32_t read_block(void* user, uint8_t* buffer, int32_t count) {
        auto* s = static_cast<RstReadTIFFJPEGStrip*>(user);
        const size_t n = std::min(static_cast<size_t>(count > 0 ? count : 0), s->size_ - s->at_);
        std::memcpy(buffer, s->bytes_.get() + s->at_, n);
        s->at_ += n;
        return static_cast<int32_t>(n);
    }
};

namespace {

constexpr JpegCodecInputOps kInput = {&RstTIFFJPEGStripInput::get, &RstTIFFJPEGStripInput::read_block, nullptr,
                                      nullptr};

int output_mode(const RstColorType* t) {
    if (!t) return kJpegModeNotSet;
    if (t->is_lstar()) return kJpegModeLstar;
    if (t->is_gray() || t->is_gray_reverse()) return kJpegModeGray;
    if (t->is_rgb()) return kJpegModeRGB;
    if (t->is_ycbcr()) return kJpegModeYCbCr;
    if (t->is_cmyk()) return kJpegModeCMYK;
    return kJpegModeNotSet;
}

// How many of length bytes at offset the storage holds; not ok when it holds none of a length
// above 0.
struct Extent {
    bool ok;
    uint64_t n;
};

Extent extent(InputStorage* storage, uint32_t offset, uint64_t length) {
    const int size = storage->size();
    if (size < 0 || offset >= static_cast<uint32_t>(size)) return {length == 0, 0};
    return {true, std::min<uint64_t>(length, static_cast<uint32_t>(size) - offset)};
}

bool read_at(InputStorage* storage, uint32_t offset, uint8_t* to, uint64_t n) {
    return storage->seek(static_cast<int>(offset)) == static_cast<int>(offset) &&
           storage->read(to, static_cast<int>(n)) == static_cast<int>(n);
}

// Appends length bytes at offset (cut at the storage's end); false when the storage fails.
bool append(InputStorage* storage, uint32_t offset, uint64_t length, std::vector<uint8_t>& out) {
    const int size = storage->size();
    if (size < 0 || offset >= static_cast<uint32_t>(size)) return length == 0;
    const uint64_t n = std::min<uint64_t>(length, static_cast<uint32_t>(size) - offset);
    const size_t at = out.size();
    out.resize(at + n);
    if (storage->seek(static_cast<int>(offset)) != static_cast<int>(offset)) return false;
    return storage->read(out.data() + at, static_cast<int>(n)) == static_cast<int>(n);
}

// A frame that states height 0 leaves its height to a DNL segment after the first scan, which a
// TIFF strip need not carry: its rows are the strip's, so they go into the frame header of the
// stream in memory. The walk ends at the first scan; a stream it cannot follow stays as it is.
void give_frame_rows(uint8_t* b, size_t size, uint32_t rows) {
    if (rows == 0 || rows > 0xFFFF || size < 2 || b[0] != 0xFF || b[1] != 0xD8) return;
    size_t at = 2;
    while (at + 4 <= size) {
        if (b[at] != 0xFF) return;
        const uint8_t m = b[at + 1];
        if (m == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {  // no length of their own
            at += 2;
            continue;
        }
        if (m == 0xDA || m == 0xD9) return;
        const size_t length = size_t{b[at + 2]} << 8 | b[at + 3];
        if (length < 2 || at + 2 + length > size) return;
        const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
        if (frame) {
            if (length >= 7 && b[at + 5] == 0 && b[at + 6] == 0) {
                b[at + 5] = static_cast<uint8_t>(rows >> 8);
                b[at + 6] = static_cast<uint8_t>(rows);
            }
            return;
        }
        at += 2 + length;
    }
}

struct HeaderProbe {
    std::vector<uint8_t> bytes;
    size_t at = 0;
};

int probe_get(void* u) {
    auto* p = static_cast<HeaderProbe*>(u);
    return p->at < p->bytes.size() ? p->bytes[p->at++] : -1;
}

int32_t probe_read(void* u, uint8_t* b, int32_t n) {
    auto* p = static_cast<HeaderProbe*>(u);
    const size_t k = std::min(static_cast<size_t>(n > 0 ? n : 0), p->bytes.size() - p->at);
    std::memcpy(b, p->bytes.data() + p->at, k);
    p->at += k;
    return static_cast<int32_t>(k);
}

}  // namespace

RstReadTIFFJPEGStrip* RstReadTIFFJPEGStrip::create(InputStorage* storage, const RstHeader& strip,
                                                   const RstTIFFJPEGSpan& span) {
    if (!storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadTIFFJPEGStrip::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadTIFFJPEGStrip> stage(new (std::nothrow) RstReadTIFFJPEGStrip(storage, strip, span));
    return rst_create_end(stage);
}

RstReadTIFFJPEGStrip::RstReadTIFFJPEGStrip(InputStorage* storage, const RstHeader& strip, const RstTIFFJPEGSpan& span)
    : storage_(storage), strip_(strip), header_(strip), span_(span) {}

RstReadTIFFJPEGStrip::~RstReadTIFFJPEGStrip() { close(); }

void RstReadTIFFJPEGStrip::close() {
    if (decoder_) (void)JpegCodec_DestroyDecoder(decoder_);
    decoder_ = nullptr;
}

int RstReadTIFFJPEGStrip::open() {
    close();
    at_ = 0;
    lines_ = 0;
    row_status_ = 1;
    if (!loaded_) {
        const int size = storage_->size();
        const uint64_t count = span_.byte_count ? span_.byte_count : static_cast<uint64_t>(size > 0 ? size : 0);
        // The strip goes into memory read straight to its place, uncleared: a page reads one
        // per strip.
        const Extent strip = extent(storage_, span_.offset, count);
        Extent tables{false, 0};
        if (span_.tables_length > 1) tables = extent(storage_, span_.tables_offset, span_.tables_length);
        bytes_.reset(new (std::nothrow) uint8_t[std::max<uint64_t>(1, tables.n + strip.n)]);
        size_ = 0;
        if (!bytes_) return RST_ERROR_MEMORY;
        uint8_t* b = bytes_.get();
        bool joined = false;
        if (tables.ok && read_at(storage_, span_.tables_offset, b, tables.n)) {
            // The tables stream ends with EOI and the strip starts with SOI: one stream.
            size_ = tables.n;
            if (size_ >= 2 && b[size_ - 2] == 0xFF && b[size_ - 1] == 0xD9) size_ -= 2;
            joined = true;
        }
        if (!strip.ok) return RST_ERROR_IO;
        if (joined && strip.n >= 2) {
            if (!read_at(storage_, span_.offset, b + size_, 2)) return RST_ERROR_IO;
            const bool soi = b[size_] == 0xFF && b[size_ + 1] == 0xD8;
            if (!soi) size_ += 2;
            if (storage_->read(b + size_, static_cast<int>(strip.n - 2)) != static_cast<int>(strip.n - 2))
                return RST_ERROR_IO;
            size_ += strip.n - 2;
        } else {
            if (!read_at(storage_, span_.offset, b + size_, strip.n)) return RST_ERROR_IO;
            size_ += strip.n;
        }
        give_frame_rows(b, size_, strip_.height);
        loaded_ = true;
    }
    if (size_ == 0) return RST_ERROR_IO;
    int status = 0;
    // The decoder takes three components for YCbCr; asking for that mode leaves them untouched.
    const int mode = span_.untransformed ? kJpegModeYCbCr : output_mode(strip_.color_type);
    decoder_ = JpegCodec_CreateDecoder(&kInput, nullptr, nullptr, this, mode, 0xFFFF, 0,
                                       static_cast<int64_t>(size_), 1, 0, &status);
    if (!decoder_) return status < 1 ? status : RST_ERROR_MEMORY;
    status = JpegCodec_ReadHeaders(decoder_);
    if (status < 1) return status;
    JpegDecoderInfo info{};
    JpegCodec_DecoderInfo(decoder_, &info);
    header_.width = info.width;
    header_.height = info.height;
    header_.bits_per_sample = 8;
    header_.samples_per_pixel = info.components;
    header_.encode_type = RST_ENCODE_RAW;
    return 1;
}

bool RstReadTIFFJPEGStrip::initiate() {
    const int status = open();
    if (status >= 1) return true;
    // The decoder names a feature it refuses (a coding process, a component count).
    std::string text = "RstReadTIFFJPEGStrip::initiate()";
    if (decoder_ && *JpegCodec_LastMessage(decoder_)) text += std::string(" - ") + JpegCodec_LastMessage(decoder_);
    close();
    rst_report(status, text.c_str());
    return false;
}

int RstReadTIFFJPEGStrip::read(unsigned char* buffer) {
    if (!decoder_ || lines_ >= header_.height) return 0;
    const int status = JpegCodec_ReadRow(decoder_, buffer);
    ++lines_;
    // Damaged data: the decoder recovers as libjpeg does and says where it found the damage,
    // a warning each time; after a failure its rows are mid-gray, told once.
    if (status == kJpegDamaged) {
        const std::string text = std::string("RstReadTIFFJPEGStrip::read() - ") + JpegCodec_LastMessage(decoder_);
        rst_report(status, text.c_str());
    } else if (status != 1 && row_status_ == 1) {
        row_status_ = status;
        rst_report(RST_WARNING_SHORT_DATA, "RstReadTIFFJPEGStrip::read()");
    }
    return header_.line_size();
}

void RstReadTIFFJPEGStrip::reset() {
    const int status = open();
    if (status < 1) {
        close();
        rst_report(status, "RstReadTIFFJPEGStrip::reset()");
    }
}

int RstReadTIFFJPEGStrip::frame_info(InputStorage* storage, uint32_t offset, JpegDecoderInfo& info) {
    if (!storage || storage->is_closed()) return RST_ERROR_ARGUMENT;
    const int p0 = storage->tell();
    HeaderProbe probe;
    // The headers come first in the stream: a bounded prefix is enough to read them.
    constexpr uint32_t kHeaderBytes = 1u << 16;
    bool got = false;
    try {
        got = append(storage, offset, kHeaderBytes, probe.bytes);
    } catch (const std::bad_alloc&) {
        got = false;
    }
    storage->seek(p0);
    if (!got || probe.bytes.empty()) return RST_ERROR_IO;
    const JpegCodecInputOps ops = {&probe_get, &probe_read, nullptr, nullptr};
    int status = 0;
    JpegCodecContext* d = JpegCodec_CreateDecoder(&ops, nullptr, nullptr, &probe, kJpegModeNotSet, 0xFFFF, 0,
                                                  static_cast<int64_t>(probe.bytes.size()), 1, 0, &status);
    if (!d) return status < 1 ? status : RST_ERROR_MEMORY;
    status = JpegCodec_ReadHeaders(d);
    if (status >= 1) JpegCodec_DecoderInfo(d, &info);
    (void)JpegCodec_DestroyDecoder(d);
    return status >= 1 ? 1 : status;
}
