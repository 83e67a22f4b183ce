// Vertical stacking.
#include "RstAlignY.h"

#include <new>

#include "RstColormap.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

bool same_layout(const RstHeader& a, const RstHeader& b) {
    if (a.width != b.width || a.bits_per_sample != b.bits_per_sample || a.samples_per_pixel != b.samples_per_pixel ||
        a.color_type != b.color_type || a.component_kind != b.component_kind || a.encode_type != b.encode_type)
        return false;
    return !a.colormap || (b.colormap && *a.colormap == *b.colormap);
}

}  // namespace

RstRead* RstAlignY::create(std::vector<RstRead*>* sources) {
    static const char kText[] = "RstAlignY::create()";
    if (!sources || sources->empty()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (sources->size() == 1) return sources->front();
    RstCreateGuard guard(*sources);
    for (RstRead* s : *sources)
        if (!s) {
            rst_report(RST_ERROR_ARGUMENT, kText);
            return nullptr;
        }
    const RstHeader first(sources->front());
    if (first.component_kind != RST_COMPONENT_UINT ||
        (first.encode_type != RST_ENCODE_RAW && first.encode_type != RST_ENCODE_RUN_LIST)) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    for (size_t i = 1; i < sources->size(); ++i)
        if (!same_layout(first, RstHeader((*sources)[i]))) {
            rst_report(RST_ERROR_UNSUITABLE, kText);
            return nullptr;
        }
    return rst_create_end(new (std::nothrow) RstAlignY(*sources), guard);
}

RstAlignY::RstAlignY(const std::vector<RstRead*>& sources) : RstCompose(sources) {
    uint64_t total = 0;
    for (RstRead* s : sources) total += RstHeader(s).height;
    // Heights past 32 bits cannot be described; the stack then says the most it can.
    total_height_ = total > UINT32_MAX ? UINT32_MAX : uint32_t(total);
    line_size_ = sources.front()->read_size();
}

void RstAlignY::header(RstHeader& out) {
    input(0)->header(out);
    out.height = total_height_;
}

int RstAlignY::read(unsigned char* line) {
    const size_t n = inputs().size();
    if (current_ >= n) return 0;
    const int got = input(current_)->read(line);
    if (got != 0) return got;
    if (++current_ >= n) return 0;
    return input(current_)->read(line);
}

int RstAlignY::skip(int count) {
    const size_t n = inputs().size();
    int total = 0;
    while (count > total && current_ < n) {
        const int got = input(current_)->skip(count - total);
        if (got > 0) total += got;
        if (total >= count) break;
        ++current_;
    }
    return total;
}

void RstAlignY::reset() {
    for (size_t i = 0; i < inputs().size(); ++i) input(i)->reset();
    current_ = 0;
}
