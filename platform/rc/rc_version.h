// VERSIONINFO statements: the fixed file information and the blocks of string and variable
// values, laid out as the VS_VERSIONINFO resource.
#pragma once

#include <cstdint>
#include <vector>

#include "rc_cursor.h"

namespace rc {

// Parses what follows the VERSIONINFO keyword up to its END and returns the resource's bytes.
std::vector<uint8_t> parseVersionInfo(Cursor& in, const Token& keyword);

}  // namespace rc
