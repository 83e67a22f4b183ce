// Errors are printed as "file(line): error: message", the form editors and IDEs jump to.
#include "rc_error.h"

namespace rc {

static std::string describe(const Location& where, const std::string& message) {
    if (where.file.empty()) return "error: " + message;
    return where.file + "(" + std::to_string(where.line) + "): error: " + message;
}

Error::Error(const Location& where, const std::string& message)
    : std::runtime_error(describe(where, message)), where_(where), message_(message) {}

}  // namespace rc
