// ByteArrayInputStorage: reads a byte range the caller holds (or a private copy of it); the
// scan program hands every scanned page to the library this way.
#pragma once

#include "InputStorage.h"

// A data-and-size record; with owns set, the holder frees data.
struct OwnedBytes {
    const unsigned char* data = nullptr;
    int size = 0;
    bool owns = false;
};

class ByteArrayInputStorage : public InputStorage {
public:
    // Reads size bytes at data without copying; data must outlive the storage.
    ByteArrayInputStorage(const void* data, int size);
    ByteArrayInputStorage(const void* begin, const void* end);
    // Reads a private copy of source; a copy that cannot be allocated leaves the storage closed.
    explicit ByteArrayInputStorage(const OwnedBytes& source);
    ~ByteArrayInputStorage() override;
    ByteArrayInputStorage(const ByteArrayInputStorage&) = delete;
    ByteArrayInputStorage& operator=(const ByteArrayInputStorage&) = delete;

    bool is_closed() override { return current_ == nullptr; }
    // Forgets the range; an owned copy stays until destruction.
    void close() override;
    int get() override;
    int read(void* buffer, int length) override;
    int skip(int count) override;
    int tell() override { return static_cast<int>(current_ - begin_); }
    int move(int delta) override;
    int size() override { return static_cast<int>(end_ - begin_); }
    bool rewind() override;
    bool seek_end() override;
    int seek(int position) override;
    int seek_from_end(int offset) override;

private:
    void set_range(const unsigned char* begin, int size);

    const unsigned char* current_ = nullptr;
    const unsigned char* begin_ = nullptr;
    const unsigned char* end_ = nullptr;
    OwnedBytes owned_;
};

// What the byte-array raw reader keeps to make its storage: a range, or a record to copy.
class ByteArrayInputCreator {
public:
    ByteArrayInputCreator(const void* data, int size) : data_(data), size_(size) {}
    explicit ByteArrayInputCreator(const OwnedBytes* copy_source) : copy_source_(copy_source) {}

    // A new storage owned by the caller, or none when it cannot be allocated.
    InputStorage* create() const;

private:
    const void* data_ = nullptr;
    int size_ = 0;
    const OwnedBytes* copy_source_ = nullptr;
};
