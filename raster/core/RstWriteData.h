// RstWriteData: base of the storage-backed writers (raw lines and coded chunks); puts a write
// buffer and bit reversal in front of the target storage at initiate and flushes them when
// the writer is let go.
#pragma once

#include <memory>

#include "BitReverse.h"
#include "OutputStorage.h"
#include "OutputStorageBuffer.h"
#include "RstWrite.h"

class RstWriteData : public RstWrite {
public:
    // `end`: frees the line buffer, flushes and drops the decorators, then the release rules.
    // A flush that did not reach the target reports -11 "RstWriteData::end() - can't write
    // data." once the stage graph has been dealt with, so a failing flush never keeps the
    // chain alive.
    void detach(RstRoot* other) override;
    // Builds the decorators. False after reporting -1 "RstWriteData::initiate()".
    bool initiate() override;

protected:
    RstWriteData(RstRead* source, OutputStorage* storage, bool bit_reverse, int buffer_size);

    OutputStorage* current() const { return current_; }
    // True when the target is a memory storage, where a move costs nothing.
    bool target_in_memory() const;

    std::unique_ptr<unsigned char[]> line_buffer_;

private:
    bool bit_reverse_;
    int buffer_size_;
    std::unique_ptr<OutputStorageBuffer> buffer_;
    std::unique_ptr<BitReverseOutput<OutputStorage>> reverse_;
    OutputStorage* target_;
    OutputStorage* current_;
};
