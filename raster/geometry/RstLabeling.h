// Connected-component labelling of a bilevel image (8-connectivity): RstLabeling delivers a
// label image (one 32-bit label per pixel), RstLabelingRLE labelled run lists (encode type 16).
// Both read and label the whole source in initiate, publish the component count N and let the
// source go; components are numbered 1 … N in the raster order of their first pixel, 0 is the
// background. A line's provisional labels become final when the line is first delivered.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstHeader.h"
#include "RstRLELine.h"
#include "RstRead.h"

// The provisional labels and their equivalences. Every entry points at a label not above
// itself and each set's root is its smallest member, so roots come in the raster order of the
// components' first runs and renumbering them in index order numbers the components so.
class RstLabelTable {
public:
    // Back to the single entry 0; false after -1 with text.
    bool clear(const char* text);
    // Labels the runs of a line (sorted, at least one pixel apart) against the previous line's
    // runs and their labels: a run touching previous runs (overlap or corner) takes their
    // smallest root, and their sets are merged; any other run gets a new label. False after -1
    // with text when the table cannot grow.
    bool label_line(const RstRun* previous, const uint32_t* previous_labels, size_t previous_count, const RstRun* runs,
                    size_t count, uint32_t* labels, const char* text);
    // Replaces every entry by its component's final number and returns N.
    uint32_t renumber();
    // The final label of a provisional one; only after renumber.
    uint32_t final_label(uint32_t provisional) const { return table_[provisional]; }
    size_t size() const { return table_.size(); }

private:
    uint32_t root(uint32_t label);
    std::vector<uint32_t> table_;
};

// Reads the runs of one source line into runs: an 8-bit line's pixels equal to the foreground,
// or a one-bit run list's runs (runs that overlap or touch are joined). False after -3 with
// text for an 8-bit line of another length than expected, or a run list whose runs leave the
// line or come out of order; false without a report when the source has no line.
class RstLabelLineReader {
public:
    // -1 with text when the line buffer cannot be had.
    bool init(RstRead* source, const RstHeader& h, unsigned char foreground, const char* text);
    bool read(RstRead* source, std::vector<RstRun>& runs, const char* text);

private:
    std::unique_ptr<unsigned char[]> line_;
    int line_size_ = 0;
    int expected_ = 0;
    int32_t width_ = 0;
    bool bits8_ = false;
    unsigned char foreground_ = 0;
};

// Every line's labelled runs, in blocks that are filled in line order and never moved (a
// line's runs always lie in one block), with the equivalence table; both stages label into
// it and resolve lines from it.
class RstLabelStore {
public:
    using Entry = RstRLELineN<uint32_t>::Entry;

    // Reads and labels height lines of the source; false after reporting (-1 under text, or
    // under run_text when a run cannot be stored) or without a report when a one-bit source
    // ends early.
    bool label(RstRead* source, const RstHeader& h, unsigned char foreground, const char* text,
               const char* run_text);
    // Publishes N: the final numbers replace the provisional ones as lines are resolved.
    uint32_t renumber() { return table_.renumber(); }
    // Makes lines up to and including y final.
    void resolve_through(uint32_t y);
    const Entry* line(uint32_t y) const { return lines_[y].first; }
    size_t count(uint32_t y) const { return lines_[y].count; }

private:
    struct Line {
        Entry* first;
        uint32_t count;
    };
    // Room for runs more runs of the current line; false when a block cannot be had.
    bool room(size_t runs);

    std::vector<std::unique_ptr<Entry[]>> blocks_;
    size_t block_used_ = 0;
    size_t block_size_ = 0;
    std::vector<Line> lines_;
    uint32_t resolved_ = 0;
    RstLabelTable table_;
};

// The checks every labelling create makes: -2 with text for no source or !ok (a missing
// output), -3 for a source accepts refuses; a one-bit raw source comes back behind an
// RstEncodeRLE. None after a report.
RstRead* rst_labeling_source(RstRead* source, bool ok, bool (*accepts)(const RstHeader&), const char* text);

class RstLabeling : public RstProcess {
public:
    // One sample, fifth value 0, and 8-bit raw lines, or 1-bit raw lines or run lists.
    static bool accepts(const RstHeader& h);

    void header(RstHeader& out) override { out = header_; }
    // Labels the whole source; false after reporting (-1 when the labels cannot be stored or
    // a line of labels would not fit an int, -3 for a malformed source line), or without a
    // report when a one-bit source ends early.
    bool initiate() override;
    // The line's labels, 4 × width bytes, one label per pixel in native byte order.
    int read(unsigned char* line) override;
    // Passes up to count lines without resolving them; a later read resolves them.
    int skip(int count) override;
    void reset() override { current_ = 0; }
    int read_size() override { return int(uint64_t(width_) * 4); }

protected:
    // count: the caller's integer that receives N at the end of initiate (may be null). The
    // source must be 8-bit raw lines or one-bit run lists.
    RstLabeling(RstRead* source, unsigned char foreground, uint32_t* count);

    // The labels are kept as runs, not as a label image: a page of text holds a few percent
    // of its pixels' worth, and lines are drawn from them when read.
    uint32_t count_ = 0;
    RstLabelStore store_;
    bool release_source_ = true;
    unsigned char foreground_;
    uint32_t current_ = 0;
    RstHeader header_;
    uint32_t* count_out_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

class RstLabelingRLE : public RstProcess {
public:
    // 1 bit, 1 sample, fifth value 0, raw lines or run lists.
    static bool accepts(const RstHeader& h);
    // Raw lines are put through RstEncodeRLE first. None after -2 (no source) or -3 (not
    // accepted) "RstLabelingRLE::create()", or when the labelling failed.
    static RstLabelingRLE* create(RstRead* source, uint32_t* count);

    void header(RstHeader& out) override { out = header_; }
    bool initiate() override;
    // The line's labelled runs and the terminator; 12 × (runs + 1), or 0 after the last line.
    int read(unsigned char* line) override;
    int skip(int count) override;
    void reset() override { current_ = 0; }
    int read_size() override { return int(uint64_t(width_) * 12 + 12); }

    uint32_t label_count() const { return count_; }

private:
    RstLabelingRLE(RstRead* source, uint32_t* count);

    uint32_t current_ = 0;
    RstHeader header_;
    uint32_t count_ = 0;
    uint32_t* count_out_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    RstLabelStore store_;
};
