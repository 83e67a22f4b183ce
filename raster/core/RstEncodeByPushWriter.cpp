// RstEncodeByPushWriter: code pending in memory, delivered block by block; the memory is
// rewound whenever everything has gone out, so it stays near the code of the lines in flight.
#include "RstEncodeByPushWriter.h"

#include <new>

#include "MemoryInputStorage.h"
#include "RstContext.h"
#include "RstStatus.h"

RstEncodeByPushWriter::RstEncodeByPushWriter(RstRead* source) : RstProcess(source), memory_(kChunk) {}

RstEncodeByPushWriter::~RstEncodeByPushWriter() {
    drop_writer();
    line_.reset();
}

void RstEncodeByPushWriter::drop_writer() {
    if (writer_) writer_->release();
    writer_ = nullptr;
}

bool RstEncodeByPushWriter::initiate() {
    int size = first_input()->read_size();
    line_.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstEncodeByPushWriter::initialize()", this);
        return false;
    }
    writer_ = make_push_writer();
    if (!writer_) return false;
    block_size_ = block_size();
    // What the push writer wrote when it was made (a file header, say) is pending already.
    pending_ = memory_.tell();
    delivered_ = 0;
    return true;
}

int RstEncodeByPushWriter::read(unsigned char* buffer) {
    if (!writer_) return 0;
    RstRead* src = first_input();
    int line_size = src->read_size();
    while (pending_ == 0) {
        if (src->read(line_.get()) != line_size) return 0;
        if (writer_->write(line_.get()) != line_size) return 0;
        pending_ = memory_.tell();
    }
    MemoryInputStorage view(memory_.block());
    view.seek(delivered_);
    if (pending_ > block_size_) {
        int n = view.read(buffer, block_size_);
        delivered_ += n;
        pending_ -= n;
        return n;
    }
    int n = view.read(buffer, pending_);
    pending_ = 0;
    delivered_ = 0;
    memory_.rewind();
    return n;
}

int RstEncodeByPushWriter::skip(int) {
    rst_report(RST_ERROR_NOT_POSSIBLE, "RstEncodeByPushWriter::skip()", this);
    return 0;
}

void RstEncodeByPushWriter::reset() {
    source_reset();
    drop_writer();
    memory_.rewind();
    writer_ = make_push_writer();
    delivered_ = 0;
    pending_ = memory_.tell();
}
