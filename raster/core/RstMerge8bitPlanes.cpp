// RstMerge8bitPlanes: checks and interleaving.
#include "RstMerge8bitPlanes.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

constexpr const char* kCreate = "RstMerge8bitPlanes::create()";

bool plain_plane(const RstHeader& h) {
    return (h.bits_per_sample == 8 || h.bits_per_sample == 16) && h.samples_per_pixel == 1 && !h.colormap &&
           h.encode_type == RST_ENCODE_RAW;
}

}  // namespace

RstMerge8bitPlanes::RstMerge8bitPlanes(const std::vector<RstRead*>& sources, const RstColorType* color_type)
    : RstCompose(sources), color_type_(color_type) {
    RstHeader h(sources.front());
    planes_ = static_cast<int>(sources.size());
    width_ = static_cast<int>(h.width);
    sample_bytes_ = h.bits_per_sample / 8;
    line_size_ = planes_ * width_ * sample_bytes_;
}

RstRead* RstMerge8bitPlanes::create(const std::vector<RstRead*>* sources, const RstColorType* color_type) {
    if (!sources || sources->empty() || !color_type) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    RstCreateGuard guard(*sources);
    if (sources->size() == 1) {
        guard.disarm();
        return sources->front();
    }
    RstRead* first = sources->front();
    if (!first) {
        rst_report(RST_ERROR_MEMORY, kCreate);
        return nullptr;
    }
    RstHeader h0(first);
    if (!plain_plane(h0)) {
        rst_report(RST_ERROR_UNSUITABLE, kCreate);
        return nullptr;
    }
    // The merged line must stay addressable in 32 bits.
    if (static_cast<int64_t>(h0.width) * static_cast<int64_t>(sources->size()) * (h0.bits_per_sample / 8) >
        INT32_MAX) {
        rst_report(RST_ERROR_ARGUMENT, kCreate);
        return nullptr;
    }
    for (size_t i = 1; i < sources->size(); ++i) {
        RstRead* s = (*sources)[i];
        if (!s) {
            rst_report(RST_ERROR_MEMORY, kCreate);
            return nullptr;
        }
        RstHeader h(s);
        if (!plain_plane(h) || h.width != h0.width || h.height != h0.height ||
            h.bits_per_sample != h0.bits_per_sample) {
            rst_report(RST_ERROR_UNSUITABLE, kCreate);
            return nullptr;
        }
    }
    return rst_create_end(new (std::nothrow) RstMerge8bitPlanes(*sources, color_type), guard);
}

void RstMerge8bitPlanes::header(RstHeader& out) {
    static_cast<RstRead*>(inputs().front())->header(out);
    out.samples_per_pixel = planes_;
    out.bits_per_sample = 8 * sample_bytes_;
    out.encode_type = RST_ENCODE_RAW;
    out.colormap = RstCountedPtr<RstColormap>();
    out.color_type = color_type_;
}

bool RstMerge8bitPlanes::initiate() {
    line_.reset(new (std::nothrow) unsigned char[line_size_ > 0 ? line_size_ : 1]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstMerge8bitPlanes::initiate()", this);
        return false;
    }
    return true;
}

int RstMerge8bitPlanes::read(unsigned char* line) {
    const int plane_line = width_ * sample_bytes_;
    for (int i = 0; i < planes_; ++i) {
        auto* s = static_cast<RstRead*>(inputs()[static_cast<size_t>(i)]);
        if (s->read(line_.get() + static_cast<size_t>(i) * plane_line) != plane_line) return 0;
    }
    const int step = planes_ * sample_bytes_;
    for (int j = 0; j < planes_; ++j) {
        const unsigned char* plane = line_.get() + static_cast<size_t>(j) * plane_line;
        unsigned char* out = line + j * sample_bytes_;
        if (sample_bytes_ == 1) {
            for (int k = 0; k < width_; ++k, out += step) *out = plane[k];
        } else {
            for (int k = 0; k < width_; ++k, out += step) {
                out[0] = plane[2 * k];
                out[1] = plane[2 * k + 1];
            }
        }
    }
    return line_size_;
}

int RstMerge8bitPlanes::skip(int count) {
    int n = 0;
    for (RstRoot* s : inputs()) n = static_cast<RstRead*>(s)->skip(count);
    return n;
}

void RstMerge8bitPlanes::reset() {
    for (RstRoot* s : inputs()) static_cast<RstRead*>(s)->reset();
}
