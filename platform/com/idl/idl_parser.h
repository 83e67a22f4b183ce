// The interface language as the suite's servers write it: imported files and C++ quotes
// passed over, interfaces deriving from IUnknown, IDispatch or one another with their methods
// and parameter attributes, and one library of coclasses. Whatever else the language has is
// refused with its line, so that nothing is left out unnoticed.
#pragma once

#include <stdexcept>
#include <string>

#include "typelib_description.h"

namespace m714e::idl {

struct Error : std::runtime_error {
    Error(const std::string& file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what) {}
};

// What a definition file declares: the library (its interfaces those declared in the file, in
// order, whether inside the library block or before it).
struct Definitions {
    typelib::Library library;
    bool hasLibrary = false;
};

// Throws Error naming the line of the first thing it cannot take.
Definitions parse(const std::string& text, const std::string& fileName);

}  // namespace m714e::idl
