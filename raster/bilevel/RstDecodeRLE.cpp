// RstDecodeRLE: run lists to raw 1-bit lines.
#include "RstDecodeRLE.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

RstDecodeRLE* RstDecodeRLE::create(RstRead* source) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstDecodeRLE::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.bits_per_sample != 1 || h.samples_per_pixel != 1 || h.encode_type != RST_ENCODE_RUN_LIST) {
        rst_report(RST_ERROR_UNSUITABLE, "RstDecodeRLE::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstDecodeRLE(source), guard);
}

void RstDecodeRLE::header(RstHeader& out) {
    source_header(out);
    out.encode_type = RST_ENCODE_RAW;
}

bool RstDecodeRLE::initiate() {
    RstHeader h(first_input());
    line_size_ = rst_line_size(h.width, h.samples_per_pixel, h.bits_per_sample);
    runs_size_ = first_input()->read_size();
    // Room for at least a terminator, so that a short list from the source is still ended.
    runs_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(runs_size_ > 0 ? runs_size_ : 0) + 8]);
    if (!runs_) {
        rst_report(RST_ERROR_MEMORY, "RstDecodeRLE::initiate()");
        return false;
    }
    return true;
}

void RstDecodeRLE::paint(const unsigned char* runs, int run_bytes, unsigned char* line, int line_size) {
    std::memset(line, 0, static_cast<size_t>(line_size));
    const uint32_t pixels = static_cast<uint32_t>(line_size) * 8;
    for (int off = 0; off + 8 <= run_bytes; off += 8) {
        int32_t pair[2];
        std::memcpy(pair, runs + off, 8);
        if (pair[0] == -1) break;
        uint32_t s = static_cast<uint32_t>(pair[0]);
        uint32_t e = static_cast<uint32_t>(pair[1]);
        // A damaged list never paints outside the line.
        if (s >= pixels || e < s) continue;
        if (e >= pixels) e = pixels - 1;
        uint32_t f = s >> 3, l = e >> 3;
        uint8_t head = static_cast<uint8_t>(0xFF >> (s & 7));
        uint8_t tail = static_cast<uint8_t>(0xFF << (7 - (e & 7)));
        if (f == l) {
            line[f] |= head & tail;
        } else {
            line[f] |= head;
            if (l > f + 1) std::memset(line + f + 1, 0xFF, l - f - 1);
            line[l] |= tail;
        }
    }
}

int RstDecodeRLE::read(unsigned char* buffer) {
    RstRead* src = source();
    if (!src) return 0;
    int n = src->read(runs_.get());
    if (n <= 0) return 0;
    if (n > runs_size_) n = runs_size_;
    paint(runs_.get(), n, buffer, line_size_);
    return line_size_;
}

int RstDecodeRLE::skip(int count) { return count == 0 ? 0 : source_skip(count); }
void RstDecodeRLE::reset() { source_reset(); }
int RstDecodeRLE::read_size() { return line_size_; }
