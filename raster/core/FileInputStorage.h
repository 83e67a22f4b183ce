// FileInputStorage: an input storage on a file opened by name, read without a buffer of its
// own; made by the input_storage of a FileOutputStorage.
#pragma once

#include <string>

#include "Bufferable.h"
#include "PosixFile.h"
#include "PosixStorage.h"

class FileInputStorage : public PosixInputStorage<PosixLowLevelFile>, public Namable {
public:
    FileInputStorage() = default;

    // Closes any previous file first; false when name is missing or cannot be opened.
    bool open(const std::string& name);

    // A read error (not the end of the file) reports -11 "PosixLowLevelIO::read()".
    int read(void* buffer, int length) override { return PosixLowLevelIO::read(part_, buffer, length); }
    // Clamped to 0..size; 0 when the seek fails.
    int seek(int position) override;
    // Target size + offset within 0..size; the result is the new position minus the size.
    int seek_from_end(int offset) override;

    std::string name() override { return name_; }

private:
    std::string name_;
};
