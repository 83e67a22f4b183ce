// The CCITT encoder stages: creation, and the reads that drive the line encoders.
#include "RstEncodeCCITT.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstEncodeRLE.h"
#include "RstHeader.h"
#include "RstStatus.h"

template <class Line, class Option>
void RstEncodeCCITTStage<Line, Option>::header(RstHeader& out) {
    source_header(out);
    out.encode_type = encode_;
    out.component_kind = RST_COMPONENT_UINT;
}

template <class Line, class Option>
int RstEncodeCCITTStage<Line, Option>::read(unsigned char* buffer) {
    // Lines whose bits all stayed pending give no bytes; code on until some are complete.
    while (!Line::done()) {
        int n = Line::encode_line(buffer);
        if (n > 0 || encode_ == RST_ENCODE_MR) return n;
    }
    return 0;
}

template <class Line, class Option>
int RstEncodeCCITTStage<Line, Option>::skip(int count) {
    if (count <= 0) return 0;
    int m = source_skip(count);
    if (m > 0) Line::skip_lines(static_cast<uint32_t>(m));
    return m;
}

template <class Line, class Option>
void RstEncodeCCITTStage<Line, Option>::reset() {
    source_reset();
    Line::restart();
}

template <class Line, class Option>
int RstEncodeCCITTStage<Line, Option>::read_runs() {
    RstRead* src = source();
    return src ? src->read(Line::run_buffer()) : 0;
}

template <class Line, class Option>
RstRead* RstEncodeCCITTStage<Line, Option>::prepare_source(RstRead* source, const char* text) {
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, text);
        return nullptr;
    }
    RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.color_type != RstColorType::gray_reverse() ||
        (h.encode_type != RST_ENCODE_RAW && h.encode_type != RST_ENCODE_RUN_LIST)) {
        rst_report(RST_ERROR_UNSUITABLE, text);
        return nullptr;
    }
    if (h.encode_type == RST_ENCODE_RAW) return RstEncodeRLE::create(source);
    return source;
}

namespace {
template <class Stage, class Option>
Stage* create_stage(RstRead* source, const Option& option, int encode, const char* text) {
    RstCreateGuard outer(source);
    RstRead* runs = Stage::prepare_source(source, text);
    if (!runs) return nullptr;
    RstCreateGuard guard(runs);
    RstHeader h(runs);
    Stage* stage = new (std::nothrow) Stage(runs, h.width, h.height, option, encode);
    Stage* made = rst_create_end(stage, guard);
    if (made) outer.disarm();
    return made;
}
}  // namespace

RstEncodeMH* RstEncodeMH::create(RstRead* source, const RstMHOption* option) {
    RstMHOption o(true, false, true, false, false);
    if (option) o = *option;
    return create_stage<RstEncodeMH>(source, o, RST_ENCODE_MH, "RstEncodeMH::create()");
}

RstEncodeMR* RstEncodeMR::create(RstRead* source, const RstMROption* option) {
    RstMROption o(true, false, false, false, 4);
    if (option) o = *option;
    o.eol = true;
    return create_stage<RstEncodeMR>(source, o, RST_ENCODE_MR, "RstEncodeMR::create()");
}

RstEncodeMMR* RstEncodeMMR::create(RstRead* source, const RstMMROption* option) {
    RstMMROption o(true, false, false);
    if (option) o = *option;
    return create_stage<RstEncodeMMR>(source, o, RST_ENCODE_MMR, "RstEncodeMMR::create()");
}

template class RstEncodeCCITTStage<RstEncodeMHLine, RstMHOption>;
template class RstEncodeCCITTStage<RstEncodeMRLine, RstMROption>;
template class RstEncodeCCITTStage<RstEncodeMMRLine, RstMMROption>;
