// The JPEG option family's constructors and copies.
#include "RstJPEGOption.h"

#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstJPEGOption::RstJPEGOption(const RstJPEGTableSet* set, const RstColorType* type, int32_t rows)
    : color_type(type), restart_rows(rows) {
    if (!set) return;
    tables = RstCountedPtr<RstJPEGTableSet>(new RstJPEGTableSet(*set));
}

int RstJPEGOption::encode_type() const { return RST_ENCODE_JPEG; }

RstCodingOption* RstJPEGOption::clone() const {
    auto* copy = new (std::nothrow) RstJPEGOption(*this);
    if (!copy) rst_report(RST_ERROR_MEMORY, "RstJPEGOption::clone()");
    return copy;
}

RstCodingOption* RstEncodeJPEGOption::clone() const {
    // Slicing is the point: a writer's resolution, marker flag and target stay with the writer.
    auto* copy = new (std::nothrow) RstEncodeJPEGOption(quality, sampling);
    if (!copy) {
        rst_report(RST_ERROR_MEMORY, "RstEncodeJPEGOption::clone()");
        return nullptr;
    }
    copy->assign(*this);
    copy->smoothing = smoothing;
    return copy;
}

void RstEncodeJPEGOption::assign(const RstJPEGOption& other) {
    tables = other.tables;
    color_type = other.color_type;
    restart_rows = other.restart_rows;
}

RstWriteJPEGOption::RstWriteJPEGOption(int32_t x, int32_t y, int32_t q, int32_t s)
    : RstEncodeJPEGOption(q, s), x_resolution(x), y_resolution(y), target_color_type(RstColorType::none()) {}

RstWriteJPEGOption::RstWriteJPEGOption(const RstEncodeJPEGOption& other)
    : RstWriteJPEGOption(200, 200, 75, kSampling422) {
    assign(other);
    quality = other.quality;
    sampling = other.sampling;
    smoothing = other.smoothing;
}
