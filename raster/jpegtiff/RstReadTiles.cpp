// The strip readers and their decoder chains.
#include "RstReadTiles.h"

#include <algorithm>
#include <new>
#include <vector>

#include "InputStorage.h"
#include "MovableInputStreamBound.h"
#include "RstAlignX.h"
#include "RstCCITTOption.h"
#include "RstClip.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDecodeCCITT.h"
#include "RstInputOwningRead.h"
#include "RstOwnerPtr.h"
#include "RstPackBits.h"
#include "RstReadCode.h"
#include "RstReadJBIG.h"
#include "RstReadLZW23.h"
#include "RstReadRaw.h"
#include "RstStatus.h"

namespace {

// Seeks to a strip's offset; false when the storage cannot hold it.
bool seek_strip(InputStorage* storage, uint32_t offset) {
    const int size = storage->size();
    if (size < 0 || offset > static_cast<uint32_t>(size)) return false;
    return storage->seek(static_cast<int>(offset)) == static_cast<int>(offset);
}

// A JBIG reader over a window of the strip's bytes, owning the window: the reader rewinds its
// storage on reset, which must bring it back to the strip, not to the file's start.
template <class Reader>
RstRead* jbig_strip(InputStorage* storage, const RstStripLayout& strip) {
    const int size = storage->size();
    const int length = strip.byte_count && uint64_t{strip.offset} + strip.byte_count <= static_cast<uint32_t>(size)
                           ? static_cast<int>(strip.byte_count)
                           : size - static_cast<int>(strip.offset);
    RstOwnerPtr<InputStorage> window(new (std::nothrow) MovableInputStreamBound<>(storage, length));
    if (!window) {
        rst_report(RST_ERROR_MEMORY, "RstReadAndDecodeCodeTiles::next_link()");
        return nullptr;
    }
    RstOwnerPtr<Reader> reader(Reader::create(window.get(), nullptr));
    if (!reader) return nullptr;
    // The page takes the strip's rows whatever the data held.
    reader->set_line_bound(strip.rows);
    RstOwnerPtr<RstInputOwningRead<Reader>> wrapper(new (std::nothrow)
                                                        RstInputOwningRead<Reader>(reader.get(), window.get()));
    if (wrapper) reader.transfer();
    RstInputOwningRead<Reader>* stage = rst_create_end(wrapper);
    if (stage) window.transfer();
    return stage;
}

}  // namespace

RstReadTiles::RstReadTiles(InputStorage* storage, const RstHeader& header,
                           const RstCountedPtr<RstStripLayoutArray>& layouts)
    : layouts_(layouts), storage_(storage), header_(header) {}

RstReadTiles::~RstReadTiles() { drop_link(); }

void RstReadTiles::drop_link() {
    if (link_) link_->release();
    link_ = nullptr;
}

int RstReadTiles::read(unsigned char* line) {
    RstRead* l = link();
    return l ? l->read(line) : 0;
}

const RstStripLayout* RstReadTiles::next_tile() {
    // Strips beyond the image's rows (more StripOffsets than ImageLength needs) hold nothing.
    while (layouts_ && next_ < layouts_->size()) {
        const RstStripLayout& t = (*layouts_)[next_++];
        if (t.rows == 0) continue;
        current_ = &t;
        return current_;
    }
    current_ = nullptr;
    return nullptr;
}

RstHeader RstReadTiles::tile_header() const {
    RstHeader h = header_;
    if (current_) {
        h.width = current_->width;
        h.height = current_->rows;
    }
    return h;
}

RstReadTilesAndAlignX::RstReadTilesAndAlignX(InputStorage* storage, const RstHeader& header,
                                             const RstCountedPtr<RstStripLayoutArray>& layouts, bool reverse_bits)
    : RstReadTiles(storage, header, layouts), reverse_bits_(reverse_bits) {}

bool RstReadTilesAndAlignX::initiate() {
    if (!reverse_bits_) return true;
    reversed_.reset(new (std::nothrow) BitReverseInput<InputStorage>(storage_));
    if (!reversed_) {
        rst_report(RST_ERROR_MEMORY, "RstReadTilesAndAlignX::initiate()");
        return false;
    }
    storage_ = reversed_.get();
    return true;
}

