// The private headers of the JBIG readers: they open a T.85 or T.43 decoder channel on a
// storage, describe the lines it will deliver and hold the channel until a reader takes it.
#pragma once

#include <cstdint>

#include "CodecStream.h"
#include "RstEncodeJBIGOption.h"
#include "RstHeader.h"
#include "RstPrivateHeader.h"

class InputStorage;

class RstJBIGHeader : public RstPrivateHeader {
public:
    int32_t width = 0;
    int32_t height = 0;  // lines the reader will deliver
    int32_t status = 1;  // 1 good, 0 or less a failure, above 1 a warning
    RstHeader header;
};

class RstJBIGT85Header : public RstJBIGHeader, public RstJBIGTypes {};

class RstJBIGT43Types {};

class RstJBIGT43Header : public RstJBIGHeader, public RstJBIGT43Types, public RstJBIGTypes {
public:
    int32_t resolution = 0;
};

class RstReadJBIGT85Header : public RstJBIGT85Header {
public:
    // Opens the channel at the storage's position; a failure is status -1 with the storage back
    // where it was, -14 for a stream coded in resolution layers (DL or D above 0).
    explicit RstReadJBIGT85Header(InputStorage* storage);
    ~RstReadJBIGT85Header() override;
    // The channel, given up to the caller.
    CodecStream* take_channel();

private:
    CodecStream* channel_ = nullptr;
};

class RstReadJBIGT43Header : public RstJBIGT43Header {
public:
    // As the T.85 header; bits, samples and colour type from the stream's T.43 type (none for a
    // type outside the six the library writes), a 256-entry colour map from its palette.
    explicit RstReadJBIGT43Header(InputStorage* storage);
    ~RstReadJBIGT43Header() override;
    CodecStream* take_channel();

private:
    CodecStream* channel_ = nullptr;
};
