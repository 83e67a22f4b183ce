// FileOutputStorage: an output storage on a file it creates by name, written without a buffer
// of its own (put a buffer decorator on it for small writes); the PDF writers open their target
// and temporary files this way.
#pragma once

#include <string>

#include "FileBase.h"
#include "Bufferable.h"
#include "PosixFile.h"
#include "PosixStorage.h"

class FileOutputStorage : public PosixOutputStorage<PosixLowLevelFile>, public Namable {
public:
    // Creates name, truncating an existing file. Throws FileBase::file_open_error
    // ("FileOutputStorage::FileOutputStorage()") when it cannot.
    explicit FileOutputStorage(const char* name);
    explicit FileOutputStorage(const std::string& name);

    // A FileInputStorage opened on the same name (closed when that fails).
    InputStorage* input_storage() override;

    std::string name() override { return name_; }

private:
    std::string name_;
};
