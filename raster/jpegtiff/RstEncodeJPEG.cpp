// The in-memory JPEG encoder stage.
#include "RstEncodeJPEG.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstPushWriteJPEG.h"
#include "RstStatus.h"

RstEncodeJPEG::RstEncodeJPEG(RstRead* source, const RstEncodeJPEGOption& option)
    : RstEncodeByPushWriter(source), option_(option) {}

RstEncodeJPEG* RstEncodeJPEG::create(RstRead* source, const RstEncodeJPEGOption* option) {
    static const char kText[] = "RstEncodeJPEG::create()";
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    RstCreateGuard guard(source);
    const RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW || h.bits_per_sample != 8 ||
        (h.samples_per_pixel != 1 && h.samples_per_pixel != 3) || h.component_kind != 0 || h.colormap) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const RstEncodeJPEGOption defaults(75, RstJPEGTypes::kSampling422);
    const RstEncodeJPEGOption& o = option ? *option : defaults;
    if (o.quality > 100) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstEncodeJPEG(source, o), guard);
}

void RstEncodeJPEG::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_JPEG;
}

RstPushWrite* RstEncodeJPEG::make_push_writer() {
    RstWriteJPEGOption option(option_);
    option.write_marker = 0;
    const RstHeader h(first_input());
    const int before = memory().tell();
    RstPushWrite* writer = RstPushWriteJPEG::create(&memory(), h, &option, 0);
    header_bytes_ = memory().tell() - before;
    return writer;
}

int RstEncodeJPEG::block_size() {
    const RstHeader h(first_input());
    return std::max(header_bytes_, 16 * h.line_size());
}
