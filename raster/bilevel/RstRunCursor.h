// RstRunCursor and RstValuedRunCursor: bounded readers over a run buffer received from another
// stage; a list that lacks its terminator within the buffer ends at the buffer's end.
#pragma once

#include <cstdint>
#include <cstring>

class RstRunCursor {
public:
    RstRunCursor(const unsigned char* runs, int bytes) : runs_(runs), count_(bytes > 0 ? bytes / 8 : 0) { load(); }
    // The current run; start -1 at the end.
    bool at_end() const { return start_ == -1; }
    void load() {
        if (index_ >= count_) {
            start_ = end_ = -1;
            return;
        }
        int32_t pair[2];
        std::memcpy(pair, runs_ + index_ * 8, 8);
        start_ = pair[0];
        end_ = pair[1];
    }
    void advance() {
        ++index_;
        load();
    }
    int32_t start_ = -1;
    int32_t end_ = -1;

private:
    const unsigned char* runs_;
    int count_;
    int index_ = 0;
};

class RstValuedRunCursor {
public:
    RstValuedRunCursor(const unsigned char* runs, int bytes) : runs_(runs), count_(bytes > 0 ? bytes / 12 : 0) { load(); }
    bool at_end() const { return start_ == -1; }
    void load() {
        if (index_ >= count_) {
            start_ = end_ = -1;
            return;
        }
        std::memcpy(&slot_, runs_ + index_ * 12, 4);
        std::memcpy(&start_, runs_ + index_ * 12 + 4, 4);
        std::memcpy(&end_, runs_ + index_ * 12 + 8, 4);
    }
    void advance() {
        ++index_;
        load();
    }
    uint32_t slot_ = 0;  // the value slot as stored
    int32_t start_ = -1;
    int32_t end_ = -1;

private:
    const unsigned char* runs_;
    int count_;
    int index_ = 0;
};

// Writers into a caller's buffer of a given size: runs past its room are dropped, and room for
// the terminator is always kept.
class RstRunOut {
public:
    RstRunOut(unsigned char* out, int bytes) : out_(out), max_(bytes / 8 - 1) {}
    void put(int32_t s, int32_t e) {
        if (count_ >= max_) return;
        int32_t pair[2] = {s, e};
        std::memcpy(out_ + count_ * 8, pair, 8);
        ++count_;
    }
    // Moves the end of the run written last.
    void extend_last(int32_t e) {
        if (count_ > 0) std::memcpy(out_ + (count_ - 1) * 8 + 4, &e, 4);
    }
    int count() const { return count_; }
    int finish() {
        if (max_ < 0) return 0;
        int32_t pair[2] = {-1, -1};
        std::memcpy(out_ + count_ * 8, pair, 8);
        return (count_ + 1) * 8;
    }

private:
    unsigned char* out_;
    int max_;
    int count_ = 0;
};

class RstValuedRunOut {
public:
    RstValuedRunOut(unsigned char* out, int bytes) : out_(out), max_(bytes / 12 - 1) {}
    void put(uint32_t slot, int32_t s, int32_t e) {
        if (count_ >= max_) return;
        unsigned char* p = out_ + count_ * 12;
        std::memcpy(p, &slot, 4);
        std::memcpy(p + 4, &s, 4);
        std::memcpy(p + 8, &e, 4);
        ++count_;
    }
    int finish() {
        if (max_ < 0) return 0;
        uint32_t zero = 0;
        int32_t end = -1;
        unsigned char* p = out_ + count_ * 12;
        std::memcpy(p, &zero, 4);
        std::memcpy(p + 4, &end, 4);
        std::memcpy(p + 8, &end, 4);
        return (count_ + 1) * 12;
    }

private:
    unsigned char* out_;
    int max_;
    int count_ = 0;
};
