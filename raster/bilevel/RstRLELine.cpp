// Run lists: copying, widening and narrowing, and joining side by side.
#include "RstRLELine.h"

#include <algorithm>

void RstRLELine::copy(const RstRLELine& other) {
    cursor_ = other.cursor_;
    length_ = other.length_;
    if (length_ > 0 && runs_ != other.runs_) std::memmove(runs_, other.runs_, static_cast<size_t>(length_));
}

RstRLELineEx::RstRLELineEx(unsigned char* buffer, int32_t width, int32_t length)
    : RstRLELine(buffer, length), width_(width) {
    if (!buffer) {
        owned_ = new (std::nothrow) unsigned char[rst_run_buffer_size(static_cast<uint32_t>(width))];
        if (!owned_) rst_report(RST_ERROR_MEMORY, "RstRLELineEx::RstRLELineEx()");
        runs_ = owned_;
    }
}

RstRLELineEx::~RstRLELineEx() { delete[] owned_; }

void RstRLELineEx::copy(const RstRLELineEx& other) {
    RstRLELine::copy(other);
    width_ = other.width_;
}

void RstRLELineEx::sifht_x(int d) {
    if (d <= -width_ || d >= width_) {
        rst_report(RST_ERROR_ARGUMENT, "RstRLELineEx::sifht_x()");
        return;
    }
    const int32_t last = width_ - 1;
    auto clamp = [last](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, last)); };
    int32_t read = 0;
    cursor_ = 0;
    length_ = 0;
    RstRun first = at_byte(0);
    if (first.start != -1) {
        RstRun pending{clamp(int64_t{first.start} - d), clamp(int64_t{first.end} + d)};
        read = 8;
        for (RstRun r = at_byte(read); r.start != -1; r = at_byte(read)) {
            read += 8;
            RstRun moved{clamp(int64_t{r.start} - d), clamp(int64_t{r.end} + d)};
            if (pending.start > pending.end) {
                pending = moved;
            } else if (moved.start > moved.end) {
                continue;
            } else if (moved.start <= pending.end + 1) {
                pending.end = std::max(pending.end, moved.end);
            } else {
                put(pending.start, pending.end);
                pending = moved;
            }
        }
        if (pending.start <= pending.end) put(pending.start, pending.end);
    }
    terminate();
}

void RstRLELineEx::append(RstRLELineEx& other) {
    other.cursor_ = 0;
    other.length_ = 0;
    const int32_t shift = width_;
    RstRun first = other.at_byte(0);
    if (first.start == -1) {
        width_ += other.width_;
        return;
    }
    // Find this list's terminator and last run.
    int32_t end_offset = 0;
    while (at_byte(end_offset).start != -1) end_offset += 8;
    length_ = end_offset;
    int32_t from = 0;
    if (end_offset > 0 && first.start == 0 && at_byte(end_offset - 8).end == shift - 1) {
        RstRun last = at_byte(end_offset - 8);
        length_ = end_offset - 8;
        put(last.start, first.end + shift);
        from = 8;
    }
    for (RstRun r = other.at_byte(from); r.start != -1; r = other.at_byte(from)) {
        put(r.start + shift, r.end + shift);
        from += 8;
    }
    terminate();
    width_ += other.width_;
    other.cursor_ = 0;
    other.length_ = 0;
}
