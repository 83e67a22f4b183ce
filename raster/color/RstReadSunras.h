// Sun rasterfile images (magic 0x59A66A95): RstSunrasHeader parses the 32-byte big-endian
// header; RstReadSunras::create builds the reading chain (plain rows, or the byte encoding
// through RstByteDecode) that delivers lines in red, green, blue order.
#pragma once

#include <cstdint>
#include <memory>

#include "MovableInputStreamBound.h"
#include "RstColormap.h"
#include "RstCountedPtr.h"
#include "RstPrivateHeader.h"
#include "RstRead.h"

class InputStorage;

class RstSunrasHeader : public RstPrivateHeader {
public:
    enum : int32_t { kTypeOld = 0, kTypeStandard = 1, kTypeByteEncoded = 2, kTypeRgb = 3, kTypeUnread = 0xFFFF };
    static constexpr uint32_t kMagic = 0x59A66A95;
    // A row wider than this is refused (-14) before a line buffer is made for it.
    static constexpr int64_t kMaxRowBytes = int64_t{1} << 24;
    // An 8-bit image indexes 256 entries of red, green and blue.
    static constexpr int32_t kMaxMapLength = 3 * 256;

    RstSunrasHeader() = default;
    // Reads and checks the header at the storage's position; the status tells the result.
    explicit RstSunrasHeader(InputStorage* storage);

    // Bytes of one stored row before its padding, ceil(width × depth / 8).
    int32_t row_bytes() const { return static_cast<int32_t>((static_cast<int64_t>(width) * depth + 7) / 8); }

    int32_t type = kTypeUnread;
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 0;
    int32_t length = 0;  // bytes of image data; computed for the old type
    int32_t map_length = 0;
    int32_t status = 1;

private:
    // Reads and checks the fields; stores them only when they pass. The status.
    int32_t parse(InputStorage* storage);
};

class RstReadSunras : public RstRead {
public:
    // The header at the storage's position when it is a usable Sun raster header; none
    // silently for other data, none after reporting its status "RstReadSunras::private_header()"
    // for a damaged one. The caller owns the result.
    static RstSunrasHeader* private_header(InputStorage* storage);
    // The head of the reading chain over a storage positioned just after the 32-byte header
    // (where private_header leaves it); header none reads one. None after a report. The
    // storage stays the caller's.
    static RstRead* create(InputStorage* storage, const RstSunrasHeader* header);

    void header(RstHeader& out) override;
    // Reads the colour map (8 bits) and makes the data window.
    bool initiate() override;
    int skip(int count) override;
    void reset() override;

protected:
    RstReadSunras(InputStorage* storage, const RstSunrasHeader& header);
    MovableInputStreamBound<>* window() const { return window_.get(); }
    // True when the window has handed out its last byte.
    bool at_window_end() const;
    const RstSunrasHeader& sun() const { return header_; }

private:
    InputStorage* storage_;
    RstSunrasHeader header_;
    RstCountedPtr<RstColormap> colormap_;
    std::unique_ptr<MovableInputStreamBound<>> window_;
};

// Plain rows (types 0, 1, 3): one stored row per read, without its padding byte.
class RstReadSunrasRaw : public RstReadSunras {
public:
    // None after reporting -2 "RstReadSunrasRaw::create()" (no or closed storage, no header,
    // a byte-encoded header).
    static RstReadSunrasRaw* create(InputStorage* storage, const RstSunrasHeader* header);
    int read(unsigned char* line) override;
    int read_size() override { return line_size_; }

private:
    RstReadSunrasRaw(InputStorage* storage, const RstSunrasHeader& header);
    int line_size_;
};

// The byte-encoded data (type 2) in chunks of 1024 bytes, for RstByteDecode.
class RstReadSunrasEncode : public RstReadSunras {
public:
    static constexpr int kChunk = 1024;
    // None after reporting -2 "RstReadSunrasEncode::create()".
    static RstReadSunrasEncode* create(InputStorage* storage, const RstSunrasHeader* header);
    int read(unsigned char* chunk) override;
    int read_size() override { return kChunk; }

private:
    using RstReadSunras::RstReadSunras;
};
