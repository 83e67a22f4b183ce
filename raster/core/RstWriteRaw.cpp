// RstWriteRaw and RstWriteMemory: checks, pre-extension for bottom-up output, zero filler.
#include "RstWriteRaw.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstHeader.h"
#include "RstReadCode.h"
#include "RstStatus.h"

namespace {

// The bottom-up block, in bytes (at least one row).
constexpr int kBlockBytes = 1 << 20;

int write_buffer_size(int bytes_per_line, bool bottom_up) {
    if (bottom_up) return bytes_per_line;
    return bytes_per_line * (8192 / bytes_per_line);
}

}  // namespace

RstWriteRaw::RstWriteRaw(RstRead* source, OutputStorage* storage, int bytes_per_line, bool bottom_up,
                         bool bit_reverse)
    : RstWriteData(source, storage, bit_reverse, write_buffer_size(bytes_per_line, bottom_up)),
      bytes_per_line_(bytes_per_line),
      bottom_up_(bottom_up) {}

int RstWriteRaw::check(RstRead* source, OutputStorage* storage, int bytes_per_line) {
    if (dynamic_cast<RstReadCode*>(source)) return RST_ERROR_NOT_POSSIBLE;
    if (!source || !storage || storage->is_closed() || bytes_per_line <= 0) return RST_ERROR_ARGUMENT;
    RstHeader h(source);
    if (h.encode_type != RST_ENCODE_RAW) return RST_ERROR_UNSUITABLE;
    // Lines must not overlap, and the whole image must stay addressable in 32 bits.
    if (bytes_per_line < h.line_size() || INT32_MAX / bytes_per_line < static_cast<int64_t>(h.height))
        return RST_ERROR_ARGUMENT;
    return 0;
}

