// In-memory stages for the raster tests and benchmarks: a source that hands on the rows of an
// image held in memory, one row a read, one that hands on lines each as long as it is given
// (short ones too), and one that hands on coded bytes in chunks, as a storage reader would. Given a pointer, a stage does not own the bytes (the caller keeps them
// while the stage lives); given a vector, it keeps it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "RstHeader.h"
#include "RstRead.h"

// A header of the given size and format; the colour type is the one such an image has most
// often: gray with white 0 for one bit, RGB for three samples or more, gray otherwise.
[[nodiscard]] RstHeader rst_test_header(uint32_t width, uint32_t height, int bits, int samples,
                                        int encode = RST_ENCODE_RAW);

class RstTestRowSource : public RstRead {
public:
    // The header's `height` rows of `stride` bytes each, the first at `rows`.
    static RstTestRowSource* create(const RstHeader& header, const unsigned char* rows, size_t stride);
    // The rows of `pixels`, one packed line each: as many as the header's height and the pixels
    // both hold (a header may announce more lines than there are).
    static RstTestRowSource* create(const RstHeader& header, std::vector<unsigned char> pixels);

    void header(RstHeader& out) override { out = header_; }
    // A whole row of `stride` bytes; 0 after the last.
    int read(unsigned char* buffer) override;
    void reset() override { next_ = 0; }
    int read_size() override { return int(stride_); }

private:
    RstTestRowSource(const RstHeader& header, const unsigned char* rows, size_t stride, uint32_t count)
        : header_(header), rows_(rows), stride_(stride), count_(count) {}
    RstHeader header_;
    std::vector<unsigned char> kept_;
    const unsigned char* rows_;
    size_t stride_;
    uint32_t count_;
    uint32_t next_ = 0;
};

class RstTestLineSource : public RstRead {
public:
    // The lines in order, each read giving one whole and its own length, under `header`. A stage
    // made here is not yet initiated: the stage it is given to initiates it.
    RstTestLineSource(const RstHeader& header, std::vector<std::vector<unsigned char>> lines)
        : header_(header), lines_(std::move(lines)) {}
    static RstTestLineSource* create(const RstHeader& header, std::vector<std::vector<unsigned char>> lines);

    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override;
    void reset() override { next_ = 0; }

private:
    RstHeader header_;
    std::vector<std::vector<unsigned char>> lines_;
    size_t next_ = 0;
};

class RstTestChunkSource : public RstRead {
public:
    // The `size` coded bytes at `bytes`, `chunk` of them a read (fewer in the last).
    static RstTestChunkSource* create(const RstHeader& header, const unsigned char* bytes, size_t size,
                                      int chunk = 8192);

    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override;
    void reset() override { position_ = 0; }
    int read_size() override { return chunk_; }

private:
    RstTestChunkSource(const RstHeader& header, const unsigned char* bytes, size_t size, int chunk)
        : header_(header), bytes_(bytes), size_(size), chunk_(chunk) {}
    RstHeader header_;
    const unsigned char* bytes_;
    size_t size_;
    int chunk_;
    size_t position_ = 0;
};
