// RstEncodeByPushWriter: a processing stage that runs a push writer into memory and serves the
// code it produces as coded data; each `read` pushes source lines until code is pending and
// then hands out at most one block of it.
#pragma once

#include <memory>

#include "MemoryOutputStorage.h"
#include "RstPushWrite.h"
#include "RstRead.h"

class RstEncodeByPushWriter : public RstProcess {
public:
    ~RstEncodeByPushWriter() override;

    // -1 "RstEncodeByPushWriter::initialize()" when the line buffer cannot be had; false when
    // no push writer could be made.
    bool initiate() override;
    // The next block of code (at most block_size() bytes); 0 once the source or the push
    // writer has ended.
    int read(unsigned char* buffer) override;
    // Code cannot be skipped: -5 "RstEncodeByPushWriter::skip()".
    int skip(int count) override;
    // Starts encoding again with a new push writer.
    void reset() override;
    int read_size() override { return block_size_; }

protected:
    static constexpr int kChunk = 8192;

    explicit RstEncodeByPushWriter(RstRead* source);

    // A new push writer writing into memory(), initiated, or none.
    virtual RstPushWrite* make_push_writer() = 0;
    // The largest chunk `read` delivers.
    virtual int block_size() = 0;

    MemoryOutputStorage& memory() { return memory_; }

private:
    void drop_writer();

    MemoryOutputStorage memory_;
    std::unique_ptr<unsigned char[]> line_;
    int delivered_ = 0;
    int pending_ = 0;
    int block_size_ = 0;
    RstPushWrite* writer_ = nullptr;
};
