// RstReinterpret: the geometry check.
#include "RstReinterpret.h"

#include <new>

#include "RstContext.h"
#include "RstCreateGuard.h"
#include "RstStatus.h"

RstReinterpret* RstReinterpret::create(RstRead* source, const RstHeader& header) {
    RstCreateGuard guard(source);
    if (!source) {
        rst_report(RST_ERROR_ARGUMENT, "RstReinterpret::create()");
        return nullptr;
    }
    RstHeader h(source);
    if (h.height != header.height || h.line_size() != header.line_size()) {
        rst_report(RST_ERROR_ARGUMENT, "RstReinterpret::create()");
        return nullptr;
    }
    return rst_create_end(new (std::nothrow) RstReinterpret(source, header), guard);
}
