// RstPushWriteKestrin: base of the push writers whose lines go into a function-style encoder
// (CodecStream) writing to the output storage through a byte stream record. A
// subclass opens the encoder and starts it with its description; the base counts lines,
// drops those past the height and closes the encoder on release.
#pragma once

#include <cstdint>

#include "RstByteStream.h"
#include "RstWriteKestrinHeader.h"
#include "RstPushWrite.h"

class RstPushWriteKestrin : public RstPushWrite {
public:
    static constexpr int kBufferSize = 8192;

    // The line's bytes when the encoder took it; 0 past the height (the encoder is not called)
    // or when it failed (a result other than 1 is reported with "RstPushWriteKestrin::write()").
    int write(const unsigned char* line) override;
    // Closes the encoder, which completes the coded data, then the byte stream, and deletes
    // the writer. An image cut short (fewer lines than the height and no earlier failure) is
    // reported as warning 3 "RstPushWriteKestrin::release()": its code is incomplete.
    void release() override;
    // Buffering and bit reversal, then the encoder through open_stream and describe. -1
    // "RstPushWriteKestrin::initiate()" when no encoder comes; an encoder status or a describe
    // result other than 1 is reported with the same text and fails the initiation at 0 or less.
    bool initiate() override;

protected:
    RstPushWriteKestrin(OutputStorage* storage, const RstHeader& header, int bit_reverse);
    ~RstPushWriteKestrin() override;

    // Opens the encoder over output_stream(); none only without memory.
    virtual CodecStream* open_codec_stream() = 0;
    // Starts the encoder with the subclass's description; 1 on success.
    virtual int describe(CodecStream* stream) = 0;
    // The byte stream over the current output storage, made once, on first use.
    RstByteStream* output_stream();

private:
    void close_all();

    CodecStream* stream_ = nullptr;
    RstByteStream* output_ = nullptr;
    int line_bytes_;
    uint32_t lines_written_ = 0;
    uint32_t height_;
    bool failed_ = false;
};
