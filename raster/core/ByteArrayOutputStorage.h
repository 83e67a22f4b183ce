// ByteArrayOutputStorage: writes into a fixed buffer the caller holds; writing is cut at its
// capacity, and skipped bytes keep what the buffer held.
#pragma once

#include "OutputStorage.h"

class ByteArrayOutputStorage : public OutputStorage {
public:
    // data (capacity bytes) must outlive the storage and the input storages it hands out.
    ByteArrayOutputStorage(void* data, int capacity);

    bool is_closed() override { return current_ == nullptr; }
    void close() override;
    int put(int byte) override;
    int write(const void* buffer, int length) override;
    int skip(int count) override;
    int tell() override { return static_cast<int>(current_ - begin_); }
    int size() override { return static_cast<int>(high_ - begin_); }
    bool rewind() override;
    bool seek_end() override;
    int move(int delta) override;
    int seek(int position) override;
    int seek_from_end(int offset) override;
    // A ByteArrayInputStorage over the bytes written so far (not the whole capacity, whose
    // unwritten part is not ours to expose); none when it cannot be allocated.
    InputStorage* input_storage() override;

private:
    void advance(int n);

    unsigned char* current_;
    unsigned char* begin_;
    unsigned char* end_;
    unsigned char* high_;
};
