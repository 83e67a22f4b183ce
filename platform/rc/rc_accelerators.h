// ACCELERATORS and TOOLBAR resources: the accelerator table LoadAcceleratorsW reads and the
// toolbar record a frame builds its toolbar from.
#pragma once

#include <cstdint>
#include <vector>

#include "rc_cursor.h"

namespace rc {

// Reads what follows "name ACCELERATORS" up to its END: one 8-byte entry per key (flags, key,
// command, padding), the last entry's flags marked 0x80. `language` changes when the table has
// its own LANGUAGE statement.
std::vector<uint8_t> parseAccelerators(Cursor& in, const Token& keyword, uint16_t& language);

// Reads what follows "name TOOLBAR": the button size, then BUTTON id and SEPARATOR lines up to
// END, as the 16-bit record version 1, width, height, count and the ids (0 a separator).
std::vector<uint8_t> parseToolbar(Cursor& in, const Token& keyword, uint16_t& language);

}  // namespace rc
