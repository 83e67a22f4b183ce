// Run-list pixel operations: inversion of a one-bit run-list image, AND and OR of two of the
// same size, and masking of a 32-bit valued run-list image by a one-bit one. Each read pulls
// one line of each source and merges the runs straight into the caller's buffer.
#pragma once

#include <memory>
#include <vector>

#include "RstPixelUnaryOperation.h"
#include "RstRead.h"

class RstPixelNotRLE : public RstPixelUnaryOperation {
public:
    // -2 without source; -3 unless one-bit run lists, 1 bit, 1 sample.
    static RstPixelNotRLE* create(RstRead* source);
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    int read_size() override { return line_size_; }

private:
    explicit RstPixelNotRLE(RstRead* source) : RstPixelUnaryOperation(source) {}
    std::unique_ptr<unsigned char[]> runs_;
    int32_t last_ = 0;
};

class RstPixelBinaryOperationSameSizeRLECommon : public RstCompose {
public:
    void header(RstHeader& out) override;
    bool initiate() override;
    int skip(int count) override;
    void reset() override;
    int read_size() override { return line_size_; }

    explicit RstPixelBinaryOperationSameSizeRLECommon(const std::vector<RstRead*>& sources) : RstCompose(sources) {}

protected:
    RstRead* input(size_t i) const { return static_cast<RstRead*>(inputs()[i]); }
    // Reads both lines; false when either source has none.
    bool read_both();
    int line_size_ = 0;
    int32_t width_ = 0;
    std::unique_ptr<unsigned char[]> first_;
    std::unique_ptr<unsigned char[]> second_;
    int first_size_ = 0, second_size_ = 0;
    int first_bytes_ = 0, second_bytes_ = 0;
};

class RstPixelBinaryOperationSameSizeRLE1 : public RstPixelBinaryOperationSameSizeRLECommon {
public:
    int read(unsigned char* line) override;
    // Merges the two lists held into output; returns its bytes.
    virtual int combine(unsigned char* output) = 0;
    using RstPixelBinaryOperationSameSizeRLECommon::RstPixelBinaryOperationSameSizeRLECommon;
};

class RstPixelAndSameSizeRLE1 : public RstPixelBinaryOperationSameSizeRLE1 {
public:
    // sources: exactly two one-bit run-list images of one size and colour type.
    static RstPixelAndSameSizeRLE1* create(std::vector<RstRead*>* sources);
    int combine(unsigned char* output) override;
    using RstPixelBinaryOperationSameSizeRLE1::RstPixelBinaryOperationSameSizeRLE1;
};

class RstPixelOrSameSizeRLE1 : public RstPixelBinaryOperationSameSizeRLE1 {
public:
    static RstPixelOrSameSizeRLE1* create(std::vector<RstRead*>* sources);
    int combine(unsigned char* output) override;
    using RstPixelBinaryOperationSameSizeRLE1::RstPixelBinaryOperationSameSizeRLE1;
};

class RstPixelAndSameSizeRLEN32_RLE1 : public RstPixelBinaryOperationSameSizeRLECommon {
public:
    // sources: a 32-bit valued run-list image, then a one-bit run-list mask of its size.
    static RstPixelAndSameSizeRLEN32_RLE1* create(std::vector<RstRead*>* sources);
    int read(unsigned char* line) override;
    using RstPixelBinaryOperationSameSizeRLECommon::RstPixelBinaryOperationSameSizeRLECommon;
};
