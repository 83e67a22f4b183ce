// RstNestedProcess: section bookkeeping of the raw and coded kinds.
#include "RstNestedProcess.h"

#include <algorithm>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

bool RstNestedProcess::start_section(int) { return false; }

void RstNestedProcess::detach(RstRoot* other) {
    if (outputs().size() == 2 && other == outputs()[0]) outputs()[1]->release();
    RstProcess::detach(other);
}

RstNestedProcessRaw::RstNestedProcessRaw(RstRead* source, int lines) : RstNestedProcess(source) {
    RstHeader h(source);
    section_size_ = std::min(static_cast<uint32_t>(lines), h.height);
    lines_left_ = h.height;
}

RstNestedProcessRaw* RstNestedProcessRaw::create(RstRead* source, int lines) {
    RstCreateGuard guard(source);
    if (!source || lines <= 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstNestedProcessRaw::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstNestedProcessRaw(source, lines), guard);
}

void RstNestedProcessRaw::header(RstHeader& out) {
    source_header(out);
    out.height = section_size_;
}

bool RstNestedProcessRaw::start_section(int lines) {
    if (lines_left_ == 0 || lines <= 0) return false;
    section_size_ = section_left_ = std::min(static_cast<uint32_t>(lines), lines_left_);
    return true;
}

int RstNestedProcessRaw::read(unsigned char* buffer) {
    if (section_left_ == 0) return 0;
    --section_left_;
    --lines_left_;
    return first_input()->read(buffer);
}

int RstNestedProcessRaw::skip(int count) {
    if (count <= 0) return 0;
    int n = static_cast<int>(std::min(static_cast<uint32_t>(count), section_left_));
    // Counted by what the source really skipped, so the sections stay in step with it.
    int skipped = n > 0 ? source_skip(n) : 0;
    section_left_ -= static_cast<uint32_t>(skipped);
    lines_left_ -= static_cast<uint32_t>(skipped);
    return skipped;
}

void RstNestedProcessRaw::reset() {
    lines_left_ += section_size_ - section_left_;
    section_left_ = section_size_;
    source_reset();
}

RstNestedProcessCode::RstNestedProcessCode(RstRead* source, int bytes)
    : RstNestedProcess(source), section_size_(bytes), section_left_(bytes), code_(source) {}

RstNestedProcessCode* RstNestedProcessCode::create(RstRead* source, int bytes) {
    RstCreateGuard guard(source);
    if (!source || bytes < 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstNestedProcessCode::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstNestedProcessCode(source, bytes), guard);
}

bool RstNestedProcessCode::start_section(int bytes) {
    if (bytes < 0) return false;
    section_size_ = section_left_ = bytes;
    return true;
}

int RstNestedProcessCode::read(unsigned char* buffer) {
    int n = code_.read(buffer, std::min(section_left_, read_size()));
    section_left_ -= n;
    return n;
}

void RstNestedProcessCode::reset() {
    section_left_ = section_size_;
    source_reset();
}
