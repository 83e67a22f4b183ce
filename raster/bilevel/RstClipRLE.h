// Run-list clipping and joining: column clips of one-bit and valued run-list images, row clips
// of both, and the side-by-side join of one-bit run-list images. Each read pulls one line of
// each source and rewrites its runs; no pixel is unpacked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstAlignX.h"
#include "RstRead.h"

class RstClipWidthRLECommon : public RstProcess {
public:
    void header(RstHeader& out) override;
    bool initiate() override;
    int skip(int count) override { return count == 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_size_; }
    // The bytes of the largest clipped line.
    virtual int line_size() = 0;
    RstClipWidthRLECommon(RstRead* source, uint32_t first, uint32_t last)
        : RstProcess(source), first_(first), last_(last) {}

protected:
    std::unique_ptr<unsigned char[]> runs_;
    int runs_size_ = 0;
    uint32_t first_;
    uint32_t last_;
    int line_size_ = 0;
};

class RstClipWidthRLE : public RstClipWidthRLECommon {
public:
    // Columns x to x + width - 1 of a one-bit run-list image; the source itself when that is
    // all of it. -2 without source, for width 0 or x past the image; -3 for other sources.
    static RstRead* create(RstRead* source, uint32_t x, uint32_t width);
    int read(unsigned char* line) override;
    int line_size() override { return static_cast<int>(((last_ - first_ + 2) >> 1) * 8 + 8); }
    using RstClipWidthRLECommon::RstClipWidthRLECommon;
};

// T: the value type of the entries (unsigned char, unsigned short, unsigned int).
template <class T>
class RstClipWidthRLEN : public RstClipWidthRLECommon {
public:
    static RstRead* create(RstRead* source, uint32_t x, uint32_t width);
    int read(unsigned char* line) override;
    int line_size() override { return static_cast<int>((last_ - first_) * 12 + 24); }
    using RstClipWidthRLECommon::RstClipWidthRLECommon;
};

// Row clips of run-list images: the lines pass unchanged through the core's row clip.
struct RstClipHeightRLE {
    // One-bit run lists; -3 for other sources, otherwise as RstClipHeight::create.
    static RstRead* create(RstRead* source, uint32_t y, uint32_t height);
};

struct RstClipHeightRLEN {
    // Valued run lists: -2 without source, -3 for other codings; otherwise as RstClipHeight::create.
    static RstRead* create(RstRead* source, uint32_t y, uint32_t height);
};

class RstAlignXRLE : public RstAlignX {
public:
    // One-bit run-list images of one height side by side, left to right; the single source
    // itself. -2 for no or a missing source, -3 for sources that do not match the first.
    static RstRead* create(std::vector<RstRead*>* sources);
    bool initiate() override;
    int read(unsigned char* line) override;
    explicit RstAlignXRLE(const std::vector<RstRead*>& sources) : RstAlignX(sources) {}

private:
    std::unique_ptr<unsigned char[]> buffer_;
    int buffer_size_ = 0;
};
