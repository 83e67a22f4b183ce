// The filter frame: RstFilter<N>, the base of the single-source window filters over 8-bit
// images of N samples per pixel, and RstFilterMaskRef, the base of filters that look through
// one window at several equally sized sources at once. Both keep the lines the window spans
// in ring buffers (RstRingBuffer.h) and share header, skip, reset and line size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstRead.h"
#include "RstRingBuffer.h"

// A bare window is usable when both sizes are at least 1 and the origin lies inside it.
inline bool rst_window_valid(const RstFilterWindow& w) {
    return w.width > 0 && w.height > 0 && w.origin_x < w.width && w.origin_y < w.height;
}

template <int N>
class RstFilter : public RstProcess {
public:
    // The source's header unchanged.
    void header(RstHeader& out) override { source_header(out); }
    // Passes up to count lines without computing them; the ring still fetches each, so the
    // next read sees the right rows.
    int skip(int count) override;
    // From the first line again: the next advance refills the whole window.
    void reset() override;
    int read_size() override { return int(uint64_t(width_) * N); }

protected:
    // A constant-fill ring with the fill values (N bytes) when fill is given, else an
    // outline-copy ring; -1 "RstFilter::RstFilter()" when the ring cannot be made.
    RstFilter(RstRead* source, const RstFilterWindow& window, const unsigned char* fill);

    uint32_t width_;
    uint32_t height_;
    uint32_t delivered_ = 0;  // lines read or skipped since construction or the last reset
    std::unique_ptr<RstRingBuffer> ring_;
};

// One outline-copy ring per source, in source order.
class RstMultiRingBuffer {
public:
    // One window per source; -2 "RstMultiRingBuffer::RstMultiRingBuffer()" when the counts
    // differ, -1 when a ring cannot be made.
    RstMultiRingBuffer(const std::vector<RstRead*>& sources, const std::vector<const RstFilterWindow*>& windows);

    size_t count() const { return rings_.size(); }
    RstRingBuffer& ring(size_t i) const { return *rings_[i]; }
    // Advances every ring in source order; false at the first that fails.
    bool advance();

private:
    std::vector<std::unique_ptr<RstRingBuffer>> rings_;
};

class RstFilterMaskRef : public RstCompose {
public:
    // The first source's header.
    void header(RstHeader& out) override;
    // Builds the ring set; false after -1 "RstFilterMaskRef::initiate()".
    bool initiate() override;
    // Advances all rings together, one line at a time, while lines are left and every advance
    // succeeds; returns the lines passed.
    int skip(int count) override;
    // Lines delivered 0, every ring refilled from its source's first line.
    void reset() override;
    int read_size() override { return int(line_size_); }

protected:
    // Links the sources in order and copies the window; sizes come from the first source.
    RstFilterMaskRef(const std::vector<RstRead*>& sources, const RstFilterWindow& window);

    uint32_t width_;
    uint32_t height_;
    uint32_t delivered_ = 0;
    uint32_t line_size_;
    RstFilterWindow window_;
    std::unique_ptr<RstMultiRingBuffer> rings_;  // none until initiate
};
