// RstReadCode: serves the bytes of an input storage as chunks of coded data, one chunk per
// `read`, from the storage's position to its end (or for a given number of bytes).
#pragma once

#include "RstInputOwningRead.h"
#include "RstReadData.h"

class RstReadCode : public RstReadData {
public:
    static constexpr int kDefaultChunk = 8192;

    // From the storage's position to its end. None after reporting -2 "RstReadCode::create()"
    // (missing or closed storage, a chunk size below 1). The storage stays the caller's.
    static RstReadCode* create(InputStorage* storage, int chunk_size, const RstHeader& header, bool bit_reverse);
    static RstReadCode* create(InputStorage* storage, const RstHeader& header, bool bit_reverse);
    // Exactly data_size bytes from the storage's position, in chunks of 8192.
    static RstReadCode* create(InputStorage* storage, const RstHeader& header, int data_size, bool bit_reverse);

    bool initiate() override;
    int read(unsigned char* buffer) override;
    // Coded data has no lines to skip: a count other than 0 reports -5 "RstReadCode::skip()".
    int skip(int count) override;
    void reset() override;
    int read_size() override { return chunk_size_; }

private:
    RstReadCode(InputStorage* storage, int chunk_size, const RstHeader& header, bool bit_reverse);
    RstReadCode(InputStorage* storage, const RstHeader& header, int data_size, bool bit_reverse);

    int chunk_size_;
};

// Coded readers over a storage the caller gives away: the stage deletes it when freed, and a
// failed creation deletes it at once. chunk_size 0 means 8192.
RstInputOwningRead<RstReadCode>* rst_create_input_owning_code_read(InputStorage* storage, const RstHeader& header,
                                                                   bool bit_reverse, int chunk_size = 0);
RstInputOwningRead<RstReadCode>* rst_create_input_owning_code_read(InputStorage* storage, const RstHeader& header,
                                                                   int data_size, bool bit_reverse);
