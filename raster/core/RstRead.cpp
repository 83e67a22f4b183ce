// RstRead: default skip and read size; the forwarding operations of processes and decorators.
#include "RstRead.h"

#include <new>

#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

int RstRead::skip(int count) {
    if (count <= 0) return 0;
    if (!skip_buffer_) {
        int size = read_size();
        skip_buffer_.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
        if (!skip_buffer_) {
            rst_report(RST_ERROR_MEMORY, "RstRead::skip()");
            return 0;
        }
    }
    int skipped = 0;
    while (skipped < count && read(skip_buffer_.get()) != 0) ++skipped;
    return skipped;
}

int RstRead::read_size() {
    RstHeader h(this);
    if (h.encode_type != RST_ENCODE_RAW) return 1024;
    return h.line_size();
}

RstRead* RstProcess::source() const {
    return inputs().empty() ? nullptr : static_cast<RstRead*>(inputs().front());
}

void RstProcess::source_header(RstHeader& out) { first_input()->header(out); }
int RstProcess::source_skip(int count) { return first_input()->skip(count); }
void RstProcess::source_reset() { first_input()->reset(); }

RstCompose::RstCompose(const std::vector<RstRead*>& sources) {
    for (RstRead* source : sources) link_source(source);
}

void RstReadDecorator::header(RstHeader& out) { source_header(out); }
int RstReadDecorator::read(unsigned char* buffer) { return first_input()->read(buffer); }
int RstReadDecorator::skip(int count) { return source_skip(count); }
void RstReadDecorator::reset() { source_reset(); }
int RstReadDecorator::read_size() { return first_input()->read_size(); }
