// MENU and MENUEX resources: the menu templates LoadMenuW and LoadMenuIndirectW read.
#pragma once

#include <cstdint>
#include <vector>

#include "rc_cursor.h"

namespace rc {

// Reads what follows "name MENU" (or MENUEX) up to its END and returns the template's bytes;
// `language` changes when the menu has its own LANGUAGE statement.
std::vector<uint8_t> parseMenu(Cursor& in, const Token& keyword, bool extended, uint16_t& language);

}  // namespace rc
