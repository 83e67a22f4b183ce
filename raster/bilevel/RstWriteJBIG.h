// The JBIG writers: RstWriteJBIGT85::create and RstWriteJBIGT43::create build a writer stage
// that pulls a source's lines and stores them coded as T.85 or T.43 in an output storage,
// through the push writers RstPushWriteT85 and RstPushWriteT43 (the JBIG channels behind an
// RstPushWriteKestrin). The header is written at creation, the code as lines arrive; release
// completes the push writer.
#pragma once

#include "OutputStorage.h"
#include "RstEncodeJBIGOption.h"
#include "RstPushWriteKestrin.h"
#include "RstWrite.h"
#include "RstWriteKestrinHeader.h"

class RstPushWriteT85 : public RstPushWriteKestrin {
public:
    // One-bit raw lines only. -2 (storage missing or closed) or -3 (another layout) with
    // "RstPushWriteT85:create()". No option: RstEncodeJBIGT85Option(128, 0, 0). reverse_bits
    // reverses the bits of every byte written (TIFF fill order 2).
    static RstPushWriteT85* create(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT85Option* option,
                                   int reverse_bits);

protected:
    CodecStream* open_codec_stream() override;
    int describe(CodecStream* stream) override;

private:
    RstPushWriteT85(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT85Option& option, int reverse_bits);
    RstEncodeJBIGT85Option option_;
    RstWriteKestrinHeader record_;
};

class RstPushWriteT43 : public RstPushWriteKestrin {
public:
    // Raw lines of 3-bit RGB, 3- or 4-bit CMYK, 8- or 24-bit ITU L*a*b* or 8-bit gray; -2 or -3
    // with "RstPushWriteT43::create()". No option: RstEncodeJBIGT43Option(128, 0, 200, 0).
    static RstPushWriteT43* create(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT43Option* option,
                                   int reverse_bits);

protected:
    CodecStream* open_codec_stream() override;
    int describe(CodecStream* stream) override;

private:
    RstPushWriteT43(OutputStorage* storage, const RstHeader& header, const RstEncodeJBIGT43Option& option, int reverse_bits);
    RstEncodeJBIGT43Option option_;
    RstWriteKestrinHeader record_;
};

class RstWriteJBIGT85 {
public:
    // -5 for a coded source (RstReadCode), -2 for no source or a missing or closed storage, both
    // with "RstWriteJBIGT85::create()"; then the push writer's checks.
    static RstWrite* create(RstRead* source, OutputStorage* storage, const RstEncodeJBIGT85Option* option, int reverse_bits);
};

class RstWriteJBIGT43 {
public:
    // As T.85, with "RstWriteJBIGT43::create()".
    static RstWrite* create(RstRead* source, OutputStorage* storage, const RstEncodeJBIGT43Option* option, int reverse_bits);
};
