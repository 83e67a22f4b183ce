// RstReadData: which decorators a storage gets.
#include "RstReadData.h"

#include <new>

#include "ByteArrayInputStorage.h"
#include "MemoryInputStorage.h"
#include "RstContext.h"
#include "RstStatus.h"

RstReadData::RstReadData(InputStorage* storage, const RstHeader& header, int data_size, bool bit_reverse,
                         int buffer_size)
    : bit_reverse_(bit_reverse),
      buffer_size_(buffer_size),
      window_(storage, data_size),
      header_(header),
      given_(storage),
      current_(storage) {}

RstReadData::RstReadData(InputStorage* storage, const RstHeader& header, bool bit_reverse, int buffer_size)
    : RstReadData(storage, header, storage->size() - storage->tell(), bit_reverse, buffer_size) {}

bool RstReadData::initiate() {
    // Memory storages are read in place; a buffer in front of them would only copy twice.
    bool in_memory = dynamic_cast<MemoryInputStorage*>(given_) || dynamic_cast<ByteArrayInputStorage*>(given_);
    bool want_buffer = buffer_size_ > 0 && !in_memory;
    bool want_window = given_->tell() != 0 || window_.size() < given_->size();
    InputStorage* base = want_window ? static_cast<InputStorage*>(&window_) : given_;
    current_ = base;
    if (want_buffer) {
        if (auto* bufferable = dynamic_cast<Bufferable*>(given_)) {
            bufferable->set_buffer_size(buffer_size_);
        } else {
            buffer_.reset(new (std::nothrow) InputStorageBuffer(base, buffer_size_));
            if (!buffer_) {
                rst_report(RST_ERROR_MEMORY, "RstReadData::initiate()", this);
                return false;
            }
            current_ = buffer_.get();
        }
    }
    if (bit_reverse_) {
        reverse_.reset(new (std::nothrow) BitReverseInput<InputStorage>(current_));
        if (!reverse_) {
            rst_report(RST_ERROR_MEMORY, "RstReadData::initiate()", this);
            return false;
        }
        current_ = reverse_.get();
    }
    return true;
}
