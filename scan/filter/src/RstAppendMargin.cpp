// The margin makers.
#include "RstAppendMargin.h"

#include <new>
#include <vector>

#include "RstAlignX.h"
#include "RstAlignY.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstGenerateConstantColorRaster.h"
#include "RstHeader.h"
#include "RstOwnerPtr.h"
#include "RstStatus.h"

namespace {

bool margin_layout(const RstHeader& h) {
    if (h.encode_type == RST_ENCODE_RUN_LIST) return h.bits_per_sample == 1 && h.samples_per_pixel == 1;
    if (h.encode_type != RST_ENCODE_RAW) return false;
    if (h.bits_per_sample == 1) return h.samples_per_pixel == 1;
    return h.bits_per_sample == 8 && (h.samples_per_pixel == 1 || h.samples_per_pixel == 3 || h.samples_per_pixel == 4);
}

// Before and after: the counts; across: whether they are columns (else lines).
template <class Join>
RstRead* append(RstRead* source, uint32_t before, uint32_t after, const unsigned char* fill, bool across,
                const char* text, Join join) {
    if (!fill) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    if (before == 0 && after == 0) return source;
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    const RstHeader h(source);
    if (!margin_layout(h)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    auto margin = [&](uint32_t count) {
        RstHeader m(h);
        (across ? m.width : m.height) = count;
        return RstOwnerPtr<RstRead>(RstGenerateConstantColorRaster(m, fill));
    };
    RstOwnerPtr<RstRead> top, bottom;
    if (before && !(top = margin(before))) return nullptr;
    if (after && !(bottom = margin(after))) return nullptr;
    std::vector<RstRead*> list;
    try {
        list.reserve(before && after ? 3 : 2);
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, text);
        return nullptr;
    }
    if (top) list.push_back(top.get());
    list.push_back(source);
    if (bottom) list.push_back(bottom.get());
    RstRead* joined = join(&list);
    if (!joined) return nullptr;
    top.transfer();
    bottom.transfer();
    return rst_create_end(joined, guard);
}

}  // namespace

RstRead* RstAppendMarginHeight::create(RstRead* source, uint32_t top, uint32_t bottom, const unsigned char* fill) {
    return append(source, top, bottom, fill, false, "RstAppendMarginHeight::create()",
                  [](std::vector<RstRead*>* list) { return RstAlignY::create(list); });
}

RstRead* RstAppendMarginWidth::create(RstRead* source, uint32_t left, uint32_t right, const unsigned char* fill) {
    return append(source, left, right, fill, true, "RstAppendMarginWidth::create()",
                  [](std::vector<RstRead*>* list) { return RstAlignX::create(list); });
}
