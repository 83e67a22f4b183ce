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

RstTestLineSource* RstTestLineSource::create(const RstHeader& header, std::vector<std::vector<unsigned char>> lines,
                                             const RstTestLineOptions& options) {
    RstOwnerPtr<RstTestLineSource> s(new RstTestLineSource(header, std::move(lines), options));
    return rst_create_end(s);
}

RstTestLineSource* RstTestLineSource::pattern(const RstHeader& header, RstTestLineOptions options) {
    RstOwnerPtr<RstTestLineSource> s(new RstTestLineSource(header, {}, options));
    s->make_pattern();
    return rst_create_end(s);
}

void RstTestLineSource::make_pattern() {
    lines_.clear();
    options_.header_size = true;
    pattern_ = true;
    count_ = header_.height;
}

RstTestLineSource::~RstTestLineSource() {
    if (deleted) ++*deleted;
}

size_t RstTestLineSource::limit() const {
    size_t n = count_;
    if (options_.header_size) n = std::min(n, size_t(header_.height));
    if (options_.lines_given >= 0) n = std::min(n, size_t(options_.lines_given));
    return n;
}

std::vector<unsigned char> RstTestLineSource::line(int y) const {
    if (!pattern_) return lines_[size_t(y)];
    std::vector<unsigned char> l(size_t(header_.line_size()));
    for (size_t i = 0; i < l.size(); ++i) l[i] = rst_test_pattern_byte(y, int(i));
    return l;
}

int RstTestLineSource::read(unsigned char* buffer) {
    ++reads;
    if (next_ >= limit()) return 0;
    const int y = int(next_++);
    const std::vector<unsigned char> made = pattern_ ? line(y) : std::vector<unsigned char>();
    const std::vector<unsigned char>& l = pattern_ ? made : lines_[size_t(y)];
    if (!l.empty()) std::memcpy(buffer, l.data(), l.size());
    read_lines.push_back(y);
    if (!options_.header_size) return int(l.size());
    const int size = header_.line_size();
    return options_.short_after >= 0 && y >= options_.short_after ? size - 1 : size;
}

int RstTestLineSource::skip(int count) {
    ++skips;
    if (options_.skip_reads) return RstRead::skip(count);
    int n = 0;
    for (; n < count && next_ < limit(); ++n) ++next_;
    return n;
}

void RstTestLineSource::reset() {
    ++resets;
    next_ = 0;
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
