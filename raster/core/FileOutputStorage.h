// FileOutputStorage: an output storage on a file it creates by name, written without a buffer
// of its own (put a buffer decorator on it for small writes); the PDF writers open their target
// and temporary files this way.
#pragma once

#include <string>

#include "FileBase.h"
#include "OutputStorage.h"
#include "PosixFile.h"
#include "Bufferable.h"

class FileOutputStorage : public OutputStorage, public PosixStorage<PosixLowLevelFile>, public Namable {
public:
    // Creates name, truncating an existing file. Throws FileBase::file_open_error
    // ("FileOutputStorage::FileOutputStorage()") when it cannot.
    explicit FileOutputStorage(const char* name);
    explicit FileOutputStorage(const std::string& name);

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
    // A FileInputStorage opened on the same name (closed when that fails).
    InputStorage* input_storage() override;

    std::string name() override { return name_; }

private:
    std::string name_;
};
