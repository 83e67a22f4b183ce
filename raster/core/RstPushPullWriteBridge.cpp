// RstPushPullWriteBridge: the push loop.
#include "RstPushPullWriteBridge.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstPushPullWriteBridge::RstPushPullWriteBridge(RstRead* source, RstPushWrite* writer, OutputStorage* storage)
    : RstWrite(source), line_size_(source->read_size()), writer_(writer), storage_(storage) {}

RstPushPullWriteBridge* RstPushPullWriteBridge::create(RstRead* source, RstPushWrite* writer,
                                                       OutputStorage* storage) {
    RstCreateGuard guard(source);
    if (!source || !writer || !storage) {
        rst_report(RST_ERROR_ARGUMENT, "RstPushPullWriteBridge::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstPushPullWriteBridge(source, writer, storage), guard);
}

RstPushPullWriteBridge::~RstPushPullWriteBridge() {
    line_.reset();
    if (owns_writer_) writer_->release();
}

bool RstPushPullWriteBridge::initiate() {
    line_.reset(new (std::nothrow) unsigned char[line_size_ > 0 ? line_size_ : 1]);
    if (!line_) {
        rst_report(RST_ERROR_MEMORY, "RstPushPullWriteBridge::initiate()", this);
        return false;
    }
    owns_writer_ = true;
    return true;
}

int RstPushPullWriteBridge::write() {
    int start = storage_->tell();
    // Encoders hold code back until they have enough; keep pushing until some came out.
    while (storage_->tell() == start) {
        if (source()->read(line_.get()) != line_size_) break;
        if (writer_->write(line_.get()) == 0) break;
    }
    return storage_->tell() - start;
}
