// RstEncodeRLEToCCITTBW and its three forms: line encoders that code one run list at a time
// as T.4 one-dimensional (MH), T.4 two-dimensional with a K factor (MR) or T.6 (MMR) data.
// A stage derives from one of them and supplies read_runs, the fetch of the next run list.
#pragma once

#include <cstdint>
#include <memory>

#include "RstCCITTOption.h"

class RstEncodeRLEToCCITTBW {
public:
    RstEncodeRLEToCCITTBW(uint32_t width, uint32_t height) : width_(static_cast<int32_t>(width)), height_(height) {}
    virtual ~RstEncodeRLEToCCITTBW() = default;
    // Codes the next line into buf (at least bound() bytes); returns the bytes completed,
    // which may be 0 for a coded line whose bits all stay pending. 0 once done.
    virtual int encode_line(unsigned char* buf) = 0;
    // Ends the image early: end marker when asked, pending byte; returns the bytes written.
    virtual int finish(unsigned char* buf) = 0;
    virtual void skip_lines(uint32_t n);
    virtual void restart();
    // Allocates the buffers; false (after -1) without memory.
    virtual bool init();
    // The stage's fetch of the next run list into run_buffer(); returns its bytes.
    virtual int read_runs() = 0;

    bool done() const { return lines_coded_ >= height_; }
    uint32_t bound() const { return bound_; }
    unsigned char* run_buffer() const { return runs_.get(); }

protected:
    // The bytes one call may write: the end marker, fill bits and the pending byte included,
    // at any width (the narrowest lines cost more per pixel than the wide ones).
    static uint32_t bound_for(uint32_t width, bool two_dimensional);
    // Reads the next list and turns it into changing elements (see RstCCITTLineCoding.h).
    void fetch_line(int32_t* elements);

    std::unique_ptr<unsigned char[]> runs_;
    uint32_t run_size_ = 0;
    uint32_t bound_ = 0;
    uint8_t pending_ = 0;
    uint32_t pending_bits_ = 0;
    uint32_t lines_coded_ = 0;
    int32_t width_;
    uint32_t height_;
    std::unique_ptr<int32_t[]> line_elements_;
};

class RstEncodeMHLine : public RstEncodeRLEToCCITTBW {
public:
    RstEncodeMHLine(uint32_t width, uint32_t height, const RstMHOption& option)
        : RstEncodeRLEToCCITTBW(width, height), option_(option) {}
    int encode_line(unsigned char* buf) override;
    int finish(unsigned char* buf) override;
    bool init() override;

protected:
    RstMHOption option_;
};

class RstEncodeMMRAndMRLineBase : public RstEncodeRLEToCCITTBW {
public:
    using RstEncodeRLEToCCITTBW::RstEncodeRLEToCCITTBW;
    bool init() override;
    void restart() override;

protected:
    // The reference line starts all white.
    void clear_reference();
    // The line just coded becomes the reference line.
    void swap_reference() { line_elements_.swap(ref_elements_); }
    std::unique_ptr<int32_t[]> ref_elements_;
};

class RstEncodeMRLine : public RstEncodeMMRAndMRLineBase {
public:
    RstEncodeMRLine(uint32_t width, uint32_t height, const RstMROption& option)
        : RstEncodeMMRAndMRLineBase(width, height), option_(option) {}
    int encode_line(unsigned char* buf) override;
    int finish(unsigned char* buf) override;
    void restart() override;

protected:
    int32_t k_counter_ = 0;
    RstMROption option_;
};

class RstEncodeMMRLine : public RstEncodeMMRAndMRLineBase {
public:
    RstEncodeMMRLine(uint32_t width, uint32_t height, const RstMMROption& option)
        : RstEncodeMMRAndMRLineBase(width, height), option_(option) {}
    int encode_line(unsigned char* buf) override;
    int finish(unsigned char* buf) override;

protected:
    RstMMROption option_;
};
