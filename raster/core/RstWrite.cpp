// RstWrite: header forwarding and the write-status report.
#include "RstWrite.h"

#include "RstContext.h"

void RstWrite::header(RstHeader& out) { source()->header(out); }

RstRead* RstWrite::source() const {
    return inputs().empty() ? nullptr : static_cast<RstRead*>(inputs().front());
}

int RstWrite::report_write_status(int status, const char* text) {
    write_status_ = status;
    if (RstContext* context = rst_context()) context->report(this, write_status_, text);
    return write_status_;
}
