// The bytes of a TIFF file as written: the image file header, and the image file directory with
// its entries and out-of-line values, laid out at the storage's current (even) position in the
// file's byte order. Which entries a page holds is the writer header's business; this lays out
// the finished list and records where the values that are patched later went.
#pragma once

#include <cstdint>

#include "DataOutput.h"
#include "OutputStorage.h"
#include "RstTIFFTypes.h"

using RstTIFFDataOutput = DataOutput<OutputStorage>;

// A data output in the byte order of a TIFF order word ("MM" big-endian, anything else little).
inline RstTIFFDataOutput rst_tiff_data_output(OutputStorage* storage, uint32_t byte_order) {
    return RstTIFFDataOutput(storage, RstTIFF6Types::tiff_needs_swap(byte_order) ? 1 : 0);
}

class RstWriteTIFFImageFileHeader : public RstTIFFTypes {
public:
    explicit RstWriteTIFFImageFileHeader(uint32_t byte_order = kLittleEndian) : byte_order(byte_order) {}

    // The 8 header bytes at the storage's position: 8, or 0 after -11
    // "RstWriteTIFFImageFileHeader::write()" (thrown by the default observer).
    int write(OutputStorage* storage) const;

    uint32_t byte_order;
    uint32_t magic = kMagic;
    uint32_t first_ifd_offset = kFirstIfdOffset;
};

class RstWriteTIFFIFDEntry : public RstTIFFIFDEntry, public RstTIFF6Types {
public:
    RstWriteTIFFIFDEntry() = default;
    RstWriteTIFFIFDEntry(uint32_t tag, uint32_t type, uint32_t count, uint32_t value, const void* values = nullptr) {
        this->tag = tag;
        this->type = type;
        this->count = count;
        this->value = value;
        this->values = values;
    }

    // The 12-byte entry; values of more than 4 bytes get the (even) offset value_offset, which
    // then advances past them. False when a write fails.
    bool write(RstTIFFDataOutput& out, uint64_t& value_offset);
    // The out-of-line values at the recorded offset, the gap before it filled with zero bytes.
    // Reports -11 when the offset cannot be reached or the values cannot be written, -50 for a
    // type it cannot write; true on success.
    bool write_values(RstTIFFDataOutput& out) const;
};

class RstWriteTIFFImageFileDirectory : public RstTIFFImageFileDirectory<RstWriteTIFFIFDEntry>, public RstTIFFTypes {
public:
    // Positions that write_and_locate hands out (0 for an absent tag).
    struct Located {
        uint32_t strip_offsets = 0;       // TileOffsets when there is no StripOffsets entry
        uint32_t strip_byte_counts = 0;   // likewise TileByteCounts
        uint32_t sub_ifds = 0;
        uint32_t tag_34694 = 0;
        uint32_t jpeg_interchange_format_length = 0;
    };

    virtual ~RstWriteTIFFImageFileDirectory() = default;

    // Bytes the directory takes with its values: 2 + 12·n + 4 + each out-of-line block rounded
    // up to even, in 64 bits.
    uint64_t size() const;

    // The directory and its values at the current position (even; one zero byte pads an odd
    // end). Returns the number of entries (0 also for an empty directory); 0 after -11 for a
    // failed write or a layout that would pass the storage's 32-bit positions.
    int write(RstTIFFDataOutput& out);
    int write_and_locate(RstTIFFDataOutput& out, Located& located);

    // The value position of a tag recorded by the last write (the out-of-line offset, or the
    // entry's own value field), 0 when absent.
    uint32_t value_position(uint32_t tag) const;
    uint32_t next_ifd_offset_position() const { return next_ifd_position_; }

private:
    // Tags whose value positions are recorded while writing.
    static constexpr uint32_t kLocatedTags[] = {kImageLength,    kRowsPerStrip,  kStripOffsets,
                                                kStripByteCounts, kTileOffsets,    kTileByteCounts,
                                                kSubIFDs,         kTag34694,       kJPEGInterchangeFormatLength,
                                                kExifIFD};
    static constexpr int kLocatedCount = sizeof kLocatedTags / sizeof kLocatedTags[0];

    uint32_t next_ifd_position_ = 0;
    uint32_t positions_[kLocatedCount] = {};
};
