// In-memory stages for the raster tests and benchmarks: a source that hands on the rows of an
// image held in memory, one row a read, one that hands on lines each as long as it is given
// (short ones too) or a pattern, counting its reads, skips and resets, and one that hands on coded
// bytes in chunks, as a storage reader would. Given a pointer, a stage does not own the bytes (the
// caller keeps them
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

// How a line source departs from handing on its lines as they are.
struct RstTestLineOptions {
    int read_size = 0;       // what read_size() tells; 0: the stage's usual size for its header
    int lines_given = -1;    // the data ends after this many lines (all of them when negative)
    bool header_size = false;  // each read counts the header's line size, whatever the line holds
    int short_after = -1;    // with header_size: from this line on each comes out one byte short
    bool skip_reads = false;  // skip reads the lines it passes (as a stage without a skip of its own)
};

class RstTestLineSource : public RstRead {
public:
    // The lines in order, each read giving one whole and its own length, under `header`. A stage
    // made here is not yet initiated: the stage it is given to initiates it.
    RstTestLineSource(const RstHeader& header, std::vector<std::vector<unsigned char>> lines,
                      const RstTestLineOptions& options = {})
        : header_(header), lines_(std::move(lines)), count_(lines_.size()), options_(options) {}
    static RstTestLineSource* create(const RstHeader& header, std::vector<std::vector<unsigned char>> lines,
                                     const RstTestLineOptions& options = {});
    // As many lines as the header is high, each of the header's line size, byte i of line y
    // being rst_test_pattern_byte(y, i); reads count the header's line size.
    static RstTestLineSource* pattern(const RstHeader& header, RstTestLineOptions options = {});
    ~RstTestLineSource() override;

    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return options_.read_size ? options_.read_size : RstRead::read_size(); }

    // Line y as it is handed on (before any shortening).
    [[nodiscard]] std::vector<unsigned char> line(int y) const;

    int reads = 0, skips = 0, resets = 0;
    std::vector<int> read_lines;  // the number of each line read, in order
    int* deleted = nullptr;       // counts the deletion, when set
    // Ends the data after `lines` lines (all of them when negative).
    void end_after(int lines) { options_.lines_given = lines; }

protected:
    // Turns the lines into the pattern of pattern().
    void make_pattern();

private:
    size_t limit() const;
    RstHeader header_;
    std::vector<std::vector<unsigned char>> lines_;
    size_t count_;
    RstTestLineOptions options_;
    bool pattern_ = false;
    size_t next_ = 0;
};

// Byte i of line y of a pattern source.
[[nodiscard]] inline unsigned char rst_test_pattern_byte(int y, int i) {
    return static_cast<unsigned char>(y * 37 + i * 11 + 5);
}

class RstTestChunkSource : public RstRead {
public:
    // The `size` coded bytes at `bytes`, `chunk` of them a read (fewer in the last).
    static RstTestChunkSource* create(const RstHeader& header, const unsigned char* bytes, size_t size,
                                      int chunk = 8192);
    // The coded bytes kept, `chunk` of them a read. A stage made here is not yet initiated: the
    // stage it is given to initiates it.
    RstTestChunkSource(const RstHeader& header, std::vector<unsigned char> bytes, int chunk = 8192)
        : header_(header), kept_(std::move(bytes)), bytes_(kept_.data()), size_(kept_.size()), chunk_(chunk) {}

    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* buffer) override;
    void reset() override { position_ = 0; }
    int read_size() override { return chunk_; }

private:
    RstTestChunkSource(const RstHeader& header, const unsigned char* bytes, size_t size, int chunk)
        : header_(header), bytes_(bytes), size_(size), chunk_(chunk) {}
    RstHeader header_;
    std::vector<unsigned char> kept_;
    const unsigned char* bytes_;
    size_t size_;
    int chunk_;
    size_t position_ = 0;
};