RstWriteRaw* RstWriteRaw::create(RstRead* source, OutputStorage* storage, int bytes_per_line, bool bottom_up,
                                 bool bit_reverse) {
    RstCreateGuard guard(source);
    if (int status = check(source, storage, bytes_per_line)) {
        rst_report(status, "RstWriteRaw::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstWriteRaw(source, storage, bytes_per_line, bottom_up, bit_reverse),
                          guard);
}

bool RstWriteRaw::initiate() {
    if (!RstWriteData::initiate()) return false;
    RstRead* src = source();
    line_size_ = src->read_size();
    int size = std::max(bytes_per_line_, line_size_);
    // Zeroed: the filler after each line goes out as zeros, never as stale memory.
    line_buffer_.reset(new (std::nothrow) unsigned char[size]());
    if (!line_buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstWriteRaw::initiate()", this);
        return false;
    }
    RstHeader h(src);
    lines_remaining_ = h.height;
    if (bottom_up_ && h.height > 0) {
        back_step_ = -2 * bytes_per_line_;
        // A file pays system calls for every move: rows go out a block at a time instead.
        if (!target_in_memory() && h.height > 1) {
            block_lines_ = static_cast<int>(std::min<uint32_t>(h.height, std::max(1, kBlockBytes / bytes_per_line_)));
            block_.reset(new (std::nothrow) unsigned char[static_cast<size_t>(block_lines_) * bytes_per_line_]);
            if (!block_) {
                rst_report(RST_ERROR_MEMORY, "RstWriteRaw::initiate()", this);
                return false;
            }
            pending_ = 0;
            origin_ = current()->tell();
        }
        // Extends the storage with zeros so that the first line lands where the last row goes.
        int skipped = current()->skip(bytes_per_line_ * static_cast<int>(h.height - 1));
        position_ = origin_ + skipped;
    } else {
        back_step_ = 0;
    }
    return true;
}

bool RstWriteRaw::flush_block(bool report) {
    if (pending_ == 0) return true;
    const int length = pending_ * bytes_per_line_;
    // The gathered rows are the ones just below the next row to come.
    const int64_t target = origin_ + static_cast<int64_t>(lines_remaining_) * bytes_per_line_;
    const unsigned char* from = block_.get() + static_cast<size_t>(block_lines_ - pending_) * bytes_per_line_;
    pending_ = 0;
    if (target != position_) {
        const int64_t delta = target - position_;
        const int moved = current()->move(static_cast<int>(delta));
        position_ += moved;
        if (moved != delta) {
            if (!report) return false;
            return report_write_status(RST_ERROR_REPOSITION, "RstWriteRaw::write() - can't seek.") > 0;
        }
    }
    const int written = current()->write(from, length);
    position_ += written;
    if (written < length) {
        if (!report) return false;
        return report_write_status(RST_ERROR_IO, "RstWriteRaw::write() - can't write.") > 0;
    }
    return true;
}

void RstWriteRaw::detach(RstRoot* other) {
    bool written = true;
    if (block_) {
        // Rows gathered but not yet out are written before the decorators go; a failure is
        // reported once the stage graph has been dealt with, so it never keeps the chain alive.
        written = flush_block(false);
        block_.reset();
    }
    RstWriteData::detach(other);  // may delete this stage
    if (!written) rst_report(RST_ERROR_IO, "RstWriteRaw::write() - can't write.");
}

int RstWriteRaw::write() {
    if (lines_remaining_ == 0) return 0;
    --lines_remaining_;
    int n = source()->read(line_buffer_.get());
    if (n == 0) {
        if (block_) {
            ++lines_remaining_;  // the rows gathered end above the row never delivered
            flush_block(true);
            --lines_remaining_;
        }
        return 0;
    }
    if (n < line_size_) {
        rst_report(RST_WARNING_SHORT_DATA, "RstWriteRaw::write() - short line. maybe found EOF", this);
        std::memset(line_buffer_.get() + n, 0, static_cast<size_t>(line_size_ - n));
    }
    if (block_) {
        ++pending_;
        std::memcpy(block_.get() + static_cast<size_t>(block_lines_ - pending_) * bytes_per_line_, line_buffer_.get(),
                    static_cast<size_t>(bytes_per_line_));
        if ((pending_ == block_lines_ || lines_remaining_ == 0) && !flush_block(true)) return 0;
        return bytes_per_line_;
    }
    int written = current()->write(line_buffer_.get(), bytes_per_line_);
    if (written < bytes_per_line_) {
        if (report_write_status(RST_ERROR_IO, "RstWriteRaw::write() - can't write.") <= 0) return 0;
    }
    if (lines_remaining_ > 0 && back_step_ != 0) {
        int moved = current()->move(back_step_);
        // Moved further back than the row above: step forward again so the next line lands
        // at its own row.
        if (moved < back_step_) {
            int missing = back_step_ - moved;
            if (current()->skip(missing) < missing &&
                report_write_status(RST_ERROR_REPOSITION, "RstWriteRaw::write() - can't seek.") <= 0)
                return 0;
        }
    }
    return written;
}

RstWriteMemory::RstWriteMemory(RstRead* source, std::unique_ptr<ByteArrayOutputStorage> storage,
                               int bytes_per_line)
    : RstWriteRaw(source, storage.get(), bytes_per_line, false, false), storage_(std::move(storage)) {}

RstWriteMemory* RstWriteMemory::create(RstRead* source, void* data, int bytes_per_line, int size) {
    RstCreateGuard guard(source);
    if (!source || !data || bytes_per_line <= 0 || size <= 0) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteMemory::create");
        return nullptr;
    }
    std::unique_ptr<ByteArrayOutputStorage> storage(new (std::nothrow) ByteArrayOutputStorage(data, size));
    if (!storage) {
        rst_report(RST_ERROR_MEMORY, "RstWriteMemory::RstWriteMemory()");
        return nullptr;
    }
    if (int status = check(source, storage.get(), bytes_per_line)) {
        rst_report(status, "RstWriteMemory::create");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstWriteMemory(source, std::move(storage), bytes_per_line), guard);
}
