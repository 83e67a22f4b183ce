// Laying out the image file header and the directories.
#include "RstWriteTIFFImageFileDirectory.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "RstContext.h"
#include "RstStatus.h"

namespace {

template <class T>
bool put_value(RstTIFFDataOutput& out, T v) {
    return out.write_value(&v, sizeof v);
}

// Writes count values of `width` bytes each from values, converted to the file's order, in
// chunks so that a long colour map is not one call per value.
bool put_values(RstTIFFDataOutput& out, const void* values, uint64_t count, int width) {
    const unsigned char* from = static_cast<const unsigned char*>(values);
    unsigned char chunk[4096];
    const uint64_t per_chunk = sizeof chunk / static_cast<unsigned>(width);
    while (count > 0) {
        const uint64_t n = std::min(count, per_chunk);
        const int bytes = static_cast<int>(n) * width;
        std::memcpy(chunk, from, static_cast<size_t>(bytes));
        if (width > 1)
            for (int i = 0; i < bytes; i += width) out.convert(chunk + i, width);
        if (out.write(chunk, bytes) != bytes) return false;
        from += bytes;
        count -= n;
    }
    return true;
}

bool put_zeros(RstTIFFDataOutput& out, uint64_t count) {
    static const unsigned char zeros[512] = {};
    while (count > 0) {
        const int n = static_cast<int>(std::min<uint64_t>(count, sizeof zeros));
        if (out.write(zeros, n) != n) return false;
        count -= static_cast<uint64_t>(n);
    }
    return true;
}

}  // namespace

int RstWriteTIFFImageFileHeader::write(OutputStorage* storage) const {
    if (storage) {
        RstTIFFDataOutput out = rst_tiff_data_output(storage, byte_order);
        if (put_value(out, static_cast<uint16_t>(byte_order)) && put_value(out, static_cast<uint16_t>(magic)) &&
            put_value(out, first_ifd_offset))
            return 8;
    }
    rst_report(RST_ERROR_IO, "RstWriteTIFFImageFileHeader::write()", this);
    return 0;
}

bool RstWriteTIFFIFDEntry::write(RstTIFFDataOutput& out, uint64_t& value_offset) {
    if (!put_value(out, static_cast<uint16_t>(tag)) || !put_value(out, static_cast<uint16_t>(type)) ||
        !put_value(out, count))
        return false;
    if (needs_offset()) {
        if (value_offset & 1) ++value_offset;
        // The directory has checked the whole layout against 32-bit positions.
        value = static_cast<uint32_t>(value_offset);
        value_offset += value_size();
        return put_value(out, value);
    }
    // At most 4 bytes, from the values in memory or from the value field itself.
    unsigned char field[4] = {};
    const uint64_t bytes = value_size();
    if (bytes > 0) std::memcpy(field, values ? values : &value, static_cast<size_t>(bytes));
    switch (type) {
    case kByte: case kAscii: case kSByte: case kUndefined:
        return out.write(field, 4) == 4;
    case kShort: case kSShort: {
        uint16_t first, second = 0;
        std::memcpy(&first, field, 2);
        if (count == 2) std::memcpy(&second, field + 2, 2);
        return put_value(out, first) && put_value(out, second);
    }
    case kLong: case kSLong: case kFloat: case kIfd: {
        uint32_t v;
        std::memcpy(&v, field, 4);
        return put_value(out, v);
    }
    default:
        // Types without a size, and the 8-byte types with count 0: the field as it stands.
        return put_value(out, value);
    }
}

bool RstWriteTIFFIFDEntry::write_values(RstTIFFDataOutput& out) const {
    // Values are laid out in order, so the position is at most the one odd byte short of the
    // offset; that byte is written as a zero rather than skipped, so it is zero also where the
    // storage already held bytes.
    const int here = out.tell();
    bool reached;
    if (here >= 0 && static_cast<uint64_t>(here) <= value)
        reached = put_zeros(out, value - static_cast<uint64_t>(here));
    else
        reached = static_cast<uint64_t>(out.seek(static_cast<int>(value))) == value;
    if (!reached) {
        rst_report(RST_ERROR_IO, "RstWriteTIFFIFDEntry::write_values() - can't seek.", this);
        return false;
    }
    bool written;
    switch (type) {
    case kByte: case kAscii: case kSByte: case kUndefined:
        written = values && put_values(out, values, count, 1);
        break;
    case kShort: case kSShort:
        written = values && put_values(out, values, count, 2);
        break;
    case kLong: case kSLong: case kFloat: case kIfd:
        written = values && put_values(out, values, count, 4);
        break;
    case kRational: case kSRational:
        // Numerator, then denominator, each a 32-bit value.
        written = values && put_values(out, values, uint64_t{count} * 2, 4);
        break;
    case kDouble:
        written = values && put_values(out, values, count, 8);
        break;
    default:
        rst_report(RST_ERROR_COMBINATION, "RstWriteTIFFIFDEntry::write_values() - tag value's type is unknown.", this);
        return false;
    }
    if (!written) {
        assert(values && "out-of-line values need their memory");
        rst_report(RST_ERROR_IO, "RstWriteTIFFIFDEntry::write_values() - can't write values.", this);
        return false;
    }
    return true;
}

