// Label removal and extraction by a renumber table: entry L is label L's new number, 0 when
// the label goes. RstModifyLabelRLE applies a table to labelled run lists (RstRemoveLabelRLE
// builds it from label rectangles, RstExtractLabelRLE from a list of labels to keep);
// RstRemoveLabel is the base of the label-image stages that decide for themselves which
// labels go, with the table builders they share. Renumbering numbers the survivors 1 … k in
// their old order and compacts the vector the table was built from the same way.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "RstHeader.h"
#include "RstLabelRect.h"
#include "RstRead.h"

class RstModifyLabelRLE : public RstProcess {
public:
    // 32 bits, one sample, fifth value 0, labelled run lists, colour type none.
    static bool accepts(const RstHeader& h);

    void header(RstHeader& out) override { source_header(out); }
    // Builds the table; false after -1 "RstModifyLabelRLE::initiate()" or a builder's failure.
    bool initiate() override;
    // The source line with the table applied: 12 × (runs kept + 1), 0 when the source has no
    // line. A label above n fails with -3 "RstModifyLabelRLE::read()".
    int read(unsigned char* line) override;
    int skip(int count) override { return count <= 0 ? 0 : source_skip(count); }
    void reset() override { source_reset(); }
    int read_size() override { return line_size_; }

protected:
    RstModifyLabelRLE(RstRead* source, uint32_t n, bool renumber) : RstProcess(source), n_(n), renumber_(renumber) {}
    virtual bool make_table_keep() = 0;
    virtual bool make_table_renumber() = 0;

    int line_size_ = 0;
    std::vector<uint32_t> table_;  // n + 1 entries
    uint32_t n_;
    bool renumber_;
    std::unique_ptr<unsigned char[]> line_;
};

class RstRemoveLabelRLE final : public RstModifyLabelRLE {
public:
    // records: from the labelling that gave labels (n = its size - 1); a record whose pixels is
    // 0 removes its label. Renumbering compacts the caller's records. -2 for no stage or records
    // or fewer than 2 records, -3 for a stage not accepted, "RstRemoveLabelRLE::create()".
    static RstRemoveLabelRLE* create(RstRead* labels, std::vector<RstLabelRect>* records, bool renumber);

private:
    RstRemoveLabelRLE(RstRead* labels, std::vector<RstLabelRect>* records, bool renumber)
        : RstModifyLabelRLE(labels, uint32_t(records->size() - 1), renumber), records_(records) {}
    bool make_table_keep() override;
    bool make_table_renumber() override;

    std::vector<RstLabelRect>* records_;
};

class RstExtractLabelRLE final : public RstModifyLabelRLE {
public:
    // keep: the labels to keep (copied), n: the stage's largest label. Renumbering gives the
    // i-th listed label the number i + 1 (a label listed twice its last place). -2 for no stage
    // or list, an empty list, n = 0 or a listed label above n; -3 for a stage not accepted;
    // "RstExtractLabelRLE::create()".
    static RstExtractLabelRLE* create(RstRead* labels, const std::vector<uint32_t>* keep, uint32_t n, bool renumber);

private:
    RstExtractLabelRLE(RstRead* labels, std::vector<uint32_t> keep, uint32_t n, bool renumber)
        : RstModifyLabelRLE(labels, n, renumber), keep_(std::move(keep)) {}
    bool make_table_keep() override;
    bool make_table_renumber() override;

    std::vector<uint32_t> keep_;
};

class RstRemoveLabel : public RstProcess {
public:
    // A label image: 32 bits, one sample, fifth value 0, raw lines, colour type none.
    static bool accepts(const RstHeader& h);

    void header(RstHeader& out) override { out = header_; }
    // Copies the source's header and sizes; allocates the table of the asked length (false
    // after -1 "RstRemoveLabel::initiate()"). Derived stages run it before their own work.
    bool initiate() override;
    int read_size() override { return int(line_size_); }

protected:
    RstRemoveLabel(RstRead* source, size_t table_length, bool renumber)
        : RstProcess(source), table_length_(table_length), renumber_(renumber) {}

    // Entry i = i for a surviving element (count not 0, record pixels not 0), else 0. The
    // vector's index is the old label; it must not be longer than the table. None on failure.
    const uint32_t* make_table_keep(const std::vector<uint32_t>& counts);
    const uint32_t* make_table_keep(const std::vector<std::unique_ptr<RstLabelRect>>& records);
    // Survivors numbered 1 … k in order, their elements moved to index k and the vector cut to
    // k + 1 (dropped records freed); none after -1 "RstRemoveLabel::make_table_renumber()".
    const uint32_t* make_table_renumber(std::vector<uint32_t>& counts);
    const uint32_t* make_table_renumber(std::vector<std::unique_ptr<RstLabelRect>>& records);

    uint32_t width_ = 0;
    uint32_t line_size_ = 0;
    std::vector<uint32_t> table_;
    RstHeader header_;
    size_t table_length_;
    bool renumber_;
    uint32_t height_ = 0;
};
