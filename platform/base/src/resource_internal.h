// What the resource calls share: reading a module's compiled directory and choosing a language.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "win/resdir.h"
#include "win/resource.h"

namespace plat::res {

// A resource type or name as asked: an id, or an upper-cased name.
struct Key {
    bool isId = false;
    uint16_t id = 0;
    std::u16string name;
};
Key makeKey(LPCWSTR value);

struct Directory {
    const uint8_t* blob = nullptr;
    uint32_t size = 0;
    const Entry* entries = nullptr;
    uint32_t count = 0;
};
// The module's directory, checked for consistency; nullopt when it has none.
std::optional<Directory> directoryOf(HMODULE module);
// The directory's name at an offset, checked to lie in the blob and be terminated (empty
// when it does not).
std::u16string_view nameAt(const Directory& dir, uint32_t offset);
// Whether an entry's name (an offset, or 0 and an id) is the key.
bool matches(const Directory& dir, uint32_t nameOffset, uint16_t id, const Key& key);
// The best language of a resource (explicitLanguage first unless 0), or nullptr with the
// Windows error set.
const Entry* find(HMODULE module, const Key& type, const Key& name, LANGID explicitLanguage);
// The string of that id in the module's string table, nullopt (error set) when it is absent.
std::optional<std::u16string_view> findString(HINSTANCE module, UINT id);

}  // namespace plat::res
