// A divider's branches, taken together.
#include "RstDivideBranches.h"

#include "RstDivide.h"

std::vector<RstRead*> rst_divide_branches(RstRead* source, int policy, uint32_t lines, size_t count) {
    RstDivide* d = source ? dynamic_cast<RstDivide*>(RstDivide::create(source, policy, lines)) : nullptr;
    if (!d) return {};
    std::vector<RstRead*> out;
    for (size_t i = 0; i < count; ++i) {
        RstRead* b = d->new_reader();
        if (!b) break;
        out.push_back(b);
    }
    d->release();
    if (out.size() != count) {
        for (RstRead* b : out) b->release();
        return {};
    }
    return out;
}
