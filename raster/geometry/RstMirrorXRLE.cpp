// RstMirrorXRLE: one mirrored run list per read.
#include "RstMirrorXRLE.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstRunCursor.h"
#include "RstStatus.h"

RstRead* RstMirrorXRLE::create(RstRead* source) {
    static const char kText[] = "RstMirrorXRLE::create()";
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return nullptr;
    }
    const RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, kText);
        return nullptr;
    }
    const int32_t last = int32_t(std::min<uint32_t>(h.width, uint32_t(INT32_MAX))) - 1;
    return rst_create_end(new (std::nothrow) RstMirrorXRLE(source, std::max(source->read_size(), 8), last), guard);
}

bool RstMirrorXRLE::initiate() {
    line_.reset(new (std::nothrow) unsigned char[size_t(read_size_)]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstMirrorXRLE::initiate()");
        return false;
    }
    return true;
}

int RstMirrorXRLE::read(unsigned char* line) {
    const int n = first_input()->read(line_.get());
    if (n <= 0) return 0;
    // The runs in place, cut to the line; then written back to front, each mirrored.
    RstRunOut kept(line_.get(), read_size_);
    for (RstRunCursor run(line_.get(), std::min(n, read_size_)); !run.at_end(); run.advance()) {
        int32_t s = run.start_, e = run.end_;
        if (std::max(s, e) < 0 || std::min(s, e) > last_) continue;
        kept.put(std::clamp(s, 0, last_), std::clamp(e, 0, last_));
    }
    const int k = kept.count();
    RstRunOut out(line, read_size_);
    for (int j = k - 1; j >= 0; --j) {
        int32_t pair[2];
        std::memcpy(pair, line_.get() + j * 8, 8);
        out.put(last_ - pair[1], last_ - pair[0]);
    }
    return out.finish();
}
