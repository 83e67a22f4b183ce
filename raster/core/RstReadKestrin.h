// RstReadKestrin: a reader stage over one codec object, which it owns; the codec object pulls
// its input from the reader's source stage through an upstream record the reader hands it,
// and each `read` asks the codec object for one line.
#pragma once

#include <cstdint>
#include <memory>

#include "CodecStream.h"
#include "RstHeader.h"
#include "RstRead.h"

class RstReadKestrin : public RstProcess {
public:
    ~RstReadKestrin() override;
    // From the codec object's header record, taken on first use; a failed record reports its
    // status with "RstReadKestrin::header()".
    void header(RstHeader& out) override;
    // 0 once the header's height of lines came; a codec result other than 1 is reported with
    // "RstReadKestrin::read()".
    int read(unsigned char* line) override;
    // Not possible for a plain codec reader: -5 "RstReadKestrin::reset()".
    void reset() override;
    int read_size() override;

protected:
    explicit RstReadKestrin(RstRead* source);
    // The record the codec object reads the source through; it stays the reader's.
    CodecStream* upstream();
    // Takes the object over, releasing the one held before.
    void set_codec(CodecStream* codec);
    CodecStream* codec() const { return codec_; }
    void release_codec();

private:
    struct Upstream {
        CodecStream base;
        RstReadKestrin* reader;
    };
    static int upstream_header(CodecStream* self, void* description);
    static int upstream_read(CodecStream* self, unsigned char* line);
    static int upstream_release(CodecStream* self);
    bool take_header();

    Upstream upstream_;
    CodecStream* codec_ = nullptr;
    bool header_taken_ = false;
    RstHeader header_;
    uint32_t lines_read_ = 0;
    std::unique_ptr<unsigned char[]> planar_table_;
};
