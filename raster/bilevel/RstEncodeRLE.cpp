// RstEncodeRLE: raw 1-bit lines to run lists.
#include "RstEncodeRLE.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstEncodeRLE* RstEncodeRLE::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstEncodeRLE::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RAW) {
        rst_report(RST_ERROR_UNSUITABLE, "RstEncodeRLE::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstEncodeRLE(source, h.width), guard);
}

RstEncodeRLE::RstEncodeRLE(RstRead* source, uint32_t width) : RstProcess(source) { scan_.set_width(width); }

void RstEncodeRLE::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_RUN_LIST;
}

bool RstEncodeRLE::initiate() {
    run_size_ = static_cast<int>(scan_.buffer_size());
    RstHeader h(first_input());
    packed_size_ = h.line_size();
    // A source that reports less than a packed line must not let the scan read past the buffer.
    line_size_ = first_input()->read_size();
    if (line_size_ < packed_size_) line_size_ = packed_size_;
    line_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(line_size_) + 4]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstEncodeRLE::initiate()");
        return false;
    }
    return true;
}

int RstEncodeRLE::read(unsigned char* buffer) {
    RstRead* src = source();
    if (!src) return 0;
    // A short line ends the image as its end does.
    if (src->read(line_.get()) < packed_size_) return 0;
    return scan_.convert(line_.get(), buffer);
}

int RstEncodeRLE::skip(int count) { return count == 0 ? 0 : source_skip(count); }
void RstEncodeRLE::reset() { source_reset(); }
int RstEncodeRLE::read_size() { return run_size_ ? run_size_ : static_cast<int>(scan_.buffer_size()); }
