// The whole-file replacement of the device's state files.
#include "state_file.h"

#include <cstdio>

#include "win/plat.h"

namespace m714e::device {

bool replaceStateFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    plat::createOwnerDirectories(file.parent_path(), ec);
    const auto part = std::filesystem::path(file.string() + ".tmp");
    FILE* out = plat::createOwnerFile(part);
    if (!out) return false;
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (std::fclose(out) != 0 || !whole) {
        std::filesystem::remove(part, ec);
        return false;
    }
    std::filesystem::rename(part, file, ec);
    return !ec;
}

}  // namespace m714e::device
