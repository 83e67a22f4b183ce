// RstDecodeCCITT1DLine (MH and MR forms) and RstDecodeCCITT2DLine: decoders of one coded line
// into a one-bit run list, with the EOL handling and the classified failures the decoder
// stages act on. They report nothing but the status-4 warning of get_eol.
#pragma once

#include <cstdint>
#include <cstring>

#include "RstBitsGettableCodeBuffer.h"
#include "RstCCITTBWTables.h"

// Statuses of one decoding operation.
enum RstCCITTDecodeStatus : int32_t {
    RST_CCITT_OK = 1,
    RST_CCITT_EOL_SEARCHED = 4,
    RST_CCITT_BAD_CODE = -4,
    RST_CCITT_END_OF_DATA = -11,
    RST_CCITT_UNEXPECTED_EOL = -201,
    RST_CCITT_END_OF_PAGE = 202,
};

struct RstCCITTResult {
    int32_t status;
    int32_t position;
};

// Where decoded runs go: the caller's buffer of the largest list of the width. Runs are kept
// maximal, within the line and within the buffer whatever the data.
class RstRunWriter {
public:
    RstRunWriter(unsigned char* out, int32_t width) : out_(out), width_(width) {}
    // Inline: it runs once per run.
    void append(int32_t s, int32_t e) {
        if (s < 0) s = 0;
        if (e >= width_) e = width_ - 1;
        if (s <= last_end_) s = last_end_ + 1;
        if (s > e) return;
        if (count_ > 0 && s == last_end_ + 1) {
            // Only damaged data puts a white run of 0 between two black runs: they are one run.
            std::memcpy(out_ + (count_ - 1) * 8 + 4, &e, 4);
        } else {
            if (count_ >= (width_ + 1) / 2) return;
            int32_t pair[2] = {s, e};
            std::memcpy(out_ + count_ * 8, pair, 8);
            ++count_;
        }
        last_end_ = e;
    }
    // A run from s to e inclusive that starts after the last one and ends within the line (a
    // decoded line's run): as append without the clamps.
    [[gnu::always_inline]] void append_within(int32_t s, int32_t e) {
        if (count_ > 0 && s == last_end_ + 1) {
            std::memcpy(out_ + (count_ - 1) * 8 + 4, &e, 4);
        } else {
            const int32_t pair[2] = {s, e};
            std::memcpy(out_ + count_ * 8, pair, 8);
            ++count_;
        }
        last_end_ = e;
    }
    // The black runs of changing elements e[0..2 * pairs), each pair a run from the first to
    // before the second: as append for each, for elements that never decrease and lie within
    // 0..width, as a decoded line's do (no run can leave the line or the buffer then).
    void append_pairs(const int32_t* e, uint32_t pairs) {
        int32_t count = count_, last_end = last_end_;
        unsigned char* out = out_;
        for (uint32_t k = 0; k < pairs; ++k) {
            const int32_t s = e[2 * k], end = e[2 * k + 1] - 1;
            if (s > end) continue;
            if (count > 0 && s == last_end + 1) {
                std::memcpy(out + (count - 1) * 8 + 4, &end, 4);
            } else {
                const int32_t pair[2] = {s, end};
                std::memcpy(out + count * 8, pair, 8);
                ++count;
            }
            last_end = end;
        }
        count_ = count;
        last_end_ = last_end;
    }
    // Writes the terminator; returns the list's bytes.
    int32_t finish();
    int32_t bytes() const { return count_ * 8 + 8; }

private:
    unsigned char* out_;
    int32_t width_;
    int32_t count_ = 0;
    int32_t last_end_ = -2;
};

// The changing elements of the line being decoded as its codes give them (the element arrays
// of RstCCITTLineCoding.h): a run of length 0 stays a pair of equal elements, for the next
// line may be coded against it (some writers start a line with H(0,0)). The run list out keeps
// maximal runs all the same.
class RstElementWriter {
public:
    // Entries for the elements of one line and the sentinels: twice the changes a line can
    // have and some; a line coding more runs of 0 than that is damaged data.
    static uint32_t capacity(uint32_t width) { return 2 * (width + 32) + 3; }
    RstElementWriter(int32_t* out, int32_t width) : out_(out), width_(width), limit_(capacity(static_cast<uint32_t>(width)) - 3) {}
    // False when the line has more elements than there is room for.
    bool add(int32_t x) {
        if (count_ == limit_) return false;
        out_[count_++] = x;
        return true;
    }
    // As add when keep, else nothing; without a branch on keep (the slot past the last element
    // is always there: the sentinels' room).
    [[gnu::always_inline]] bool add_if(int32_t x, bool keep) {
        if (keep && count_ == limit_) return false;
        out_[count_] = x;
        count_ += keep ? 1 : 0;
        return true;
    }
    // True when n more elements fit.
    bool has_room(uint32_t n) const { return count_ + n <= limit_; }
    // Ends the array with the width three times.
    void finish() { out_[count_] = out_[count_ + 1] = out_[count_ + 2] = width_; }
    uint32_t count() const { return count_; }
    const int32_t* elements() const { return out_; }
    // For a loop that keeps its place in a register: where the next element goes, the end of
    // the room, and the place back once it is done.
    int32_t* cursor() const { return out_ + count_; }
    int32_t* room_end() const { return out_ + limit_; }
    void set_cursor(int32_t* at) { count_ = static_cast<uint32_t>(at - out_); }

private:
    int32_t* out_;
    int32_t width_;
    uint32_t limit_;
    uint32_t count_ = 0;
};

