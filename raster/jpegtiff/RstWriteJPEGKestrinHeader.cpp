// The JPEG writer header: parameter block and base tables.
#include "RstWriteJPEGKestrinHeader.h"

#include <cstring>
#include <new>

#include "JpegCodecGuard.h"
#include "RstContext.h"
#include "RstJPEGOption.h"
#include "RstStatus.h"
#include "jpeg_codec.h"

void jpeg_sampling_ratios(int32_t sampling, uint8_t r[6]) {
    static const struct {
        int32_t word;
        uint8_t ratios[6];
    } kWords[] = {{RstJPEGTypes::kSampling444, {1, 1, 1, 1, 1, 1}},
                  {RstJPEGTypes::kSampling422, {1, 2, 2, 1, 1, 1}},
                  {RstJPEGTypes::kSampling420, {1, 2, 2, 1, 2, 2}},
                  {RstJPEGTypes::kSampling411, {1, 4, 4, 1, 1, 1}}};
    std::memset(r, 0, 6);
    for (const auto& w : kWords)
        if (w.word == sampling) std::memcpy(r, w.ratios, 6);
}

void jpeg_apply_base_tables(const JpegBaseTables& t) {
    if (!t.custom) {
        JpegCodec_ReloadDefaultTables();
        return;
    }
    JpegCodec_LoadDefaultTables(t.has_luminance ? t.luminance : nullptr, t.has_chrominance ? t.chrominance : nullptr);
}

RstWriteJPEGKestrinHeader::RstWriteJPEGKestrinHeader(const RstHeader& header, const RstWriteJPEGOption& option)
    : RstHeader(header) {
    try {
        kestrin_ = RstCountedPtr<RstHeaderKestrin>(new RstHeaderKestrin(header));
    } catch (const std::bad_alloc&) {
    }
    init(option);
}

void RstWriteJPEGKestrinHeader::init(const RstWriteJPEGOption& option) {
    static const char kText[] = "RstWriteJPEGKestrinHeader::init()";
    if (!kestrin_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return;
    }
    data_.reset(new (std::nothrow) JpegEncodeParams{});
    if (!data_) {
        rst_report(RST_ERROR_MEMORY, kText);
        return;
    }
    data_->params = kestrin_->params();
    data_->x_density = option.x_resolution;
    data_->y_density = option.y_resolution;
    data_->quality = -option.quality;
    jpeg_sampling_ratios(option.sampling, data_->sampling);

    const RstJPEGTableSet* set = option.tables.get();
    if (set && !set->quantization_tables.empty()) {
        tables_.custom = true;
        const auto& q = set->quantization_tables;
        if (q[0] && q[0]->data()) {
            tables_.has_luminance = true;
            std::memcpy(tables_.luminance, q[0]->data(), sizeof(tables_.luminance));
        }
        if (q.size() >= 2 && q[1] && q[1]->data()) {
            tables_.has_chrominance = true;
            std::memcpy(tables_.chrominance, q[1]->data(), sizeof(tables_.chrominance));
        }
    }
    RstLock lock(JpegCodecGuard::instance().mutex());
    jpeg_apply_base_tables(tables_);
}
