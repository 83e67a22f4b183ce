// RstRotate90RLE: the quarter turns of a one-bit run-list image (encode type 15) without going
// back to pixels. While it is initiated it reads the whole source and collects the rotated
// image as one list of runs per output line in an edge list, then lets the source go; a read
// copies one list.
#pragma once

#include <cstdint>
#include <memory>

#include "RstHeader.h"
#include "RstRead.h"

// The runs of one output line, and the vertical run being collected for it.
struct EdgeVector {
    EdgeVector() = default;
    EdgeVector(const EdgeVector&) = delete;
    EdgeVector& operator=(const EdgeVector&) = delete;

    // Appends the run (start, end), growing by 128 values; -1 "EdgeVector::push()" and nothing
    // stored when it cannot grow.
    void push(int32_t start, int32_t end);
    // Reverses the runs and mirrors each in 0..last, so they stay in increasing order.
    void mirror(int32_t last);

    uint32_t used = 0;  // 32-bit values stored, two per run
    bool open = false;
    int32_t top = 0;
    int32_t bottom = 0;
    std::unique_ptr<int32_t[]> values;
    uint32_t size = 0;  // values there is room for
};

struct RstEdgeList {
    // -1 "RstEdgeList::RstEdgeList()" when the entries cannot be had (count stays 0).
    explicit RstEdgeList(uint32_t count);
    uint32_t count = 0;
    std::unique_ptr<EdgeVector[]> entries;
};

class RstRotate90RLE : public RstProcess {
public:
    // The source as given (even none) for a zero angle, without a report; -2 for no source or
    // an angle that is not a multiple of 90, -3 unless 1-bit single-channel run lists.
    static RstRead* create(RstRead* source, int32_t angle);

    void header(RstHeader& out) override;
    // Fails without a report when the source ends early; reads then deliver nothing.
    bool initiate() override;
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override { current_ = 0; }
    int read_size() override;

private:
    RstRotate90RLE(RstRead* source, int32_t angle) : RstProcess(source), header_(source), angle_(angle) {}
    // Runs of the source that reach outside the line are cut to it; a run that lies wholly
    // outside is dropped, so no entry past the edge list is ever visited.
    bool rotate_quarter(const char* text);
    bool rotate_half();

    RstHeader header_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    int32_t angle_;
    uint32_t current_ = 0;
    std::unique_ptr<RstEdgeList> edges_;
};
