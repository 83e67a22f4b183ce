// BufferedFileInputStorage: an input storage over a C runtime stream opened by name, made by
// the input_storage of a BufferedFileOutputStorage to read the same file again.
#pragma once

#include "Bufferable.h"
#include "PosixFile.h"
#include "PosixStorage.h"

class BufferedFileInputStorage : public PosixInputStorage<PosixFile>, public Bufferable, public Namable {
public:
    // An unopened storage; a buffer size above 0 is applied when open succeeds.
    explicit BufferedFileInputStorage(int buffer_size = 0) : wanted_buffer_size_(buffer_size) {}

    // Closes any previous file first; false when name is missing or cannot be opened.
    bool open(const std::string& name);

    // A read error (not the end of the file) reports -11 "PosixFile::read()".
    int read(void* buffer, int length) override { return part_.read(buffer, length, this); }

    int buffer_size() override { return part_.buffer_size(); }
    int set_buffer_size(int size) override { return part_.set_buffer_size(size); }
    // Primes the stream's buffer without moving: true when at least one byte came and the
    // storage could move back over all of them.
    bool flush() override;

    std::string name() override { return name_; }

private:
    int wanted_buffer_size_;
    std::string name_;
};
