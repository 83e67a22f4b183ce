// BufferedFileOutputStorage: an output storage over a C runtime stream the caller opened for
// binary writing; the scan program writes every output file through one. The storage takes
// the stream over and closes it.
#pragma once

#include "Bufferable.h"
#include "PosixFile.h"
#include "PosixStorage.h"

class BufferedFileOutputStorage : public PosixOutputStorage<PosixFile>, public Bufferable, public Namable {
public:
    explicit BufferedFileOutputStorage(FILE* file);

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
