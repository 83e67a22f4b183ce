// The in-memory test stages.
#include "RstTestSources.h"

#include <algorithm>
#include <cstring>

#include "RstColorType.h"
#include "RstCreateGuard.h"

RstHeader rst_test_header(uint32_t width, uint32_t height, int bits, int samples, int encode) {
    RstHeader h;
    h.width = width;
    h.height = height;
    h.bits_per_sample = bits;
    h.samples_per_pixel = samples;
    h.encode_type = encode;
    h.color_type = bits == 1 ? RstColorType::gray_reverse() : samples >= 3 ? RstColorType::rgb() : RstColorType::gray();
    return h;
}

RstTestRowSource* RstTestRowSource::create(const RstHeader& header, const unsigned char* rows, size_t stride) {
    RstOwnerPtr<RstTestRowSource> s(new RstTestRowSource(header, rows, stride, header.height));
    return rst_create_end(s);
}

RstTestRowSource* RstTestRowSource::create(const RstHeader& header, std::vector<unsigned char> pixels) {
    const size_t stride = size_t(header.line_size());
    const size_t rows = stride ? std::min(size_t(header.height), pixels.size() / stride) : 0;
    RstOwnerPtr<RstTestRowSource> s(new RstTestRowSource(header, nullptr, stride, uint32_t(rows)));
    s->kept_ = std::move(pixels);
    s->rows_ = s->kept_.data();
    return rst_create_end(s);
}

int RstTestRowSource::read(unsigned char* buffer) {
    if (next_ >= count_) return 0;
    std::memcpy(buffer, rows_ + stride_ * next_++, stride_);
    return int(stride_);
}

RstTestLineSource* RstTestLineSource::create(const RstHeader& header, std::vector<std::vector<unsigned char>> lines) {
    RstOwnerPtr<RstTestLineSource> s(new RstTestLineSource(header, std::move(lines)));
    return rst_create_end(s);
}

int RstTestLineSource::read(unsigned char* buffer) {
    if (next_ >= lines_.size()) return 0;
    const std::vector<unsigned char>& l = lines_[next_++];
    if (!l.empty()) std::memcpy(buffer, l.data(), l.size());
    return int(l.size());
}

RstTestChunkSource* RstTestChunkSource::create(const RstHeader& header, const unsigned char* bytes, size_t size,
                                               int chunk) {
    RstOwnerPtr<RstTestChunkSource> s(new RstTestChunkSource(header, bytes, size, chunk));
    return rst_create_end(s);
}

int RstTestChunkSource::read(unsigned char* buffer) {
    const size_t n = std::min(size_t(chunk_), size_ - position_);
    if (n) std::memcpy(buffer, bytes_ + position_, n);
    position_ += n;
    return int(n);
}
