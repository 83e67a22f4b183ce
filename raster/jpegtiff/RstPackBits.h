// PackBits (TIFF compression 32773), coded row by row: RstPackBits codes the rows of a raw
// source for the TIFF writer, RstUnPackBits turns such a byte stream back into rows.
#pragma once

#include <cstdint>
#include <memory>

#include "RstBitsPuttable.h"
#include "RstCodeBuffer.h"
#include "RstRead.h"

// Codes one row; every run of two or more equal bytes becomes a replicate run. The bytes placed
// (all of them when out has packbits_max_size(length) bytes of room).
int packbits_encode_line(RstEncodeBuffer& out, const unsigned char* row, int length);
// The capacity reserved for one coded row of n bytes.
int packbits_max_size(int n);

class RstPackBits : public RstProcess {
public:
    // None after -2 "RstPackBits::create()" for a missing or coded source.
    static RstPackBits* create(RstRead* source);
    void header(RstHeader& out) override;
    bool initiate() override;
    // One coded row; 0 at the end.
    int read(unsigned char* buffer) override;
    int skip(int count) override { return source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return max_row_; }

private:
    explicit RstPackBits(RstRead* source) : RstProcess(source) {}

    int max_row_ = 0;
    int row_size_ = 0;
    std::unique_ptr<unsigned char[]> row_;
};

class RstUnPackBits : public RstProcess {
public:
    static constexpr int kWarningShort = 4;

    // None after -2 (missing source) or -3 (a source not of PackBits bytes) "RstUnPackBits::create()".
    static RstUnPackBits* create(RstRead* source);
    void header(RstHeader& out) override;
    bool initiate() override;
    // One row. Coded data that ends early leaves that row and every later one zero-filled,
    // each with warning 4.
    int read(unsigned char* buffer) override;
    void reset() override;

private:
    explicit RstUnPackBits(RstRead* source) : RstProcess(source) {}
    // 1, or -4 when the code ran out.
    int decode(unsigned char* row, int size);

    int last_result_ = 1;
    uint32_t rows_left_ = 0;
    int row_size_ = 0;
    std::unique_ptr<RstCodeBuffer> code_;
    // The run a row boundary cut: bytes still owed, and whether they repeat run_byte_ or are
    // literal bytes still to be taken from the code.
    int run_left_ = 0;
    bool run_repeats_ = false;
    unsigned char run_byte_ = 0;
};
