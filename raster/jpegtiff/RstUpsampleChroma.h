// RstUpsampleChroma: turns a stream of YCbCr data units (chroma subsampled 2 × 1, 2 × 2 or
// 4 × 1, as TIFF stores them) into full-resolution 8-bit lines of three samples, each chroma
// pair repeated over the pixels of its unit. The source's lines are only pieces of the unit
// stream: units run on across their boundaries.
#pragma once

#include <cstdint>
#include <memory>

#include "RstCodeBuffer.h"
#include "RstRead.h"

class RstUpsampleChroma : public RstProcess {
public:
    // -2 without source or for a sampling word other than 4:4:4, 4:2:2, 4:2:0 and 4:1:1; -3
    // unless the source is raw 8-bit with three samples and no colour map. 4:4:4 hands back the
    // source itself.
    static RstRead* create(RstRead* source, uint32_t sampling);

    void header(RstHeader& out) override;
    bool initiate() override;
    int read(unsigned char* buffer) override;
    void reset() override;
    int read_size() override { return line_size_; }

protected:
    RstUpsampleChroma(RstRead* source, int unit_width, int unit_height, const char* name);
    // The shared create of the variants: checks, then builds with make.
    template <class Stage>
    static Stage* create_variant(RstRead* source, const char* text);

private:
    int fetch();
    // One row of units into rows_ (unit_height lines).
    void decode_unit_row();

    int unit_width_, unit_height_;
    const char* name_;
    std::unique_ptr<RstCodeBuffer> bytes_;
    int line_size_ = 0;
    uint32_t width_ = 0;
    std::unique_ptr<unsigned char[]> rows_;
    int line_index_ = 0;
    bool short_source_ = false;
};

class RstUpsampleChroma422 : public RstUpsampleChroma {
public:
    static RstUpsampleChroma422* create(RstRead* source);

private:
    friend class RstUpsampleChroma;
    explicit RstUpsampleChroma422(RstRead* source) : RstUpsampleChroma(source, 2, 1, "RstUpsampleChroma422") {}
};

class RstUpsampleChroma420 : public RstUpsampleChroma {
public:
    static RstUpsampleChroma420* create(RstRead* source);

private:
    friend class RstUpsampleChroma;
    explicit RstUpsampleChroma420(RstRead* source) : RstUpsampleChroma(source, 2, 2, "RstUpsampleChroma420") {}
};

class RstUpsampleChroma411 : public RstUpsampleChroma {
public:
    static RstUpsampleChroma411* create(RstRead* source);

private:
    friend class RstUpsampleChroma;
    explicit RstUpsampleChroma411(RstRead* source) : RstUpsampleChroma(source, 4, 1, "RstUpsampleChroma411") {}
};
