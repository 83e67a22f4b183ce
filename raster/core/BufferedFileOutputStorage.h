// BufferedFileOutputStorage: an output storage over a C runtime stream the caller opened for
// binary writing; the scan program writes every output file through one. The storage takes
// the stream over and closes it.
#pragma once

#include "Bufferable.h"
#include "OutputStorage.h"
#include "PosixFile.h"

class BufferedFileOutputStorage : public OutputStorage, public Bufferable, public PosixStorage<PosixFile>, public Namable {
public:
    explicit BufferedFileOutputStorage(FILE* file);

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
    // A BufferedFileInputStorage opened on the name; made over a caller's stream there is no
    // name, and it stays closed.
    InputStorage* input_storage() override;

    int buffer_size() override { return part_.buffer_size(); }
    int set_buffer_size(int size) override { return part_.set_buffer_size(size); }
    bool flush() override { return part_.flush_stream(); }

    std::string name() override { return name_; }

private:
    std::string name_;
};
