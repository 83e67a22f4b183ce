// RstAverageFilterForNimbra: the local mean the text detection compares every pixel with: the
// rounded mean of the pixels of a large square window that lie inside the page, so that the
// mean near an edge is the page's own, not a fill's. Column sums move down a line and a
// running sum moves along it, so the cost per pixel does not grow with the window.
#pragma once

#include <cstdint>
#include <vector>

#include "RstKernel.h"
#include "RstRead.h"

class RstAverageFilterForNimbra final : public RstProcess {
public:
    // source: 8-bit one-sample raw lines without colour map (-3); -2 without source or for a
    // window with a zero side or its origin outside; both "RstAverageFilterForNimbra::create()".
    // A 1 × 1 window gives the source itself. Only the window's size counts: it is centred.
    static RstRead* create(RstRead* source, const RstFilterWindow& window);

    void header(RstHeader& out) override { source_header(out); }
    // -1 "RstAverageFilterN::initiate()" without the column sums and rows.
    bool initiate() override;
    int read(unsigned char* line) override;
    // Reads the lines, since the running sums need every one (-1 "RstAverageFilterN::skip()"
    // without a scratch line).
    int skip(int count) override;
    void reset() override;
    int read_size() override { return int(width_); }

private:
    RstAverageFilterForNimbra(RstRead* source, const RstFilterWindow& window);
    // Brings source row `row` into its slot and its pixels into the column sums.
    bool take_row(uint32_t row);
    void drop_row(uint32_t row);

    uint32_t width_, height_;
    // The window reaches `before` rows (columns) above (left of) the pixel and `after` below
    // (right of) it: an odd side 2n + 1 reaches n either way, an even side 2n reaches n before
    // and n − 1 after, so rows y − m … y + m − 1 and columns x − n … x + n − 1. Rows and columns
    // outside the page are not counted.
    uint32_t rows_before_, rows_after_, columns_before_, columns_after_;
    uint32_t slots_;
    uint32_t delivered_ = 0;
    uint32_t rows_in_ = 0;     // source rows taken so far
    uint32_t sums_first_ = 0;  // the column sums hold rows sums_first_ … rows_in_ − 1
    std::vector<uint32_t> sums_;
    std::vector<unsigned char> rows_;  // the window's rows, row r in slot r mod slots
    std::vector<unsigned char> scratch_;
};
