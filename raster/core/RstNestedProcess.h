// RstNestedProcess: cuts a source into sections that consumers read one after another (the
// TIFF strip and tile writer makes one writer per section); each `start_section` opens the
// next section, which `read` then delivers in lines (raw) or bytes of coded data (code).
#pragma once

#include <cstdint>

#include "RstCodeBuffer.h"
#include "RstRead.h"

class RstNestedProcess : public RstProcess {
public:
    // Opens the next section of size lines or bytes; false when there is none.
    virtual bool start_section(int size);
    // With two consumers, the first (the strip writer) letting go first releases the second
    // (the writer of the current section), then the release rules.
    void detach(RstRoot* other) override;
    int read_size() override { return first_input()->read_size(); }

protected:
    explicit RstNestedProcess(RstRead* source) : RstProcess(source) {}
};

class RstNestedProcessRaw : public RstNestedProcess {
public:
    // None after reporting -2 "RstNestedProcessRaw::create()" (no source, lines below 1).
    static RstNestedProcessRaw* create(RstRead* source, int lines);

    // The source's header with the height of the current section.
    void header(RstHeader& out) override;
    bool start_section(int lines) override;
    int read(unsigned char* buffer) override;
    int skip(int count) override;
    // Restarts the current section.
    void reset() override;

private:
    RstNestedProcessRaw(RstRead* source, int lines);

    uint32_t section_size_;
    uint32_t section_left_ = 0;
    uint32_t lines_left_;
};

class RstNestedProcessCode : public RstNestedProcess {
public:
    // None after reporting -2 "RstNestedProcessCode::create()" (no source, negative size).
    static RstNestedProcessCode* create(RstRead* source, int bytes);

    void header(RstHeader& out) override { source_header(out); }
    bool start_section(int bytes) override;
    // Up to read_size() bytes of the current section, fewer when the coded data ends.
    int read(unsigned char* buffer) override;
    int skip(int) override { return 0; }
    // Restarts the section count and the source; bytes already buffered stay.
    void reset() override;

private:
    RstNestedProcessCode(RstRead* source, int bytes);

    int section_size_;
    int section_left_;
    RstCodeBuffer code_;
};
