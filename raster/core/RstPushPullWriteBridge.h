// RstPushPullWriteBridge: a writer stage that pulls lines from its source and pushes them into
// a push writer; each `write` pushes lines until code reaches the output storage.
#pragma once

#include <memory>

#include "OutputStorage.h"
#include "RstPushWrite.h"
#include "RstWrite.h"

class RstPushPullWriteBridge : public RstWrite {
public:
    // storage: the one the push writer writes to, watched to see progress. Until the bridge
    // is initiated the push writer stays the caller's (who deletes it when no bridge comes
    // back); from then on the bridge owns it. None after reporting -2
    // "RstPushPullWriteBridge::create()" (missing source, push writer or storage).
    static RstPushPullWriteBridge* create(RstRead* source, RstPushWrite* writer, OutputStorage* storage);

    ~RstPushPullWriteBridge() override;
    void header(RstHeader& out) override { writer_->header(out); }
    // -1 "RstPushPullWriteBridge::initiate()" when the line buffer cannot be had.
    bool initiate() override;
    // Bytes that reached the storage; 0 once the source is exhausted and nothing more came.
    int write() override;

private:
    RstPushPullWriteBridge(RstRead* source, RstPushWrite* writer, OutputStorage* storage);

    int line_size_;
    std::unique_ptr<unsigned char[]> line_;
    RstPushWrite* writer_;
    bool owns_writer_ = false;
    OutputStorage* storage_;
};
