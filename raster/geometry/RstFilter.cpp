// The filter frame's ring handling, shared by every window filter.
#include "RstFilter.h"

#include <new>

#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

template <int N>
RstFilter<N>::RstFilter(RstRead* source, const RstFilterWindow& window, const unsigned char* fill) : RstProcess(source) {
    const RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
    if (fill)
        ring_.reset(new (std::nothrow) RstRingBufferConstantFill(source, window, fill));
    else
        ring_.reset(new (std::nothrow) RstRingBufferOutlineCopy(source, window));
    if (!ring_) rst_report(RST_ERROR_MEMORY, "RstFilter::RstFilter()");
}

template <int N>
int RstFilter<N>::skip(int count) {
    int i = 0;
    while (i < count && delivered_ < height_ && ring_->advance()) {
        ++delivered_;
        ++i;
    }
    return i;
}

template <int N>
void RstFilter<N>::reset() {
    delivered_ = 0;
    ring_->set_lines_read(0);
    source_reset();
}

template class RstFilter<1>;
template class RstFilter<3>;
template class RstFilter<4>;

RstMultiRingBuffer::RstMultiRingBuffer(const std::vector<RstRead*>& sources, const std::vector<const RstFilterWindow*>& windows) {
    static const char kText[] = "RstMultiRingBuffer::RstMultiRingBuffer()";
    if (windows.size() != sources.size()) {
        rst_report(RST_ERROR_ARGUMENT, kText);
        return;
    }
    try {
        rings_.reserve(sources.size());
    } catch (const std::bad_alloc&) {
        rst_report(RST_ERROR_MEMORY, kText);
        return;
    }
    for (size_t i = 0; i < sources.size(); ++i) {
        std::unique_ptr<RstRingBuffer> ring(new (std::nothrow) RstRingBufferOutlineCopy(sources[i], *windows[i]));
        if (!ring) {
            rst_report(RST_ERROR_MEMORY, kText);
            return;
        }
        rings_.push_back(std::move(ring));
    }
}

bool RstMultiRingBuffer::advance() {
    for (auto& ring : rings_)
        if (!ring->advance()) return false;
    return true;
}

RstFilterMaskRef::RstFilterMaskRef(const std::vector<RstRead*>& sources, const RstFilterWindow& window)
    : RstCompose(sources), window_(window) {
    RstRead* first = sources.front();
    const RstHeader h(first);
    width_ = h.width;
    height_ = h.height;
    line_size_ = uint32_t(first->read_size());
}

void RstFilterMaskRef::header(RstHeader& out) { out = RstHeader(static_cast<RstRead*>(inputs().front())); }

bool RstFilterMaskRef::initiate() {
    std::vector<RstRead*> sources;
    for (RstRoot* s : inputs()) sources.push_back(static_cast<RstRead*>(s));
    const std::vector<const RstFilterWindow*> windows(sources.size(), &window_);
    rings_.reset(new (std::nothrow) RstMultiRingBuffer(sources, windows));
    if (!rings_) {
        rst_report(RST_ERROR_MEMORY, "RstFilterMaskRef::initiate()");
        return false;
    }
    return rings_->count() == sources.size();
}

int RstFilterMaskRef::skip(int count) {
    int i = 0;
    while (i < count && delivered_ < height_ && rings_->advance()) {
        ++delivered_;
        ++i;
    }
    return i;
}

void RstFilterMaskRef::reset() {
    delivered_ = 0;
    for (size_t i = 0; i < rings_->count(); ++i) rings_->ring(i).set_lines_read(0);
    for (RstRoot* s : inputs()) static_cast<RstRead*>(s)->reset();
}