RstRead* RstReadTilesAndAlignX::link() {
    if (!link_) link_ = next_aligned_link();
    return link_;
}

RstRead* RstReadTilesAndAlignX::next_aligned_link() {
    std::vector<RstRead*> links;
    uint64_t band_width = 0;
    const auto release_all = [&] {
        for (RstRead* l : links) l->release();
    };
    try {
        do {
            RstRead* l = next_link();
            if (!l) {
                release_all();
                return nullptr;
            }
            links.push_back(l);
            band_width += tile_header().width;
        } while (band_width < header_.width);
    } catch (...) {
        release_all();
        throw;
    }
    rows_left_ = current_ ? current_->rows : 0;
    if (links.size() == 1) return links.front();
    const size_t count = links.size();
    RstRead* joined = RstAlignX::create(&links);
    if (!joined) return nullptr;
    if (links.size() != count) {
        joined->release();
        rst_report(RST_ERROR_MEMORY, "RstReadTilesAndAlignX::next_aligned_link()");
        return nullptr;
    }
    if (band_width > header_.width) return RstClipWidth::create(joined, 0, header_.width);
    return joined;
}

int RstReadTilesAndAlignX::read(unsigned char* line) {
    if (rows_left_ == 0) {
        drop_link();
        link_ = next_aligned_link();
    }
    if (!link_) return 0;
    const int n = link_->read(line);
    if (n > 0) --rows_left_;
    return n;
}

int RstReadTilesAndAlignX::skip(int count) {
    int skipped = 0;
    while (skipped < count) {
        if (rows_left_ == 0) {
            drop_link();
            link_ = next_aligned_link();
        }
        if (!link_ || link_->skip(1) != 1) break;
        ++skipped;
        --rows_left_;
    }
    return skipped;
}

void RstReadTilesAndAlignX::reset() {
    rows_left_ = 0;
    next_ = 0;
}

RstReadRawTiles* RstReadRawTiles::create(InputStorage* storage, const RstHeader& header,
                                         const RstCountedPtr<RstStripLayoutArray>& layouts, bool reverse_bits) {
    if (!storage || !layouts || layouts->size() == 0 || header.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_ARGUMENT, "RstReadRawTiles::create()");
        return nullptr;
    }
    RstOwnerPtr<RstReadRawTiles> stage(new (std::nothrow) RstReadRawTiles(storage, header, layouts, reverse_bits));
    return rst_create_end(stage);
}

RstRead* RstReadRawTiles::next_link() {
    const RstStripLayout* t = next_tile();
    if (!t) return nullptr;
    if (!seek_strip(storage_, t->offset)) {
        rst_report(RST_ERROR_IO, "RstReadRawTiles::next_link()");
        return nullptr;
    }
    const RstHeader strip = tile_header();
    return RstReadRaw::create(storage_, strip, strip.line_size(), false, false);
}

RstReadAndDecodeCodeTiles::RstReadAndDecodeCodeTiles(InputStorage* storage, const RstHeader& header,
                                                     const RstCountedPtr<RstStripLayoutArray>& layouts,
                                                     const RstCountedPtr<RstCodingOption>& option, bool reverse_bits,
                                                     const RstTIFFJPEGSpan& jpeg_tables)
    : RstReadTilesAndAlignX(storage, header, layouts, reverse_bits), option_(option), jpeg_tables_(jpeg_tables) {}

void RstReadAndDecodeCodeTiles::header(RstHeader& out) {
    out = header_;
    switch (header_.encode_type) {
    case RST_ENCODE_MH:
    case RST_ENCODE_MR:
    case RST_ENCODE_MMR: out.encode_type = RST_ENCODE_RUN_LIST; break;
    case RST_ENCODE_RAW:
    case RST_ENCODE_JPEG:
    case RST_ENCODE_JBIG_T85:
    case RST_ENCODE_JBIG_T43:
    case RST_ENCODE_PACKBITS:
    case RST_ENCODE_TIFF_LZW: out.encode_type = RST_ENCODE_RAW; break;
    default:
        out.encode_type = RST_ENCODE_RAW;
        rst_report(RST_ERROR_NO_DECODER, "RstReadAndDecodeCodeTiles::header()", this);
        break;
    }
}

