// The JBIG options' encode types and copies.
#include "RstEncodeJBIGOption.h"

#include <new>

#include "RstContext.h"
#include "RstHeader.h"
#include "RstStatus.h"

int RstEncodeJBIGT85Option::encode_type() const { return RST_ENCODE_JBIG_T85; }
int RstEncodeJBIGT43Option::encode_type() const { return RST_ENCODE_JBIG_T43; }

RstEncodeJBIGT85Option* RstEncodeJBIGT85Option::clone() const {
    auto* copy = new (std::nothrow) RstEncodeJBIGT85Option(*this);
    if (!copy) rst_report(RST_ERROR_MEMORY, "RstEncodeJBIGT85Option::clone()");
    return copy;
}

RstEncodeJBIGT43Option* RstEncodeJBIGT43Option::clone() const {
    auto* copy = new (std::nothrow) RstEncodeJBIGT43Option(*this);
    if (!copy) rst_report(RST_ERROR_MEMORY, "RstEncodeJBIGT43Option::clone()");
    return copy;
}
