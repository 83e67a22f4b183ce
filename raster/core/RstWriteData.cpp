// RstWriteData: decorators of the target and the flush on release.
#include "RstWriteData.h"

#include <new>

#include "ByteArrayOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstStatus.h"

RstWriteData::RstWriteData(RstRead* source, OutputStorage* storage, bool bit_reverse, int buffer_size)
    : RstWrite(source), bit_reverse_(bit_reverse), buffer_size_(buffer_size), target_(storage), current_(storage) {}

bool RstWriteData::target_in_memory() const {
    return dynamic_cast<MemoryOutputStorage*>(target_) || dynamic_cast<ByteArrayOutputStorage*>(target_);
}

bool RstWriteData::initiate() {
    bool in_memory = target_in_memory();
    current_ = target_;
    if (buffer_size_ > 0 && !in_memory) {
        if (auto* bufferable = dynamic_cast<Bufferable*>(target_)) {
            bufferable->set_buffer_size(buffer_size_);
        } else {
            buffer_.reset(new (std::nothrow) OutputStorageBuffer(target_, buffer_size_));
            if (!buffer_) {
                rst_report(RST_ERROR_MEMORY, "RstWriteData::initiate()", this);
                return false;
            }
            current_ = buffer_.get();
        }
    }
    if (bit_reverse_) {
        reverse_.reset(new (std::nothrow) BitReverseOutput<OutputStorage>(current_));
        if (!reverse_) {
            rst_report(RST_ERROR_MEMORY, "RstWriteData::initiate()", this);
            return false;
        }
        current_ = reverse_.get();
    }
    return true;
}

void RstWriteData::detach(RstRoot* other) {
    line_buffer_.reset();
    reverse_.reset();
    bool flushed = true;
    if (buffer_) {
        int position = buffer_->tell();
        buffer_.reset();
        flushed = position == target_->tell();
    }
    current_ = target_;
    RstWrite::detach(other);  // may delete this stage
    if (!flushed) rst_report(RST_ERROR_IO, "RstWriteData::end() - can't write data.");
}