int RstReadAndDecodeCodeTiles::read_size() {
    if (line_size_ == 0) {
        RstRead* l = link();
        line_size_ = l ? l->read_size() : RstHeader(this).line_size();
    }
    return line_size_;
}

RstRead* RstReadAndDecodeCodeTiles::code_reader(const RstHeader& strip) {
    // The chunk is the strip's byte count, but never more than the storage still holds: a
    // hostile count must not size a buffer.
    const int64_t left = int64_t{storage_->size()} - storage_->tell();
    int64_t chunk = current_->byte_count ? current_->byte_count : RstReadCode::kDefaultChunk;
    chunk = std::max<int64_t>(1, std::min(chunk, left));
    return RstReadCode::create(storage_, static_cast<int>(chunk), strip, false);
}

RstRead* RstReadAndDecodeCodeTiles::next_link() {
    static const char kInvalid[] = "RstReadAndDecodeCodeTiles::next_link() -  header of tile or strip is invalid.";
    const RstStripLayout* t = next_tile();
    if (!t) return nullptr;
    const RstHeader strip = tile_header();
    if (!seek_strip(storage_, t->offset)) {
        rst_report(RST_ERROR_IO, "RstReadAndDecodeCodeTiles::next_link()");
        return nullptr;
    }
    const int type = strip.encode_type;
    RstRead* stage = nullptr;
    switch (type) {
    case RST_ENCODE_RAW: stage = RstReadRaw::create(storage_, strip, strip.line_size(), false, false); break;
    case RST_ENCODE_MH:
        if (RstRead* code = code_reader(strip))
            stage = RstDecodeMH::create(code, dynamic_cast<const RstMHOption*>(option_.get()));
        break;
    case RST_ENCODE_MR:
        if (RstRead* code = code_reader(strip))
            stage = RstDecodeMR::create(code, dynamic_cast<const RstMROption*>(option_.get()));
        break;
    case RST_ENCODE_MMR:
        if (RstRead* code = code_reader(strip)) stage = RstDecodeMMR::create(code, nullptr);
        break;
    case RST_ENCODE_JPEG: {
        RstTIFFJPEGSpan span = jpeg_tables_;
        span.offset = t->offset;
        span.byte_count = t->byte_count;
        stage = RstReadTIFFJPEGStrip::create(storage_, strip, span);
        break;
    }
    case RST_ENCODE_JBIG_T85: stage = jbig_strip<RstReadJBIGT85>(storage_, *t); break;
    case RST_ENCODE_JBIG_T43: stage = jbig_strip<RstReadJBIGT43>(storage_, *t); break;
    case RST_ENCODE_PACKBITS:
        if (RstRead* code = code_reader(strip)) stage = RstUnPackBits::create(code);
        break;
    case RST_ENCODE_TIFF_LZW: stage = RstReadLZW23::create(storage_, strip, strip.line_size(), 8, 0, 1); break;
    default: rst_report(RST_ERROR_NO_DECODER, "RstReadAndDecodeCodeRects::next_link()", this); return nullptr;
    }
    if (!stage) return nullptr;
    const RstHeader got(stage);
    if (got.width != strip.width || got.bits_per_sample != strip.bits_per_sample ||
        got.samples_per_pixel != strip.samples_per_pixel ||
        (type != RST_ENCODE_JBIG_T85 && type != RST_ENCODE_JBIG_T43 && got.height != strip.height)) {
        stage->release();
        rst_report(RST_ERROR_UNSUITABLE, kInvalid, this);
        return nullptr;
    }
    if ((type != RST_ENCODE_JBIG_T85 && got.color_type != strip.color_type) ||
        got.component_kind != strip.component_kind)
        rst_report(RST_WARNING_SHORT_DATA, kInvalid, this);
    return stage;
}
