// RstWrite: a sink stage that pulls its source and puts the result on an output storage, one
// unit per `write` call, until `write` returns 0.
#pragma once

#include "RstRead.h"

class RstWrite : public RstRoot {
public:
    RstWrite() = default;
    explicit RstWrite(RstRead* source) : RstRoot(source) {}

    // The source's header.
    void header(RstHeader& out) override;
    // Writes the next unit and returns the bytes written; 0 when nothing is left or the write
    // failed.
    [[nodiscard]] virtual int write() = 0;

    int write_status() const { return write_status_; }

protected:
    // Stores status as the write status and reports it; the report may rewrite the stored
    // value. Returns the value found afterwards: the writer stops when it is 0 or less.
    [[nodiscard]] int report_write_status(int status, const char* text);

    RstRead* source() const;

    int write_status_ = 1;
};
