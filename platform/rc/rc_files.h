// Resources whose bytes come from files beside the script (BITMAP, ICON, RCDATA "file", a
// numbered type with a file) or inline from the script (RCDATA and numbered types: BEGIN data END).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "rc_cursor.h"
#include "rc_model.h"

namespace rc {

// Where a resource statement's file is looked for: beside the script that names it, then in
// the include folders. Every file read is recorded for the dependency file.
struct ResourceFiles {
    std::vector<std::filesystem::path> includeDirs;
    std::vector<std::filesystem::path> read;

    std::vector<uint8_t> load(const Token& name);
};

// BEGIN data END: numbers as 16-bit words (32-bit with the L suffix), "strings" as their bytes
// and L"strings" as their UTF-16 units, without terminators; commas optional.
std::vector<uint8_t> parseInlineData(Cursor& in, const Token& start);

// A .bmp file's bitmap without its file header.
std::vector<uint8_t> bitmapResource(const std::vector<uint8_t>& file, const Token& name);

// An .ico file: one RT_ICON resource per image, numbered on from the set's last icon id, and the
// RT_GROUP_ICON directory naming them under `name`.
void addIconResources(const std::vector<uint8_t>& file, const Token& fileName, const ResourceName& name,
                      uint16_t language, ResourceSet& out);
// A .cur file: one RT_CURSOR resource per image, its hotspot before its image, numbered on from
// the set's last cursor id, and the RT_GROUP_CURSOR directory naming them under `name`.
void addCursorResources(const std::vector<uint8_t>& file, const Token& fileName, const ResourceName& name,
                        uint16_t language, ResourceSet& out);

}  // namespace rc
