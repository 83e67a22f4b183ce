// What the interface-definition compiler writes from a definition file: the C++ header of its
// interfaces and the source defining their identifiers (the type library's description is
// typelib::write's).
#pragma once

#include <string>

#include "idl_parser.h"

namespace m714e::idl {

// `base`: the definition file's name without folder and extension, which the outputs name.
std::string headerText(const Definitions& d, const std::string& base);
std::string identifiersText(const Definitions& d, const std::string& base);

}  // namespace m714e::idl
