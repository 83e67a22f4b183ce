// RstDivide: page division, which lets several consumers read one source. Each `new_reader`
// makes a branch (RstDivideReader) that starts at the first line and pulls through the
// divider, which re-reads, buffers or replays the source as its policy allows.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "RstHeader.h"
#include "RstRead.h"

class RstDivideReader;

class RstDivide : public RstRoot {
public:
    enum Policy : int { kNoBuffer = 0, kOneBuffer = 1, kNBuffer = 2, kFullBuffer = 3, kPageBuffer = 4 };

    // The divider of the policy (N only for kNBuffer, where 0 and 1 pick the none and one-line
    // dividers), or the source itself for any other policy; none after reporting -2
    // "RstDivide::create()" (no source). Release the divider once its branches are made:
    // the branches hold it, and it goes with the last of them.
    static RstRoot* create(RstRead* source, int policy, uint32_t n);

    void header(RstHeader& out) override;
    // A release while branches remain leaves the divider to them.
    void detach(RstRoot* other) override;
    // A new branch at line 0, or none after reporting -2 "RstDivideReader::create()".
    virtual RstDivideReader* new_reader();
    // Sets the branch's position to 0; the source is not touched.
    virtual void reset(RstDivideReader* branch);
    virtual int read(unsigned char* line, RstDivideReader* branch) = 0;
    virtual int skip(int count, RstDivideReader* branch);

    int line_size() const { return line_size_; }
    uint32_t source_position() const { return source_position_; }

protected:
    explicit RstDivide(RstRead* source);

    RstRead* source() const { return inputs().empty() ? nullptr : static_cast<RstRead*>(inputs().front()); }
    // Brings the source to line p (reset and skip as needed); false when it cannot get there.
    bool reposition(uint32_t p);
    static uint32_t& position_of(RstDivideReader* branch);

    uint32_t source_position_ = 0;
    int line_size_;
};

class RstDivideReader : public RstRead {
public:
    static RstDivideReader* create(RstDivide* divider);

    void header(RstHeader& out) override { divider()->header(out); }
    int read(unsigned char* line) override { return divider()->read(line, this); }
    int skip(int count) override { return divider()->skip(count, this); }
    void reset() override { divider()->reset(this); }
    int read_size() override { return divider()->line_size(); }

    uint32_t position() const { return position_; }

private:
    friend class RstDivide;
    explicit RstDivideReader(RstDivide* divider) { link_source(divider); }
    RstDivide* divider() const { return static_cast<RstDivide*>(inputs().front()); }

    uint32_t position_ = 0;
};

// One buffered source line.
struct BlockBuffer {
    // -1 "BlockBuffer::BlockBuffer()" when the data cannot be had (data stays empty).
    explicit BlockBuffer(int line_size);
    int line = -1;
    int length = 0;
    std::unique_ptr<unsigned char[]> data;
};

class RstDivideNoBuffer : public RstDivide {
public:
    static RstDivideNoBuffer* create(RstRead* source);
    int read(unsigned char* line, RstDivideReader* branch) override;

private:
    using RstDivide::RstDivide;
};

class RstDivideOneBuffer : public RstDivide {
public:
    static RstDivideOneBuffer* create(RstRead* source);
    bool initiate() override;
    int read(unsigned char* line, RstDivideReader* branch) override;

private:
    using RstDivide::RstDivide;
    std::unique_ptr<BlockBuffer> buffer_;
};

class RstDivideNBuffer : public RstDivide {
public:
    // -2 "RstDivideNBuffer::create()" also for n = 0.
    static RstDivideNBuffer* create(RstRead* source, uint32_t n);
    int read(unsigned char* line, RstDivideReader* branch) override;

private:
    RstDivideNBuffer(RstRead* source, uint32_t n) : RstDivide(source), capacity_(n) {}

    static constexpr size_t kMostSlots = 65536;
    uint32_t capacity_;
    std::list<std::unique_ptr<BlockBuffer>> buffers_;  // oldest first
    // By line number modulo the slot count, the buffer that last took a line of that slot.
    std::vector<BlockBuffer*> slots_;
    // How many of the lines read last followed each other, and the last one.
    size_t run_ = 0;
    uint32_t last_read_ = 0;
};

class RstDivideFullBuffer : public RstDivide {
public:
    static RstDivideFullBuffer* create(RstRead* source);
    void header(RstHeader& out) override { out = header_; }
    int read(unsigned char* line, RstDivideReader* branch) override;
    int skip(int count, RstDivideReader* branch) override;

private:
    explicit RstDivideFullBuffer(RstRead* source);
    // Reads one more source line into a new buffer; false at the end (the source is let go).
    bool append(const char* text);
    void let_go_when_complete();
    void let_go();

    std::vector<std::unique_ptr<BlockBuffer>> buffers_;
    bool source_active_ = true;
    bool raw_source_;
    RstHeader header_;
};

class RstDividePageBuffer : public RstDivide {
public:
    // -3 "RstDividePageBuffer::create()" for a coded source.
    static RstDividePageBuffer* create(RstRead* source);
    void header(RstHeader& out) override { out = header_; }
    // Reads the whole page; false (without a report) when a line comes out short.
    bool initiate() override;
    int read(unsigned char* line, RstDivideReader* branch) override;
    int skip(int count, RstDivideReader* branch) override;

private:
    explicit RstDividePageBuffer(RstRead* source);

    struct Entry {
        const unsigned char* data = nullptr;
        int length = 0;
    };
    RstHeader header_;
    std::unique_ptr<unsigned char[]> block_;
    std::unique_ptr<Entry[]> table_;
};
