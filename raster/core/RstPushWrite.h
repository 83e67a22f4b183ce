// RstPushWrite: base of the encoders that are handed one line at a time and write code to a
// storage whenever they have some (the opposite direction of the pull pipeline); not a stage.
#pragma once

#include <memory>
#include <type_traits>

#include "BitReverse.h"
#include "OutputStorage.h"
#include "OutputStorageBuffer.h"
#include "RstHeader.h"
#include "RstOwnerPtr.h"

class RstPushWrite {
public:
    RstPushWrite(const RstPushWrite&) = delete;
    RstPushWrite& operator=(const RstPushWrite&) = delete;

    // Takes the next line: its size when accepted, 0 when no further line is accepted or the
    // line failed.
    [[nodiscard]] virtual int write(const unsigned char* line) = 0;
    virtual void header(RstHeader& out) { out = header_; }
    // Deletes the push writer; derived writers close their coder first.
    virtual void release() { delete this; }
    // Flushes the buffer decorator by deleting it, then drops the bit reversal.
    virtual ~RstPushWrite();
    // Runs initiate at most once (the flag is set first, as for stages).
    [[nodiscard]] virtual bool initiate_once();
    // Buffers and bit-reverses the storage as asked. False after reporting -1
    // "RstPushWrite::initiate()".
    [[nodiscard]] virtual bool initiate();

protected:
    // bit_reverse 1 reverses the bits of every byte written; buffer_size above 0 puts a
    // buffer in front of a storage that is not in memory.
    RstPushWrite(OutputStorage* storage, const RstHeader& header, int bit_reverse, int buffer_size);

    OutputStorage* current() const { return current_; }
    const RstHeader& stored_header() const { return header_; }

private:
    bool initiated_ = false;
    RstHeader header_;
    OutputStorage* current_;
    int bit_reverse_;
    int buffer_size_;
    std::unique_ptr<BitReverseOutput<OutputStorage>> reverse_;
    std::unique_ptr<OutputStorageBuffer> buffer_;
};

// The push-writer form of rst_create_end: an empty pointer reports -1 "rst_create_end()"; on
// success the pointer gives the writer up; on failure it keeps it and deletes it when it goes.
[[nodiscard]] bool rst_create_end_push(RstPushWrite* writer);

template <class T>
    requires std::is_base_of_v<RstPushWrite, T>
T* rst_create_end(RstOwnerPtr<T>& owner) {
    if (!rst_create_end_push(owner.get())) return nullptr;
    return owner.transfer();
}
