// RstRead: a stage that delivers its image one line (or one chunk of coded bytes) per `read`;
// with RstProcess (one source), RstCompose (several) and RstReadDecorator (a forwarding wrapper).
#pragma once

#include <memory>
#include <vector>

#include "RstRoot.h"

class RstRead : public RstRoot {
public:
    RstRead() = default;
    explicit RstRead(RstRead* source) : RstRoot(source) {}

    // Writes the next line into buffer (at least read_size() bytes) and returns its byte
    // count; 0 once the image is exhausted.
    [[nodiscard]] virtual int read(unsigned char* buffer) = 0;
    // Skips up to count lines and returns how many were skipped. The default reads them into
    // a buffer of its own (-1 "RstRead::skip()" when that cannot be allocated).
    [[nodiscard]] virtual int skip(int count);
    // Restarts delivery at the first line.
    virtual void reset() = 0;
    // The smallest buffer read accepts: 1024 for coded data, else one packed line.
    virtual int read_size();

private:
    std::unique_ptr<unsigned char[]> skip_buffer_;
};

class RstProcess : public RstRead {
public:
    explicit RstProcess(RstRead* source) : RstRead(source) {}

    // The first input, or none when the stage has no input any more.
    RstRead* source() const;
    RstRead* first_input() const { return static_cast<RstRead*>(inputs().front()); }

protected:
    // The forwarding operations of stages that pass their source's geometry or position on;
    // a stage's own header/skip/reset call these when it says so.
    void source_header(RstHeader& out);
    [[nodiscard]] int source_skip(int count);
    void source_reset();
};

class RstCompose : public RstRead {
public:
    // Links the sources in list order; the first is the primary source.
    explicit RstCompose(const std::vector<RstRead*>& sources);
};

// Forwards header, read, skip, reset and read_size to its source.
class RstReadDecorator : public RstProcess {
public:
    explicit RstReadDecorator(RstRead* source) : RstProcess(source) {}

    void header(RstHeader& out) override;
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    void reset() override;
    int read_size() override;
};
