// MemoryInputStorage: reads the chunked block of a MemoryOutputStorage, sharing it; the written
// size is read from the block each time, so bytes appended later become readable.
#pragma once

#include "InputStorage.h"
#include "RstByteBuffer.h"
#include "RstCountedPtr.h"

class MemoryOutputStorage;

class MemoryInputStorage : public InputStorage {
public:
    explicit MemoryInputStorage(MemoryOutputStorage& output);
    explicit MemoryInputStorage(const RstCountedPtr<RstByteBuffer>& block);

    // Only is_closed consults the flag.
    bool is_closed() override { return closed_; }
    void close() override { closed_ = true; }
    int get() override;
    int read(void* buffer, int length) override;
    int tell() override { return position_; }
    int move(int delta) override;
    int size() override { return block_->size(); }
    bool rewind() override;
    bool seek_end() override;

private:
    int position_ = 0;
    bool closed_ = false;
    RstCountedPtr<RstByteBuffer> block_;
};
