// RstReadKestrin: the upstream record over the source stage and the line loop over the codec.
#include "RstReadKestrin.h"

#include <cstring>
#include <new>

#include "RstColorType.h"
#include "RstContext.h"
#include "RstHeaderKestrin.h"
#include "RstStatus.h"
#include "RstWriteKestrinHeader.h"

RstReadKestrin::RstReadKestrin(RstRead* source)
    : RstProcess(source), upstream_{{1, upstream_header, upstream_read, upstream_release}, this} {}

RstReadKestrin::~RstReadKestrin() { release_codec(); }

CodecStream* RstReadKestrin::upstream() { return &upstream_.base; }

void RstReadKestrin::set_codec(CodecStream* codec) {
    release_codec();
    codec_ = codec;
    header_taken_ = false;
}

void RstReadKestrin::release_codec() {
    if (codec_) codec_->close(codec_);
    codec_ = nullptr;
}

int RstReadKestrin::upstream_header(CodecStream* self, void* description) {
    auto* record = static_cast<KestrinParams*>(description);
    RstReadKestrin* r = reinterpret_cast<Upstream*>(self)->reader;
    const RstHeader h(r->first_input());
    if (!r->planar_table_) r->planar_table_.reset(new (std::nothrow) unsigned char[3 * 256]());
    *record = kestrin_params_of(h, r->planar_table_.get());
    return 1;
}

int RstReadKestrin::upstream_read(CodecStream* self, unsigned char* line) {
    RstReadKestrin* r = reinterpret_cast<Upstream*>(self)->reader;
    return r->first_input()->read(line) > 0 ? 1 : 0;
}

int RstReadKestrin::upstream_release(CodecStream* self) {
    RstReadKestrin* r = reinterpret_cast<Upstream*>(self)->reader;
    r->header_taken_ = false;
    r->lines_read_ = 0;
    return 1;
}

bool RstReadKestrin::take_header() {
    if (header_taken_) return true;
    KestrinParams record{};
    const int status = codec_ ? codec_->describe(codec_, &record) : RST_ERROR_ARGUMENT;
    if (status <= 0) {
        rst_report(status, "RstReadKestrin::header()");
        return false;
    }
    header_ = RstHeaderKestrin(record);
    header_taken_ = true;
    return true;
}

void RstReadKestrin::header(RstHeader& out) {
    if (!take_header()) {
        out = RstHeader();
        return;
    }
    out = header_;
}

int RstReadKestrin::read_size() {
    if (!take_header()) return 0;
    return header_.line_size();
}

int RstReadKestrin::read(unsigned char* line) {
    if (!take_header()) return 0;
    if (lines_read_ >= header_.height) return 0;
    const int status = codec_->row(codec_, line);
    if (status != 1) {
        rst_report(status, "RstReadKestrin::read()");
        return 0;
    }
    ++lines_read_;
    return header_.line_size();
}

void RstReadKestrin::reset() { rst_report(RST_ERROR_NOT_POSSIBLE, "RstReadKestrin::reset()"); }
