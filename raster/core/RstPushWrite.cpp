// RstPushWrite: decorators of the push writers' storage.
#include "RstPushWrite.h"

#include <new>

#include "Bufferable.h"
#include "ByteArrayOutputStorage.h"
#include "MemoryOutputStorage.h"
#include "RstContext.h"
#include "RstStatus.h"

RstPushWrite::RstPushWrite(OutputStorage* storage, const RstHeader& header, int bit_reverse, int buffer_size)
    : header_(header), current_(storage), bit_reverse_(bit_reverse), buffer_size_(buffer_size) {}

RstPushWrite::~RstPushWrite() {
    // The bit reversal writes through the buffer, so it has nothing pending of its own; the
    // buffer goes first because it holds the code not yet written.
    buffer_.reset();
    reverse_.reset();
}

bool RstPushWrite::initiate_once() {
    if (initiated_) return true;
    initiated_ = true;
    return initiate();
}

bool RstPushWrite::initiate() {
    bool in_memory = dynamic_cast<MemoryOutputStorage*>(current_) || dynamic_cast<ByteArrayOutputStorage*>(current_);
    if (!in_memory && buffer_size_ > 0) {
        if (auto* bufferable = dynamic_cast<Bufferable*>(current_)) {
            bufferable->set_buffer_size(buffer_size_);
        } else {
            buffer_.reset(new (std::nothrow) OutputStorageBuffer(current_, buffer_size_));
            if (!buffer_) {
                rst_report(RST_ERROR_MEMORY, "RstPushWrite::initiate()", this);
                return false;
            }
            current_ = buffer_.get();
        }
    }
    if (bit_reverse_ == 1) {
        reverse_.reset(new (std::nothrow) BitReverseOutput<OutputStorage>(current_));
        if (!reverse_) {
            rst_report(RST_ERROR_MEMORY, "RstPushWrite::initiate()", this);
            return false;
        }
        current_ = reverse_.get();
    }
    return true;
}

bool rst_create_end_push(RstPushWrite* writer) {
    if (!writer) {
        rst_report(RST_ERROR_MEMORY, "rst_create_end()");
        return false;
    }
    return writer->initiate_once();
}
