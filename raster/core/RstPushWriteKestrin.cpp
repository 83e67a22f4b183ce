// RstPushWriteKestrin: the line loop into a function-style encoder.
#include "RstPushWriteKestrin.h"

#include "RstContext.h"
#include "RstOutputByteStream.h"
#include "RstStatus.h"

RstPushWriteKestrin::RstPushWriteKestrin(OutputStorage* storage, const RstHeader& header, int bit_reverse)
    : RstPushWrite(storage, header, bit_reverse, kBufferSize), line_bytes_(header.line_size()), height_(header.height) {}

RstPushWriteKestrin::~RstPushWriteKestrin() { close_all(); }

RstByteStream* RstPushWriteKestrin::output_stream() {
    if (!output_) output_ = rstCreateStreamByDovrelOutputStorage(current());
    return output_;
}

void RstPushWriteKestrin::close_all() {
    if (stream_) {
        CodecStream* stream = stream_;
        stream_ = nullptr;
        const int status = stream->close(stream);
        if (status != 1 && !failed_ && lines_written_ < height_) {
            failed_ = true;
            rst_report(RST_WARNING_SHORT_DATA, "RstPushWriteKestrin::release()", this);
        }
    }
    if (output_) output_->close(output_);
    output_ = nullptr;
}

void RstPushWriteKestrin::release() {
    close_all();
    RstPushWrite::release();
}

bool RstPushWriteKestrin::initiate() {
    static const char kText[] = "RstPushWriteKestrin::initiate()";
    if (!RstPushWrite::initiate()) return false;
    stream_ = output_stream() ? open_codec_stream() : nullptr;
    if (!stream_) {
        failed_ = true;
        rst_report(RST_ERROR_MEMORY, kText, this);
        return false;
    }
    if (stream_->status != 1) {
        failed_ = stream_->status <= 0;
        rst_report(stream_->status, kText, this);
        if (failed_) return false;
    }
    const int status = describe(stream_);
    if (status != 1) {
        failed_ = status <= 0;
        rst_report(status, kText, this);
        if (failed_) return false;
    }
    return true;
}

int RstPushWriteKestrin::write(const unsigned char* line) {
    if (lines_written_ >= height_ || !stream_) return 0;
    // Encoders only read the row; the record's row slot is shared with the readers, which fill it.
    const int status = stream_->row(stream_, const_cast<unsigned char*>(line));
    if (status != 1) {
        if (status <= 0) failed_ = true;
        rst_report(status, "RstPushWriteKestrin::write()", this);
        if (status <= 0) return 0;
    }
    ++lines_written_;
    return line_bytes_;
}
