// PflDoc: header, records, the two passes over the structure stream, and the directory.
#include "PflDoc.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "PflEncoder.h"
#include "PflOutputRing.h"

int PflDoc::init(int capacity) {
    pages_.clear();
    offsets_.clear();
    thumb_.reset();
    capacity_ = 0;
    pages_begun_ = offset_count_ = 0;
    if (capacity <= 0) return -1;
    if (compressor_.create() != 0) return -1;
    try {
        thumb_ = std::make_unique<PflThumb>(&compressor_, 256, 256);
        offsets_.assign(static_cast<size_t>(capacity) * 2, 0);
        pages_.resize(static_cast<size_t>(capacity));
    } catch (const std::bad_alloc&) {
        pages_.clear();
        offsets_.clear();
        thumb_.reset();
        return -1;
    }
    for (int i = 0; i < capacity; ++i) pages_[static_cast<size_t>(i)].init(i + 1, thumb_.get());
    capacity_ = capacity;
    return 0;
}

void PflDoc::set_info(int32_t header_value, bool reverse, const char* name, uint32_t flags) {
    header_value_ = header_value;
    reverse_ = reverse;
    name_ = name ? std::string(name).substr(0, 255) : std::string();
    flags_ = flags;
    pages_begun_ = 0;
    offset_count_ = 0;
    for (int i = 0; i < capacity_; ++i) pages_[static_cast<size_t>(i)].init(i + 1, thumb_.get());
}

void PflDoc::reset_trailer() {
    trailer_state_ = 0;
    table_position_ = 0;
    resume_ = finishing_ = false;
    resume_length_ = resume_position_ = 0;
}

PflPage* PflDoc::page(int number) {
    if (number < 1 || number > capacity_) return nullptr;
    return &pages_[static_cast<size_t>(number - 1)];
}

PflPage* PflDoc::new_page(int32_t width, int32_t height, int32_t rotation, int32_t origin_x, int32_t origin_y,
                          int32_t second_x, int32_t second_y, float scale_x, float scale_y) {
    if (pages_begun_ >= capacity_) return nullptr;
    PflPage& p = pages_[static_cast<size_t>(pages_begun_)];
    p.init(pages_begun_ + 1, thumb_.get());
    if (p.set_geometry(width, height, rotation, origin_x, origin_y, second_x, second_y, scale_x, scale_y) != 0)
        return nullptr;
    ++pages_begun_;
    return &p;
}

int PflDoc::push_offset(int64_t offset) {
    if (offset_count_ >= static_cast<int>(offsets_.size()) || offset < 0 || offset > UINT32_MAX) return -1;
    offsets_[static_cast<size_t>(offset_count_)] = static_cast<uint32_t>(offset);
    return offset_count_++;
}

int PflDoc::write_header(PflOutputRing& ring) {
    unsigned char buffer[32];
    PflEncoder e(buffer, sizeof buffer);
    PflEncoder c;
    const int content = c.TI(0x82, header_value_) + c.TI(0x80, 0xC013) + c.TI(0x83, 0x010D0A01);
    e.TL(0x60, static_cast<uint32_t>(content));
    e.TI(0x82, header_value_);
    e.TI(0x80, 0xC013);
    e.TI(0x83, 0x010D0A01);
    e.TL(0x61, 1);
    return ring.put(buffer, e.length()) == e.length() ? e.length() : -1;
}

int PflDoc::write_image_record(PflOutputRing& ring) {
    PflPage* p = page(pages_begun_);
    return p ? p->write_image_record(ring) : -1;
}

int PflDoc::write_thumbnail_record(PflOutputRing& ring) {
    PflPage* p = page(pages_begun_);
    return p ? p->write_thumbnail_record(ring) : -1;
}

int PflDoc::encode_piece(int index) {
    PflEncoder e(piece_, sizeof piece_);
    if (index == 0) {
        e.BLOCK(0, 0, 0xC013);
        PflEncoder c;
        const int decl = c.DECL(2001, 2, "lastmid");
        const int content = c.EV(2001, pages_begun_) + c.SCOPE(static_cast<uint32_t>(decl)) + decl;
        e.BLOCK(static_cast<uint32_t>(content), 1, 0x1303);
        e.EV(2001, pages_begun_);
        e.SCOPE(static_cast<uint32_t>(decl));
        e.DECL(2001, 2, "lastmid");
    } else if (index <= pages_begun_) {
        const int number = reverse_ ? pages_begun_ - index + 1 : index;
        PflPage& p = pages_[static_cast<size_t>(number - 1)];
        p.write_structure(e, "Other", name_.c_str());
        p.set_structure_length(e.length());
    } else {
        e.BLOCK(0, 1, 0x1304);
        e.BLOCK(0, 1, 0x1306);
        e.BLOCK(0, 1, 0x1305);
    }
    // The blocks of one page fit: the longest is the image block with a 255-character name.
    return std::min<int>(e.length(), sizeof piece_);
}

