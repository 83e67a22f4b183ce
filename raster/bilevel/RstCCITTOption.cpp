// CCITT coding options: cloning.
#include "RstCCITTOption.h"

#include <new>

#include "RstContext.h"
#include "RstStatus.h"

namespace {
template <class T>
RstCodingOption* clone_of(const T& option, const char* text) {
    T* copy = new (std::nothrow) T(option);
    if (!copy) rst_report(RST_ERROR_MEMORY, text);
    return copy;
}
}  // namespace

RstCodingOption* RstMHOption::clone() const { return clone_of(*this, "RstMHOption::clone()"); }
RstCodingOption* RstMROption::clone() const { return clone_of(*this, "RstMROption::clone()"); }
RstCodingOption* RstMMROption::clone() const { return clone_of(*this, "RstMMROption::clone()"); }