uint64_t RstWriteTIFFImageFileDirectory::size() const {
    uint64_t s = 2 + uint64_t{kEntryBytes} * entries_.size() + 4;
    for (const RstWriteTIFFIFDEntry& e : entries_)
        if (e.needs_offset()) s += e.value_size() + (e.value_size() & 1);
    return s;
}

int RstWriteTIFFImageFileDirectory::write(RstTIFFDataOutput& out) {
    next_ifd_position_ = 0;
    std::fill(std::begin(positions_), std::end(positions_), 0);
    const int start = out.tell();
    const size_t n = entries_.size();
    if (n > 0xFFFF) {
        rst_report(RST_ERROR_COMBINATION, "RstWriteTIFFImageFileDirectory::write() - too many entries", this);
        return 0;
    }
    // Every offset the directory writes must be a position the storage can reach: a layout
    // passing 2^31 is refused before a byte is written, never written wrapped.
    if (start < 0 || static_cast<uint64_t>(start) + size() > static_cast<uint64_t>(INT_MAX)) {
        rst_report(RST_ERROR_IO, "RstWriteTIFFImageFileDirectory::write() - offsets past the storage's positions",
                   this);
        return 0;
    }
    const uint64_t p = static_cast<uint64_t>(start);
    if (!put_value(out, static_cast<uint16_t>(n))) {
        rst_report(RST_ERROR_IO, "RstWriteTIFFImageFileDirectory::write() - can't write # of IFD", this);
        return 0;
    }
    uint64_t value_offset = p + 2 + uint64_t{kEntryBytes} * n + 4;
    for (size_t i = 0; i < n; ++i) {
        RstWriteTIFFIFDEntry& e = entries_[i];
        if (!e.write(out, value_offset)) {
            rst_report(RST_ERROR_IO, "RstWriteTIFFImageFileDirectory::write() - can't write IFD Entry", this);
            return 0;
        }
        for (int k = 0; k < kLocatedCount; ++k)
            if (kLocatedTags[k] == e.tag)
                positions_[k] = e.needs_offset() ? e.value : static_cast<uint32_t>(p + 2 + kEntryBytes * i + 8);
    }
    next_ifd_position_ = static_cast<uint32_t>(out.tell());
    if (!put_value(out, next_ifd_offset)) {
        rst_report(RST_ERROR_IO, "RstWriteTIFFImageFileDirectory::write() - can't write next IFD offset", this);
        return 0;
    }
    for (const RstWriteTIFFIFDEntry& e : entries_)
        if (e.needs_offset() && !e.write_values(out)) return 0;
    if ((out.tell() & 1) != 0 && out.put(0) != 0) {
        rst_report(RST_ERROR_IO, "RstWriteTIFFImageFileDirectory::write() - can't write pad byte", this);
        return 0;
    }
    return static_cast<int>(n);
}

uint32_t RstWriteTIFFImageFileDirectory::value_position(uint32_t tag) const {
    for (int k = 0; k < kLocatedCount; ++k)
        if (kLocatedTags[k] == tag) return positions_[k];
    return 0;
}

int RstWriteTIFFImageFileDirectory::write_and_locate(RstTIFFDataOutput& out, Located& located) {
    const int result = write(out);
    const auto either = [&](uint32_t tag, uint32_t fallback) {
        return find(tag) ? value_position(tag) : value_position(fallback);
    };
    located.strip_offsets = either(kStripOffsets, kTileOffsets);
    located.strip_byte_counts = either(kStripByteCounts, kTileByteCounts);
    located.sub_ifds = value_position(kSubIFDs);
    located.tag_34694 = value_position(kTag34694);
    located.jpeg_interchange_format_length = value_position(kJPEGInterchangeFormatLength);
    return result;
}