int64_t PflDoc::measure_structure() {
    if (compressor_.start(nullptr, nullptr) != 0) return -1;
    structure_size_ = 0;
    for (int i = 0; i < piece_count(); ++i) {
        const int n = encode_piece(i);
        structure_size_ += n;
        (void)compressor_.feed(piece_, n);  // a counting run never pauses
    }
    if (compressor_.finish() != 0) return -1;
    compressed_size_ = compressor_.size();
    check_ = compressor_.check();
    return structure_size_;
}

int PflDoc::directory_content() const {
    PflEncoder c;
    int n = c.TI(0x80, offset_count_);
    if (offset_count_ > 0) n += c.TL(0x81, 4u * static_cast<uint32_t>(offset_count_)) + 4 * offset_count_;
    n += c.TI(0x82, 0);
    n += c.TI(0x83, static_cast<int32_t>(structure_size_));
    n += c.TI(0x84, static_cast<int32_t>(uncompressed() ? structure_size_ : compressed_size_));
    n += c.TI(0x85, static_cast<int32_t>(check_));
    n += c.TL(0x86, 4) + 4;
    return n;
}

int PflDoc::write_tail(PflOutputRing& ring) {
    unsigned char buffer[1100];
    PflEncoder e(buffer, sizeof buffer);
    if (trailer_state_ == 0) {
        if (structure_size_ > INT32_MAX || compressed_size_ > INT32_MAX) return -1;
        if (uncompressed()) {
            e.TL(0x62, static_cast<uint32_t>(structure_size_));
        } else {
            if (compressor_.start(PflOutputRing::put_callback, &ring) != 0) return -1;
            e.TL(0x63, static_cast<uint32_t>(compressed_size_));
        }
        if (ring.put(buffer, e.length()) != e.length()) return -1;
        trailer_state_ = 1;
        resume_ = finishing_ = false;
        return ring.waiting();
    }
    if (trailer_state_ > 0) {
        const int before = ring.waiting();
        while (!finishing_) {
            if (!resume_) {
                const int index = trailer_state_ - 1;
                if (index >= piece_count()) {
                    finishing_ = true;
                    break;
                }
                resume_length_ = encode_piece(index);
                resume_position_ = 0;
                resume_ = true;
                ++trailer_state_;
            }
            const unsigned char* rest = piece_ + resume_position_;
            const int left = resume_length_ - resume_position_;
            if (uncompressed()) {
                // A piece per call, as the compressed path hands out; what does not fit goes on
                // the next call.
                const int put = ring.put(rest, left);
                if (put < 0) return -1;
                resume_position_ += put;
                if (resume_position_ < resume_length_) return ring.waiting();
                resume_ = false;
                if (trailer_state_ - 1 < piece_count()) return ring.waiting();
                continue;
            }
            const int r = compressor_.feed(rest, left);
            if (r > 0) {
                resume_position_ += r;
                if (resume_position_ == resume_length_) resume_ = false;
                return ring.waiting();
            }
            if (ring.waiting() > before) return ring.waiting();  // paused before taking any
            resume_ = false;
        }
        if (!uncompressed()) {
            const int r = compressor_.finish();
            if (r < 0) return -1;
            if (r > 0) return r;
            // Both passes code the same stream: anything else would put a wrong size before it.
            if (compressor_.size() != compressed_size_ || compressor_.check() != check_) return -1;
        }
        // The directory begins in the same call: a call that puts nothing ends the document for
        // the caller, and the last delivery of the structure may have come with the call before.
        trailer_state_ = -1;
    }
    if (trailer_state_ == -1) {
        e.TL(0x65, static_cast<uint32_t>(directory_content()));
        e.TI(0x80, offset_count_);
        if (offset_count_ > 0) e.TL(0x81, 4u * static_cast<uint32_t>(offset_count_));
        trailer_state_ = offset_count_ > 0 ? -2 : -3;
        table_position_ = 0;
    } else if (trailer_state_ == -2) {
        const int end = std::min(offset_count_, table_position_ + 256);
        for (; table_position_ < end; ++table_position_) e.U32(offsets_[static_cast<size_t>(table_position_)]);
        if (table_position_ == offset_count_) trailer_state_ = -3;
    } else if (trailer_state_ == -3) {
        e.TI(0x82, 0);
        e.TI(0x83, static_cast<int32_t>(structure_size_));
        e.TI(0x84, static_cast<int32_t>(uncompressed() ? structure_size_ : compressed_size_));
        e.TI(0x85, static_cast<int32_t>(check_));
        e.TL(0x86, 4);
        e.U32(static_cast<uint32_t>(directory_content()));
        trailer_state_ = -4;
    } else {
        return 0;
    }
    return ring.put(buffer, e.length()) == e.length() ? e.length() : -1;
}
