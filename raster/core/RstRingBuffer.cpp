// RstRingBuffer: line memory, rotation and the two edge fills.
#include "RstRingBuffer.h"

#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

namespace {

// Writes count copies of a pixel of channels bytes; 1, 3 and 4 channels copy whole pixels at
// a time, any other count byte by byte, with the same result.
void fill_pixels(unsigned char* to, const unsigned char* pixel, int count, int channels) {
    switch (channels) {
    case 1:
        std::memset(to, pixel[0], static_cast<size_t>(count));
        break;
    case 3:
        for (int i = 0; i < count; ++i, to += 3) {
            to[0] = pixel[0];
            to[1] = pixel[1];
            to[2] = pixel[2];
        }
        break;
    case 4: {
        uint32_t v;
        std::memcpy(&v, pixel, 4);
        for (int i = 0; i < count; ++i, to += 4) std::memcpy(to, &v, 4);
        break;
    }
    default:
        for (int i = 0; i < count; ++i, to += channels)
            for (int c = 0; c < channels; ++c) to[c] = pixel[c];
    }
}

}  // namespace

RstRingBuffer::RstRingBuffer(RstRead* source, const RstFilterWindow& window) : source_(source), window_(window) {
    RstHeader h(source);
    width_ = h.width;
    height_ = h.height;
    channels_ = h.samples_per_pixel;
    if (h.bits_per_sample != 8) {
        rst_report(RST_ERROR_UNSUITABLE, "RstRingBuffer::RstRingBuffer()");
        return;
    }
    int64_t length = (static_cast<int64_t>(width_) + window_.width - 1) * channels_;
    int64_t total = length * window_.height;
    if (channels_ <= 0 || window_.width == 0 || window_.height == 0 || window_.origin_x >= window_.width ||
        window_.origin_y >= window_.height || length > INT32_MAX || total > INT32_MAX) {
        rst_report(RST_ERROR_ARGUMENT, "RstRingBuffer::RstRingBuffer()");
        return;
    }
    line_length_ = static_cast<int>(length);
    lines_.reset(new (std::nothrow) unsigned char*[window_.height]);
    if (lines_) memory_.reset(new (std::nothrow) unsigned char[total > 0 ? total : 1]());
    if (!memory_) {
        lines_.reset();
        rst_report(RST_ERROR_MEMORY, "RstRingBuffer::RstRingBuffer()");
        return;
    }
    for (uint32_t k = 0; k < window_.height; ++k) lines_[k] = memory_.get() + static_cast<size_t>(k) * line_length_;
}

bool RstRingBuffer::read_into(unsigned char* row, int read_size) {
    // A source whose lines are longer than the room behind the left margin would write past
    // the row.
    if (read_size > line_length_ - image_offset()) return false;
    return source_->read(row + image_offset()) == read_size;
}

void RstRingBuffer::rotate() {
    unsigned char* top = lines_[0];
    for (uint32_t j = 0; j + 1 < window_.height; ++j) lines_[j] = lines_[j + 1];
    lines_[window_.height - 1] = top;
}

void RstRingBuffer::fill_row(unsigned char* row, const unsigned char* pixel) const {
    fill_pixels(row, pixel, line_length_ / channels_, channels_);
}

void RstRingBufferOutlineCopy::fill_margins(unsigned char* row) const {
    if (width_ == 0) return;
    fill_pixels(row, row + image_offset(), static_cast<int>(window_.origin_x), channels_);
    int right = last_offset() + channels_;
    fill_pixels(row + right, row + last_offset(), (line_length_ - right) / channels_, channels_);
}

bool RstRingBufferOutlineCopy::advance() {
    if (!usable()) return false;
    int read_size = source_->read_size();
    uint32_t last = window_.height - 1;
    if (lines_read_ == 0) {
        // Line 0 is read whatever the height says; the source decides.
        if (!read_into(lines_[0], read_size)) return false;
        lines_read_ = 1;
        fill_margins(lines_[0]);
        for (uint32_t j = 1; j <= window_.origin_y; ++j) std::memcpy(lines_[j], lines_[0], line_length_);
        for (uint32_t j = window_.origin_y + 1; j <= last; ++j) {
            if (lines_read_ < height_) {
                if (!read_into(lines_[j], read_size)) return false;
                ++lines_read_;
                fill_margins(lines_[j]);
            } else {
                std::memcpy(lines_[j], lines_[j - 1], line_length_);
            }
        }
        return true;
    }
    rotate();
    if (lines_read_ < height_) {
        if (!read_into(lines_[last], read_size)) return false;
        ++lines_read_;
        fill_margins(lines_[last]);
    } else if (last > 0) {
        std::memcpy(lines_[last], lines_[last - 1], line_length_);
    }
    return true;
}

RstRingBufferConstantFill::RstRingBufferConstantFill(RstRead* source, const RstFilterWindow& window,
                                                     const unsigned char* fill)
    : RstRingBuffer(source, window) {
    if (channels_ <= 0) return;
    fill_.reset(new (std::nothrow) unsigned char[channels_]);
    if (!fill_) {
        memory_.reset();
        rst_report(RST_ERROR_MEMORY, "RstRingBufferConstantFill::RstRingBufferConstantFill()");
        return;
    }
    std::memcpy(fill_.get(), fill, static_cast<size_t>(channels_));
}

bool RstRingBufferConstantFill::advance() {
    if (!usable() || !fill_) return false;
    int read_size = source_->read_size();
    uint32_t last = window_.height - 1;
    if (lines_read_ == 0) {
        fill_row(lines_[0], fill_.get());
        for (uint32_t j = 1; j <= last; ++j) std::memcpy(lines_[j], lines_[0], line_length_);
        for (uint32_t j = window_.origin_y; j <= last; ++j) {
            if (lines_read_ >= height_) break;
            if (!read_into(lines_[j], read_size)) return false;
            ++lines_read_;
        }
        return true;
    }
    rotate();
    if (lines_read_ < height_) {
        // The margins kept the fill pixel from the first call; only the image part changes.
        if (!read_into(lines_[last], read_size)) return false;
        ++lines_read_;
    } else {
        fill_row(lines_[last], fill_.get());
    }
    return true;
}
