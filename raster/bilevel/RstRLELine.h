// Run lists: one-bit lines as runs of 1-pixels (start, end inclusive; encode type 15) and
// valued lines as runs that carry a label or level (encode type 16).
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstStatus.h"

// One run of a one-bit list; a start of -1 ends the list.
struct RstRun {
    int32_t start;
    int32_t end;
};
static_assert(sizeof(RstRun) == 8);

// Bytes of the largest one-bit list of a line of width pixels: every other pixel a run, plus
// the terminator.
inline uint32_t rst_run_buffer_size(uint32_t width) { return ((width + 1) >> 1) * 8 + 8; }

// A view over a run buffer it does not own.
class RstRLELine {
public:
    RstRLELine(unsigned char* runs, int32_t length) : runs_(runs), length_(length) {}
    // Copies other's cursor, length and its first length bytes of runs; the caller provides room.
    virtual void copy(const RstRLELine& other);

    // The run at the cursor, advancing past it unless it is the terminator.
    RstRun next() {
        RstRun r = at_byte(cursor_);
        if (r.start != -1) cursor_ += 8;
        return r;
    }
    void rewind() { cursor_ = 0; }
    void put(int32_t start, int32_t end) {
        RstRun r{start, end};
        std::memcpy(runs_ + length_, &r, sizeof r);
        length_ += 8;
    }
    void terminate() { put(-1, -1); }
    RstRun at_byte(int32_t offset) const {
        RstRun r;
        std::memcpy(&r, runs_ + offset, sizeof r);
        return r;
    }

    unsigned char* runs_;
    int32_t cursor_ = 0;
    int32_t length_;

protected:
    ~RstRLELine() = default;
};

// A reference line walked as changing elements by the two-dimensional coders.
class RstCPList : public RstRLELine {
public:
    RstCPList(unsigned char* runs, int32_t width) : RstRLELine(runs, 0), width_(width) {}
    ~RstCPList() = default;
    uint32_t index_ = 0;
    int32_t current_end_ = 0;
    int32_t width_;
};

// A run list that knows its width and may own its buffer.
class RstRLELineEx : public RstRLELine {
public:
    // With a null buffer allocates the largest list of the width (-1 on failure).
    RstRLELineEx(unsigned char* buffer, int32_t width, int32_t length);
    ~RstRLELineEx();
    RstRLELineEx(const RstRLELineEx&) = delete;
    RstRLELineEx& operator=(const RstRLELineEx&) = delete;
    using RstRLELine::copy;
    virtual void copy(const RstRLELineEx& other);
    // Widens (d > 0) or narrows (d < 0) every run by |d| on each side, in place, merging runs
    // that meet and clamping to the line. |d| >= width: -2, list unchanged.
    void sifht_x(int d);
    // Joins other to the right of this line; a run ending at this line's last pixel and one
    // starting at other's first pixel become one.
    void append(RstRLELineEx& other);

    int32_t width_;
    unsigned char* owned_ = nullptr;
};

// A valued run: the value in a 4-byte slot, then start and end.
template <class T>
struct RstValuedRun {
    T value;
    int32_t start;
    int32_t end;
};

template <class T>
class RstRLELineN {
public:
    static_assert(sizeof(T) <= 4);
    struct Entry {
        uint32_t slot;  // the value in its first bytes
        int32_t start;
        int32_t end;
        T value() const {
            T v;
            std::memcpy(&v, &slot, sizeof v);
            return v;
        }
        void set_value(T v) {
            slot = 0;
            std::memcpy(&slot, &v, sizeof v);
        }
    };
    static_assert(sizeof(Entry) == 12);

    // Over a caller's buffer of bytes: never grows past it.
    RstRLELineN(unsigned char* buffer, int32_t bytes)
        : capacity_(bytes / 12 - 1), entries_(reinterpret_cast<Entry*>(buffer)) {}
    // Owning, with capacity runs; call new_buf before writing.
    explicit RstRLELineN(int32_t capacity) : capacity_(capacity), owns_(true) {}
    ~RstRLELineN() {
        if (owns_) delete[] entries_;
    }
    RstRLELineN(const RstRLELineN&) = delete;
    RstRLELineN& operator=(const RstRLELineN&) = delete;

    // Allocates capacity + 1 entries, all ends; -1 on failure, entries left null.
    void new_buf() {
        entries_ = new (std::nothrow) Entry[static_cast<size_t>(capacity_) + 1];
        if (!entries_) {
            rst_report(RST_ERROR_MEMORY, "RstRLELineN::new_buf()");
            return;
        }
        for (int32_t i = 0; i <= capacity_; ++i) entries_[i].start = entries_[i].end = -1;
    }
    // Grows an owned buffer by 128 runs, keeping what was written; false for a caller's
    // buffer or without memory (line unchanged).
    bool expand_buf() {
        if (!owns_) return false;
        Entry* grown = new (std::nothrow) Entry[static_cast<size_t>(capacity_) + 129];
        if (!grown) {
            rst_report(RST_ERROR_MEMORY, "RstRLELineN::expand_buf()");
            return false;
        }
        for (int32_t i = 0; i < capacity_ + 129; ++i) grown[i].start = grown[i].end = -1;
        if (count_ > 0) std::memcpy(grown, entries_, sizeof(Entry) * count_);
        delete[] entries_;
        entries_ = grown;
        capacity_ += 128;
        return true;
    }
    // Appends a run; false when it had to be dropped.
    bool put(T value, int32_t start, int32_t end) {
        if (!entries_) return false;
        if (count_ >= capacity_ && !expand_buf()) return false;
        entries_[count_].set_value(value);
        entries_[count_].start = start;
        entries_[count_].end = end;
        ++count_;
        return true;
    }
    // Writes the terminator after the last run (a value of 0); returns the list's bytes.
    int32_t terminate() {
        if (entries_ && (count_ <= capacity_ || expand_buf())) {
            entries_[count_].slot = 0;
            entries_[count_].start = entries_[count_].end = -1;
        }
        return (count_ + 1) * 12;
    }

    int32_t capacity_;
    int32_t count_ = 0;
    int32_t cursor_ = 0;
    bool owns_ = false;
    Entry* entries_ = nullptr;
};
