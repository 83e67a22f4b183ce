// PflOutputRing: the circular buffer every byte of a Pagefolio document passes through; the
// builder puts, the caller takes and writes out, and the running total is the file offset of
// the next byte.
#pragma once

#include <cstdint>
#include <memory>

class PflDisk;

class PflOutputRing {
public:
    // 0, or -1 when the buffer cannot be had.
    [[nodiscard]] int init(int capacity);
    void reset();
    // Copies as much as fits, wrapping at the end; the count copied, -1 without a buffer.
    [[nodiscard]] int put(const void* bytes, int n);
    // Reads from the disk into the room from the write position to the end of the buffer (the
    // ring is empty when this is used); the bytes read, -1 on a read failure.
    [[nodiscard]] int fill(PflDisk& disk);
    // The longest waiting run that does not wrap; the ring resets once all has been given.
    // Returns the run's length (0 when nothing waits).
    int take(const unsigned char** out);

    int waiting() const { return waiting_; }
    int capacity() const { return capacity_; }
    // Bytes ever put: the file offset of the next byte.
    int64_t total() const { return total_; }

    // A compressor output callback that puts into the ring given as user.
    static int put_callback(void* user, const unsigned char* bytes, int n);

private:
    std::unique_ptr<unsigned char[]> buffer_;
    int capacity_ = 0;
    int waiting_ = 0;
    int read_ = 0;
    int write_ = 0;
    int64_t total_ = 0;
};
