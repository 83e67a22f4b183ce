// RstWriteCode: copies the chunks of a coded source to an output storage, one chunk per
// `write`, through a write buffer of 8192 bytes.
#pragma once

#include "RstWriteData.h"

class RstWriteCode : public RstWriteData {
public:
    // None after reporting -2 "RstWriteCode::create()" (missing source or storage, closed
    // storage). The source's encode type is not examined. The storage stays the caller's.
    static RstWriteCode* create(RstRead* source, OutputStorage* storage, bool bit_reverse);

    bool initiate() override;
    // Bytes written; 0 when the source is exhausted or a write fell short (-11).
    int write() override;

private:
    RstWriteCode(RstRead* source, OutputStorage* storage, bool bit_reverse);
};
