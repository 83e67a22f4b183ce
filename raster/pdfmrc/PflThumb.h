// PflThumb: a page's 12.5-dpi thumbnail as a Windows bitmap (bottom row first, 8-bit gray with
// its palette or 24-bit BGR) built in a PflDisk, measured once through the compressor, then
// handed to the output ring compressed when that is smaller, raw otherwise.
#pragma once

#include <cstdint>
#include <vector>

#include "PflDisk.h"

class PflCompressor;
class PflOutputRing;

class PflThumb {
public:
    // The compressor is the document's and is not owned.
    PflThumb(PflCompressor* compressor, int max_width, int max_height);
    virtual ~PflThumb() = default;

    // Names the bitmap's work file; none keeps it in memory. -2 for a name too long.
    [[nodiscard]] int set_file(const char* name) { return disk_.set_name(name); }
    [[nodiscard]] int set_work_file(const char* directory, const char* stem, int number) {
        return disk_.set_work_name(directory, stem, number);
    }

    // A bitmap for a width x height source of bits x samples per pixel (1, 4, 8 or 24), colour 0
    // or 1, kind 0 (plain rows), at 12.5 dpi both ways; inverted swaps a 1-bit palette. 0 or -1.
    [[nodiscard]] int setup(int width, int height, int bits, int samples, int colour, int kind, float resolution_x,
                            float resolution_y, bool inverted);
    // The next source row, top row first (24-bit rows in RGB order). 0, or -1 for a short write
    // or a row beyond the height.
    [[nodiscard]] int add_row(const unsigned char* row);
    // Compresses the finished bitmap without output; the compressed size (-1 on failure).
    [[nodiscard]] int64_t measure();
    // Hands the bitmap to the ring, a piece per call; the caller empties the ring before each
    // call. Returns the bytes waiting in the ring (0 when all has gone), -1 on failure. The work
    // file is removed once it has been handed out.
    [[nodiscard]] int output(PflOutputRing& ring);

    int width() const { return width_; }
    int height() const { return height_; }
    int bits() const { return bits_; }
    int samples() const { return samples_; }
    int colour() const { return colour_; }
    int kind() const { return kind_; }
    float resolution() const { return resolution_; }
    int32_t bitmap_size() const { return bitmap_size_; }
    int64_t compressed_size() const { return compressed_size_; }
    uint32_t check() const { return check_; }
    int stride() const { return stride_; }
    int header_size() const { return header_size_; }
    // The size stored in the file: the compressed size when it is below the bitmap's.
    int64_t stored_size() const { return compressed_size_ >= 0 && compressed_size_ < bitmap_size_ ? compressed_size_ : bitmap_size_; }
    const PflDisk& disk() const { return disk_; }

private:
    enum State { kIdle = 0, kFeeding = 1, kReading = 2, kFinishing = 3, kRaw = 4, kDone = 5 };

    int state_ = kIdle;
    int64_t bytes_read_ = 0;
    int fed_ = 0;         // bytes of the kept piece already fed
    int kept_ = 0;        // bytes in the kept piece
    int width_ = 0, height_ = 0;
    int bits_ = 0, samples_ = 0, colour_ = 0, kind_ = 0;
    float resolution_ = 12.5f;
    int32_t bitmap_size_ = 0;
    std::vector<unsigned char> row_;
    std::vector<unsigned char> piece_;
    PflDisk disk_;
    bool inverted_ = false;
    int rows_seen_ = 0;
    int rows_written_ = 0;
    int64_t compressed_size_ = -1;
    uint32_t check_ = 0;
    int stride_ = 0;
    int header_size_ = 0;
    PflCompressor* compressor_;
};
