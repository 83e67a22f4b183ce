// The named objects' files under the host root, for tests that check none is left behind (the
// folder's dot files are its lock, not objects).
#pragma once

#include <cstddef>
#include <filesystem>
#include <system_error>

#include "win/plat.h"

inline size_t namedObjectFiles() {
    std::error_code ec;
    size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(plat::hostRoot() / "objects", ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        if (!it->path().filename().string().starts_with(".")) ++n;
    return n;
}
