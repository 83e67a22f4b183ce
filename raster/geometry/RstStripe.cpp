// The three stripe cuts over one divider of the source.
#include "RstStripe.h"

#include "RstClip.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstDivide.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr char kCreate[] = "RstStripe::create()";
constexpr uint32_t kSequentialLines = 8;

// Releases every stripe made so far unless the cut finished.
class StripeList {
public:
    explicit StripeList(std::vector<RstRead*>& out) : out_(out) {}
    ~StripeList() {
        if (done_) return;
        for (RstRead* stripe : out_) stripe->release();
        out_.clear();
    }
    void done() { done_ = true; }

private:
    std::vector<RstRead*>& out_;
    bool done_ = false;
};

std::vector<RstRead*>& cut(std::vector<RstRead*>& out, RstRead* source, const std::vector<uint32_t>& heights,
                           const std::vector<uint32_t>& starts, int policy, uint32_t lines) {
    RstRoot* made = RstDivide::create(source, policy, lines);
    if (!made) return out;
    RstDivide* divider = dynamic_cast<RstDivide*>(made);
    if (!divider) {
        // A policy outside the dividers' hands the source back; stripes need branches.
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return out;
    }
    StripeList list(out);
    try {
        for (size_t i = 0; i < heights.size(); ++i) {
            RstRead* branch = divider->new_reader();
            if (!branch) break;
            RstRead* stripe = RstClipHeight::create(branch, starts[i], heights[i]);
            if (!stripe) {
                branch->release();
                break;
            }
            out.push_back(stripe);
        }
    } catch (...) {
        divider->release();
        throw;
    }
    divider->release();  // the stripes keep it
    if (out.size() == heights.size()) list.done();
    return out;
}

}  // namespace

std::vector<RstRead*>& RstStripe::create(std::vector<RstRead*>& out, RstRead* source,
                                         const std::vector<uint32_t>& heights, int policy, uint32_t lines) {
    RstCreateGuard guard(source);
    if (!source || heights.empty()) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return out;
    }
    std::vector<uint32_t> starts(heights.size());
    for (size_t i = 1; i < heights.size(); ++i) starts[i] = starts[i - 1] + heights[i - 1];
    cut(out, source, heights, starts, policy, lines);
    if (!out.empty()) guard.disarm();
    return out;
}

std::vector<RstRead*>& RstStripe::create(std::vector<RstRead*>& out, RstRead* source,
                                         const std::vector<uint32_t>& heights, const std::vector<uint32_t>& starts,
                                         int policy, uint32_t lines) {
    RstCreateGuard guard(source);
    if (!source || heights.empty() || heights.size() != starts.size()) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return out;
    }
    cut(out, source, heights, starts, policy, lines);
    if (!out.empty()) guard.disarm();
    return out;
}

std::vector<RstRead*>& RstStripe::create(std::vector<RstRead*>& out, RstRead* source, uint32_t stripe,
                                         uint32_t overlap, int policy, uint32_t lines) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return out;
    }
    // A stripe of 0 asks for no stripes at all, whatever the overlap: the source is the one.
    if (stripe != 0 && overlap >= stripe) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return out;
    }
    const uint32_t height = RstHeader(source).height;
    if (stripe == 0 || height < stripe) {
        out.push_back(source);
        guard.disarm();
        return out;
    }
    const uint32_t step = stripe - overlap;
    uint32_t count = height / step;
    if (overlap < height % step) ++count;
    std::vector<uint32_t> heights(count, stripe);
    std::vector<uint32_t> starts(count);
    for (uint32_t i = 0; i < count; ++i) starts[i] = i * step;
    cut(out, source, heights, starts, policy, overlap == 0 ? kSequentialLines : lines);
    if (!out.empty()) guard.disarm();
    return out;
}
