// RstWriteBMP, RstWriteDIB and RstWriteDIBRaw: the checks and the chain in front of the raw
// row writer.
#include "RstWriteBMP.h"

#include <new>

#include "OutputStorage.h"
#include "RstColorType.h"
#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstReadCode.h"
#include "RstReverseChannel.h"
#include "RstStatus.h"
#include "RstWriteRaw.h"

RstWrite* RstWriteBMP::create(RstRead* source, OutputStorage* storage, uint32_t x_resolution, uint32_t y_resolution,
                              bool run_length) {
    static const char kText[] = "RstWriteBMP::create()";
    if (!source || !storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstHeader h(source);
    h.encode_type = run_length ? RST_ENCODE_BMP_RLE : RST_ENCODE_RAW;
    RstCountedPtr<RstWriteDIBHeader> header;
    try {
        header = RstCountedPtr<RstWriteDIBHeader>(new RstWriteBMPHeader(h, x_resolution, y_resolution));
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return nullptr;
    }
    if (header->status != 1) {
        rst_report(header->status, kText);
        if (header->status <= 0) return nullptr;
    }
    return RstWriteDIB::create(source, storage, header);
}

RstWrite* RstWriteDIB::create(RstRead* source, OutputStorage* storage, const RstCountedPtr<RstWriteDIBHeader>& header) {
    static const char kText[] = "RstWriteDIB::create()";
    RstCreateGuard guard(source);
    if (!source || !storage || storage->is_closed() || !header) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    const RstColorType* t = h.color_type;
    const bool type_ok = t && (t->is_gray() || t->is_gray_reverse() || t->is_rgb());
    const int bits = h.bits_per_sample, spp = h.samples_per_pixel;
    const bool layout_ok = (spp == 1 && (bits == 1 || bits == 4 || bits == 8)) || (spp == 3 && bits == 8);
    if (!type_ok || !layout_ok) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    switch (header->compression) {
    case RstBMPHeader::kCompressionNone:
        break;
    case RstBMPHeader::kCompressionRle8:
        rst_report(RST_ERROR_COMBINATION, "RstWriteBMP::create() - BI_RLE8 writing is not supported.");
        return nullptr;
    case RstBMPHeader::kCompressionRle4:
        rst_report(RST_ERROR_COMBINATION, "RstWriteDIB::create() - BI_RLE4 writing is not supported.");
        return nullptr;
    default:
        rst_report(RST_ERROR_ARGUMENT, "RstWriteBMP::create() - invalid compression");
        return nullptr;
    }
    RstRead* rows = source;
    if (bits == 8 && spp == 3) rows = RstReverseChannel::create(source, nullptr);
    if (!rows) return nullptr;
    RstWrite* writer = RstWriteDIBRaw::create(rows, storage, header);
    if (writer) guard.disarm();
    return writer;
}

RstWrite* RstWriteDIBRaw::create(RstRead* source, OutputStorage* storage, const RstCountedPtr<RstWriteDIBHeader>& header) {
    static const char kText[] = "RstWriteDIBRaw::create()";
    RstCreateGuard guard(source);
    if (dynamic_cast<RstReadCode*>(source)) {
        rst_report(RST_ERROR_NOT_POSSIBLE, kText);
        return nullptr;
    }
    const auto dpi = [](int32_t ppm) { return static_cast<int64_t>(static_cast<double>(ppm) * 0.0254 + 0.5); };
    if (!source || !storage || storage->is_closed() || !header || dpi(header->x_pixels_per_metre) == 0 ||
        dpi(header->y_pixels_per_metre) == 0) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    if (header->write(storage) == 0) {
        rst_report(RST_ERROR_IO, "RstWriteDIBRaw::create() - can't write header.");
        return nullptr;
    }
    RstWrite* writer = RstWriteRaw::create(source, storage, header->row_bytes(), true, false);
    if (writer) guard.disarm();
    return writer;
}
