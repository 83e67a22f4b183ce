// PflThumb: the thumbnail bitmap's header, rows, measuring and hand-out.
#include "PflThumb.h"

#include <algorithm>
#include <cstring>

#include "PflCompressor.h"
#include "PflOutputRing.h"

namespace {

void le16(std::vector<unsigned char>& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void le32(std::vector<unsigned char>& out, uint32_t v) {
    le16(out, v & 0xFFFF);
    le16(out, v >> 16);
}

}  // namespace

// Rows are at most max_width wide; the height bound is the caller's promise, not kept.
PflThumb::PflThumb(PflCompressor* compressor, int max_width, int /*max_height*/)
    : row_(static_cast<size_t>(max_width) * 3), compressor_(compressor) {}

int PflThumb::setup(int width, int height, int bits, int samples, int colour, int kind, float resolution_x,
                    float resolution_y, bool inverted) {
    state_ = kIdle;
    compressed_size_ = -1;
    const int depth = bits * samples;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return -1;
    if (resolution_x != 12.5f || resolution_y != 12.5f) return -1;
    if ((depth != 1 && depth != 4 && depth != 8 && depth != 24) || (colour != 0 && colour != 1) || kind != 0)
        return -1;
    width_ = width;
    height_ = height;
    bits_ = bits;
    samples_ = samples;
    colour_ = colour;
    kind_ = kind;
    resolution_ = 12.5f;
    inverted_ = inverted;
    stride_ = static_cast<int>(((static_cast<int64_t>(depth) * width + 7) / 8 + 3) / 4 * 4);
    row_.assign(static_cast<size_t>(stride_), 0);
    if (disk_.reopen() != 0) return -1;

    const uint32_t colours = depth == 24 ? 0u : 1u << depth;
    header_size_ = static_cast<int>(54 + 4 * colours);
    const int64_t file_size = header_size_ + static_cast<int64_t>(stride_) * height;
    if (file_size > INT32_MAX) return -1;
    bitmap_size_ = static_cast<int32_t>(file_size);
    std::vector<unsigned char> header;
    header.reserve(static_cast<size_t>(header_size_));
    le16(header, 0x4D42);
    le32(header, static_cast<uint32_t>(file_size));
    le16(header, 0);
    le16(header, 0);
    le32(header, static_cast<uint32_t>(header_size_));
    le32(header, 40);
    le32(header, static_cast<uint32_t>(width));
    le32(header, static_cast<uint32_t>(height));  // positive: bottom row first
    le16(header, 1);
    le16(header, static_cast<uint32_t>(depth));
    le32(header, 0);
    le32(header, static_cast<uint32_t>(static_cast<int64_t>(stride_) * height));
    le32(header, 0);
    le32(header, 0);
    le32(header, colours);
    le32(header, colours);
    if (depth == 1) {
        le32(header, inverted ? 0xFFFFFFu : 0u);
        le32(header, inverted ? 0u : 0xFFFFFFu);
    } else if (depth == 4) {
        for (uint32_t i = 0; i < 16; ++i) le32(header, i * 0x111111u);
    } else if (depth == 8) {
        for (uint32_t i = 0; i < 256; ++i) le32(header, i * 0x010101u);
    }
    rows_seen_ = rows_written_ = 0;
    return disk_.write(header.data(), header_size_, 0) == header_size_ ? 0 : -1;
}

int PflThumb::add_row(const unsigned char* row) {
    if (!row || rows_written_ >= height_ || stride_ == 0) return -1;
    ++rows_seen_;
    const int depth = bits_ * samples_;
    std::fill(row_.begin(), row_.end(), 0);
    if (depth == 24) {
        for (int x = 0; x < width_; ++x) {
            row_[static_cast<size_t>(3 * x)] = row[3 * x + 2];
            row_[static_cast<size_t>(3 * x + 1)] = row[3 * x + 1];
            row_[static_cast<size_t>(3 * x + 2)] = row[3 * x];
        }
    } else {
        const int bytes = depth == 1 ? (width_ + 7) / 8 : depth == 4 ? (width_ + 1) / 2 : width_;
        std::memcpy(row_.data(), row, static_cast<size_t>(bytes));
    }
    const int64_t at = header_size_ + static_cast<int64_t>(height_ - rows_written_ - 1) * stride_;
    if (disk_.write(row_.data(), stride_, at) != stride_) return -1;
    ++rows_written_;
    return 0;
}

int64_t PflThumb::measure() {
    bitmap_size_ = static_cast<int32_t>(header_size_ + static_cast<int64_t>(stride_) * height_);
    compressed_size_ = -1;
    if (!compressor_ || compressor_->start(nullptr, nullptr) != 0) return -1;
    disk_.rewind();
    piece_.resize(std::max<size_t>(row_.size(), 768));
    while (true) {
        const int got = disk_.read(piece_.data(), static_cast<int>(piece_.size()), -1);
        if (got < 0) return -1;
        if (got == 0) break;
        (void)compressor_->feed(piece_.data(), got);  // a counting run never pauses
    }
    if (compressor_->finish() != 0) return -1;
    compressed_size_ = compressor_->size();
    check_ = compressor_->check();
    state_ = kIdle;
    return compressed_size_;
}

int PflThumb::output(PflOutputRing& ring) {
    if (state_ == kDone) return ring.waiting();
    if (state_ == kIdle) {
        if (compressed_size_ < 0 || !disk_.is_open()) return -1;  // not measured
        disk_.rewind();
        bytes_read_ = 0;
        fed_ = kept_ = 0;
        if (compressed_size_ < bitmap_size_) {
            if (compressor_->start(PflOutputRing::put_callback, &ring) != 0) return -1;
            state_ = kReading;
        } else {
            state_ = kRaw;
        }
    }
    if (state_ == kRaw) {
        if (ring.waiting() == 0) {
            const int got = ring.fill(disk_);
            if (got < 0) return -1;
            if (got == 0) {
                disk_.remove();
                state_ = kDone;
            }
        }
        return ring.waiting();
    }
    const int before = ring.waiting();
    while (state_ == kFeeding || state_ == kReading) {
        if (state_ == kReading) {
            const int got = disk_.read(piece_.data(), static_cast<int>(piece_.size()), -1);
            if (got < 0) return -1;
            if (got == 0) {
                state_ = kFinishing;
                break;
            }
            bytes_read_ += got;
            kept_ = got;
            fed_ = 0;
            state_ = kFeeding;
        }
        const int r = compressor_->feed(piece_.data() + fed_, kept_ - fed_);
        if (r > 0) {
            fed_ += r;
            if (fed_ == kept_) state_ = kReading;
            return ring.waiting();
        }
        // Nothing taken while output waits: the same rest goes again next time.
        if (ring.waiting() > before) return ring.waiting();
        state_ = kReading;
    }
    const int r = compressor_->finish();
    if (r < 0) return -1;
    if (r == 0) {
        disk_.remove();
        state_ = kDone;
    }
    return ring.waiting();
}
