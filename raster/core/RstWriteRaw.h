// RstWriteRaw: writes the lines of its source to an output storage, top-down or bottom-up, a
// fixed distance apart, one line per `write`; RstWriteMemory does the same into a caller's
// buffer.
#pragma once

#include <cstdint>
#include <memory>

#include "ByteArrayOutputStorage.h"
#include "RstWriteData.h"

class RstWriteRaw : public RstWriteData {
public:
    // bytes_per_line: distance between line starts, at least the source's line size; the
    // bytes after the line are written as zeros. The storage stays the caller's. None after
    // reporting -5 (a coded reader as source), -2 (missing source or storage, closed storage,
    // sizes that do not fit) or -3 (a coded source) "RstWriteRaw::create()".
    static RstWriteRaw* create(RstRead* source, OutputStorage* storage, int bytes_per_line, bool bottom_up,
                               bool bit_reverse);

    bool initiate() override;
    // Bytes written for the line; 0 when no line is left or the write failed. Bottom-up into
    // a file the lines are gathered into blocks of rows, written as each block fills, at the
    // last line, and when the writer is let go.
    int write() override;
    void detach(RstRoot* other) override;

protected:
    RstWriteRaw(RstRead* source, OutputStorage* storage, int bytes_per_line, bool bottom_up, bool bit_reverse);
    // The checks both create functions share; the status to report, or 0 when all is well.
    static int check(RstRead* source, OutputStorage* storage, int bytes_per_line);

private:
    // Writes the gathered rows at their place; false after the write status said stop, or,
    // without report, when they did not all go out.
    bool flush_block(bool report);

    int bytes_per_line_;
    int back_step_ = 0;
    // The bottom-up block: rows fill it from its end, so it goes out as one write.
    std::unique_ptr<unsigned char[]> block_;
    int block_lines_ = 0;
    int pending_ = 0;
    // Storage positions: of the top row, and where the storage stands now.
    int64_t origin_ = 0;
    int64_t position_ = 0;
    uint32_t lines_remaining_ = 0;
    int line_size_ = 0;
    bool bottom_up_;
};

class RstWriteMemory : public RstWriteRaw {
public:
    // Writes the source's lines top-down into size bytes at data, without a buffer, so each
    // line is there as soon as `write` returns. A line that does not fit fails with -11.
    static RstWriteMemory* create(RstRead* source, void* data, int bytes_per_line, int size);

private:
    RstWriteMemory(RstRead* source, std::unique_ptr<ByteArrayOutputStorage> storage, int bytes_per_line);

    // Destroyed before the base parts, which never touch it after `end`.
    std::unique_ptr<ByteArrayOutputStorage> storage_;
};
