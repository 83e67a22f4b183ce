// The device's state files are replaced whole: written under a name of their own beside the file
// and renamed over it, owner-only, so a device killed at any moment leaves the old file or the
// new one. Not flushed to the disk: the device's store need outlive its process, not the machine.
#pragma once

#include <filesystem>
#include <string_view>

namespace m714e::device {

// False when the file could not be written or put in place (the old one then stays).
bool replaceStateFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace m714e::device
