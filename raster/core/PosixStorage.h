// PosixOutputStorage<Part> and PosixInputStorage<Part>: the storage calls that every file
// storage over a handle part (PosixFile, PosixLowLevelFile) answers alike, forwarded to the part
// the storage owns and closes on destruction. A storage adds what its kind does otherwise: how
// it opens, how it reads, its buffer.
#pragma once

#include "InputStorage.h"
#include "OutputStorage.h"

template <class Part>
class PosixOutputStorage : public OutputStorage {
public:
    bool is_closed() override { return !part_.is_open(); }
    void close() override { part_.close(); }
    int put(int byte) override { return part_.put(byte); }
    int write(const void* buffer, int length) override { return part_.write(buffer, length); }
    // Past the end the file grows by zero bytes; existing bytes are never overwritten.
    int skip(int count) override { return part_.skip(count); }
    int tell() override { return part_.tell(); }
    int size() override { return part_.size(); }
    bool rewind() override { return part_.rewind(); }
    bool seek_end() override { return part_.seek_end(); }
    int move(int delta) override { return part_.move(delta); }

protected:
    Part part_;
};

template <class Part>
class PosixInputStorage : public InputStorage {
public:
    bool is_closed() override { return !part_.is_open(); }
    void close() override { part_.close(); }
    int get() override { return part_.get(); }
    int tell() override { return part_.tell(); }
    int move(int delta) override { return part_.move(delta); }
    int size() override { return part_.size(); }
    bool rewind() override { return part_.rewind(); }
    bool seek_end() override { return part_.seek_end(); }

protected:
    Part part_;
};