// A line of packed 1-bit pixels that a decoder paints a clean line into straight from its
// changing elements, giving no run list; a line that fails gives its run list as ever.
struct RstPackedLine {
    unsigned char* bits;
    int32_t size;  // bytes
    bool painted = false;
};

// One code of one table.
class RstCCITTCodeReader {
public:
    RstCCITTCodeReader(const RstCCITTDecodeTable& table, int32_t end_value, int32_t invalid_value)
        : table_(table), end_value_(end_value), invalid_value_(invalid_value) {}
    // The value of the next code; window and length describe it afterwards. no_bits tells a
    // read that found no bit at all. Bits is the reader or its Local cursor.
    // Inline: it runs once per code.
    template <class Bits>
    [[gnu::always_inline]] int32_t read(Bits& bits, bool& no_bits) {
        const int n = static_cast<int>(table_.bits);
        length = 0;
        int held;
        uint32_t v = bits.look(n, held);
        no_bits = held == 0;
        if (no_bits) return end_value_;
        window = held < n ? v << (n - held) : v;
        const RstCCITTDecodeTable::Slot& slot = table_.slots[window];
        length = slot.length;
        if (held < n && static_cast<int>(slot.length) > held) return invalid_value_;
        bits.consume(static_cast<int>(slot.length));
        return slot.value;
    }
    uint32_t window = 0;
    uint32_t length = 0;
    const RstCCITTDecodeTable& table_;
    int32_t end_value_;
    int32_t invalid_value_;
};

// The failing code a line decoder keeps for the EOL search.
struct RstCCITTRecorded {
    uint32_t window = 0;
    uint32_t length = 0;
    uint32_t bits = 0;  // width of the window
};

class RstDecodeCCITT1DLine {
public:
    explicit RstDecodeCCITT1DLine(uint32_t width);
    // Without coded, the line's elements are not kept (no line is coded against it). With
    // packed (and coded), a clean line is painted there from its elements.
    RstCCITTResult decode_line(RstBitsGettableCodeBuffer& bits, RstRunWriter& runs, RstElementWriter* coded = nullptr,
                               RstPackedLine* packed = nullptr);
    // The EOL expected before a line: (1, 0) found, (4, width) found by searching,
    // otherwise the failed search's status.
    RstCCITTResult get_eol(RstBitsGettableCodeBuffer& bits);
    // Skips up to and including the next EOL: (1, 0), (-4, 0) or (-11, 0).
    virtual RstCCITTResult search_eol(RstBitsGettableCodeBuffer& bits);
    RstCCITTResult search_eol_1d(RstBitsGettableCodeBuffer& bits);
    RstCCITTRecorded recorded;

protected:
    ~RstDecodeCCITT1DLine() = default;
    // With elements, the loop only keeps the elements, and the runs are made from them once
    // the line is done unless it is painted.
    template <bool kElements>
    RstCCITTResult decode(RstBitsGettableCodeBuffer& bits, RstRunWriter& runs, RstElementWriter* coded,
                          RstPackedLine* packed);
    RstCCITTCodeReader black_;
    RstCCITTCodeReader white_;
    uint32_t width_;
};

class RstDecodeCCITT1DLineMH : public RstDecodeCCITT1DLine {
public:
    using RstDecodeCCITT1DLine::RstDecodeCCITT1DLine;
    // True when the next n codes are EOLs, which are consumed.
    static bool read_eols(RstBitsGettableCodeBuffer& bits, int n);
};

class RstDecodeCCITT1DLineMR : public RstDecodeCCITT1DLine {
public:
    using RstDecodeCCITT1DLine::RstDecodeCCITT1DLine;
    // The next EOL followed by the tag bit 1, which stays unread.
    RstCCITTResult search_eol(RstBitsGettableCodeBuffer& bits) override;
    // n units of EOL + tag bit 1.
    static bool read_eols(RstBitsGettableCodeBuffer& bits, int n);
};

class RstDecodeCCITT2DLine {
public:
    explicit RstDecodeCCITT2DLine(uint32_t width);
    // Decodes against the reference line given as changing elements (RstCCITTLineCoding.h),
    // which may hold equal ones; the line's own go to coded. With packed, a clean line is
    // painted there from its elements.
    RstCCITTResult decode_line(RstBitsGettableCodeBuffer& bits, RstRunWriter& runs, const int32_t* reference,
                               RstElementWriter& coded, RstPackedLine* packed = nullptr);
    RstCCITTRecorded recorded;

private:
    uint32_t width_;
    RstCCITTCodeReader mode_;
    RstCCITTCodeReader black_;
    RstCCITTCodeReader white_;
};
