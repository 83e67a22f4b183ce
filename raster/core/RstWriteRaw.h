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
    // Bytes written for the line; 0 when no line is left or the write failed.
    int write() override;

protected:
    RstWriteRaw(RstRead* source, OutputStorage* storage, int bytes_per_line, bool bottom_up, bool bit_reverse);
    // The checks both create functions share; the status to report, or 0 when all is well.
    static int check(RstRead* source, OutputStorage* storage, int bytes_per_line);

private:
    int bytes_per_line_;
    int back_step_ = 0;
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
