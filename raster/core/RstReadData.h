// RstReadData: base of the storage-backed readers (raw lines and coded chunks); puts a window,
// a read buffer and bit reversal in front of the storage it is given, once, at initiate.
#pragma once

#include <memory>

#include "BitReverse.h"
#include "InputStorage.h"
#include "InputStorageBuffer.h"
#include "MovableInputStreamBound.h"
#include "RstHeader.h"
#include "RstRead.h"

class RstReadData : public RstRead {
public:
    void header(RstHeader& out) override { out = header_; }
    // Builds the decorators. False after reporting -1 "RstReadData::initiate()".
    bool initiate() override;

protected:
    // A window of exactly data_size bytes from the storage's current position.
    RstReadData(InputStorage* storage, const RstHeader& header, int data_size, bool bit_reverse,
                int buffer_size);
    // A window from the storage's current position to its end.
    RstReadData(InputStorage* storage, const RstHeader& header, bool bit_reverse, int buffer_size);

    InputStorage* current() const { return current_; }
    const RstHeader& stored_header() const { return header_; }

private:
    bool bit_reverse_;
    int buffer_size_;
    // Declared before the decorators that may stand on it, so it goes last.
    MovableInputStreamBound<> window_;
    std::unique_ptr<InputStorageBuffer> buffer_;
    std::unique_ptr<BitReverseInput<InputStorage>> reverse_;
    RstHeader header_;
    InputStorage* given_;
    InputStorage* current_;
};
