// BufferedFileInputStorage: an input storage over a C runtime stream opened by name, made by
// the input_storage of a BufferedFileOutputStorage to read the same file again.
#pragma once

#include "Bufferable.h"
#include "InputStorage.h"
#include "PosixFile.h"

class BufferedFileInputStorage : public InputStorage, public PosixStorage<PosixFile>, public Bufferable, public Namable {
public:
    // An unopened storage; a buffer size above 0 is applied when open succeeds.
    explicit BufferedFileInputStorage(int buffer_size = 0) : wanted_buffer_size_(buffer_size) {}

    // Closes any previous file first; false when name is missing or cannot be opened.
    bool open(const std::string& name);

    bool is_closed() override { return !part_.is_open(); }
    void close() override { part_.close(); }
    int get() override { return part_.get(); }
    // A read error (not the end of the file) reports -11 "PosixFile::read()".
    int read(void* buffer, int length) override { return part_.read(buffer, length, this); }
    int tell() override { return part_.tell(); }
    int move(int delta) override { return part_.move(delta); }
    int size() override { return part_.size(); }
    bool rewind() override { return part_.rewind(); }
    bool seek_end() override { return part_.seek_end(); }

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
