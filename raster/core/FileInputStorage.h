// FileInputStorage: an input storage on a file opened by name, read without a buffer of its
// own; made by the input_storage of a FileOutputStorage.
#pragma once

#include <string>

#include "InputStorage.h"
#include "PosixFile.h"
#include "Bufferable.h"

class FileInputStorage : public PosixStorage<PosixLowLevelFile>, public InputStorage, public Namable {
public:
    FileInputStorage() = default;

    // Closes any previous file first; false when name is missing or cannot be opened.
    bool open(const std::string& name);

    bool is_closed() override { return !part_.is_open(); }
    void close() override { part_.close(); }
    int get() override { return part_.get(); }
    // A read error (not the end of the file) reports -11 "PosixLowLevelIO::read()".
    int read(void* buffer, int length) override { return PosixLowLevelIO::read(part_, buffer, length); }
    int tell() override { return part_.tell(); }
    int move(int delta) override { return part_.move(delta); }
    int size() override { return part_.size(); }
    bool rewind() override { return part_.rewind(); }
    bool seek_end() override { return part_.seek_end(); }
    // Clamped to 0..size; 0 when the seek fails.
    int seek(int position) override;
    // Target size + offset within 0..size; the result is the new position minus the size.
    int seek_from_end(int offset) override;

    std::string name() override { return name_; }

private:
    std::string name_;
};
