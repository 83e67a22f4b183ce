// RstWriteCode: chunk copying.
#include "RstWriteCode.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstWriteCode::RstWriteCode(RstRead* source, OutputStorage* storage, bool bit_reverse)
    : RstWriteData(source, storage, bit_reverse, 8192) {}

RstWriteCode* RstWriteCode::create(RstRead* source, OutputStorage* storage, bool bit_reverse) {
    RstCreateGuard guard(source);
    if (!source || !storage || storage->is_closed()) {
        rst_report(RST_ERROR_ARGUMENT, "RstWriteCode::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstWriteCode(source, storage, bit_reverse), guard);
}

bool RstWriteCode::initiate() {
    if (!RstWriteData::initiate()) return false;
    int size = source()->read_size();
    line_buffer_.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
    if (!line_buffer_) {
        rst_report(RST_ERROR_MEMORY, "RstWriteCode::initiate()", this);
        return false;
    }
    return true;
}

int RstWriteCode::write() {
    int n = source()->read(line_buffer_.get());
    if (n <= 0) return 0;
    int written = current()->write(line_buffer_.get(), n);
    if (written == n) return n;
    // The chunk is lost whatever an observer made of the status, so the writer stops either way.
    (void)report_write_status(RST_ERROR_IO, "RstWriteCode::write() - can't write.");
    return 0;
}
