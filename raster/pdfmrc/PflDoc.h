// PflDoc: builds one Pagefolio document as a byte stream into a PflOutputRing: the header, the
// pages' records (their data come from the caller), the structure stream (measured by a first,
// counting compression so that its size precedes it, then compressed again into the ring) and
// the directory of record offsets. The caller takes the ring's output after every call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PflCompressor.h"
#include "PflPage.h"
#include "PflThumb.h"

class PflOutputRing;

class PflDoc {
public:
    PflDoc() = default;
    virtual ~PflDoc() = default;
    PflDoc(const PflDoc&) = delete;
    PflDoc& operator=(const PflDoc&) = delete;

    // Room for capacity pages; 0, or -1 when memory runs out (then nothing is kept).
    [[nodiscard]] int init(int capacity);
    // Starts a document: the header's version value, pages described last first, the creator
    // text (cut at 255 characters), flags (bit 0: the structure stream is stored uncompressed).
    void set_info(int32_t header_value, bool reverse, const char* name, uint32_t flags);
    void reset_trailer();
    [[nodiscard]] int set_thumbnail_file(const char* name) { return thumb_ ? thumb_->set_file(name) : -1; }
    [[nodiscard]] int set_thumbnail_work_file(const char* directory, const char* stem, int number) {
        return thumb_ ? thumb_->set_work_file(directory, stem, number) : -1;
    }
    // 1-based; none outside 1 to the capacity.
    PflPage* page(int number);
    // The next page; none when all slots are used or the geometry is refused (no slot is taken).
    PflPage* new_page(int32_t width, int32_t height, int32_t rotation, int32_t origin_x, int32_t origin_y,
                      int32_t second_x, int32_t second_y, float scale_x, float scale_y);
    // Records an object's file offset; its index, or -1 when the table is full or the offset
    // lies beyond what the directory's 32-bit entries hold.
    [[nodiscard]] int push_offset(int64_t offset);
    [[nodiscard]] int write_header(PflOutputRing& ring);
    [[nodiscard]] int write_image_record(PflOutputRing& ring);
    [[nodiscard]] int write_thumbnail_record(PflOutputRing& ring);
    // The counting pass over the structure stream; its size, or -1 when the compressor failed.
    [[nodiscard]] int64_t measure_structure();
    // One step of the structure element and the directory per call: positive while the
    // structure goes out, then the bytes each directory step put, 0 once all is out, -1 on a
    // failure. The document is complete when a call leaves the ring empty.
    [[nodiscard]] int write_tail(PflOutputRing& ring);

    int pages_begun() const { return pages_begun_; }
    int offset_count() const { return offset_count_; }
    int64_t structure_size() const { return structure_size_; }
    int64_t compressed_size() const { return compressed_size_; }
    uint32_t check() const { return check_; }
    PflCompressor& compressor() { return compressor_; }

private:
    // Piece i of the structure stream into piece_: 0 the start and document blocks, 1 to
    // pages_begun the pages (in description order), then the end blocks. Its length.
    int encode_piece(int index);
    int piece_count() const { return pages_begun_ + 2; }
    bool uncompressed() const { return flags_ & 1u; }
    int directory_content() const;

    int capacity_ = 0;
    int pages_begun_ = 0;
    bool reverse_ = false;
    int32_t header_value_ = 7;
    std::string name_;
    uint32_t flags_ = 0;
    int offset_count_ = 0;
    std::vector<uint32_t> offsets_;
    int table_position_ = 0;
    int trailer_state_ = 0;  // 0 not begun, 1 + i: piece i next, -1 .. -4 directory steps
    std::vector<PflPage> pages_;
    std::unique_ptr<PflThumb> thumb_;
    PflCompressor compressor_;
    int64_t structure_size_ = 0;
    int64_t compressed_size_ = 0;
    uint32_t check_ = 0;
    bool resume_ = false;
    int resume_length_ = 0;
    int resume_position_ = 0;
    bool finishing_ = false;
    unsigned char piece_[1024] = {};
};
