// Internal service of the platform layer for host files written in one piece: the readers of a
// list or a state file see the old content or the new, never a mix, also when the writer is
// killed on the way. System code never includes this.
#pragma once

#include <filesystem>
#include <string_view>

#include "win/types.h"

namespace plat {

// Writes the bytes to a temporary owner-only file beside `file`, flushes it to the disk and
// renames it over `file`, making the missing folders owner-only. False (nothing replaced) on
// any failure.
WINBASEAPI bool writeOwnerFileWhole(const std::filesystem::path& file, std::string_view bytes);

}  // namespace plat
