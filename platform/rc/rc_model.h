// The compiled resources of one module: a table of (type, name, language) → bytes laid out as
// Windows lays each type out, and the directory blob the runtime reads. String tables collect
// here string by string and become RT_STRING blocks at the end.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rc_error.h"

namespace rc {

constexpr uint16_t kRtString = 6;

// A resource type or name: an id, or a name kept upper-cased as Windows compares it.
struct ResourceName {
    bool isId = true;
    uint16_t id = 0;
    std::u16string name;

    static ResourceName fromId(uint16_t id) { return ResourceName{true, id, {}}; }
    static ResourceName fromName(const std::u16string& name);
};

struct Resource {
    ResourceName type;
    ResourceName name;
    uint16_t language = 0;
    std::vector<uint8_t> data;
};

class ResourceSet {
public:
    // Adds a resource; a second one with the same type, name and language is an error.
    void add(Resource resource, const Location& where);
    // Adds string `id` of a string table in `language`; a repeated id is an error.
    void addString(uint16_t id, uint16_t language, std::u16string text, const Location& where);
    // Turns the collected strings into RT_STRING resources: block (id >> 4) + 1 holds 16
    // strings, each a WORD length and that many UTF-16 units, no terminators.
    void finishStringTables();
    // The id for the next RT_ICON image of an icon group: counting from 1, past any id taken.
    uint16_t nextIconId(const Location& where);
    // The same for the RT_CURSOR images of a cursor group, counted apart.
    uint16_t nextCursorId(const Location& where);

    const std::vector<Resource>& resources() const { return resources_; }

private:
    uint16_t nextImageId(uint16_t type, uint32_t& last, const Location& where);
    std::vector<Resource> resources_;
    uint32_t lastIconId_ = 0;
    uint32_t lastCursorId_ = 0;
    std::map<std::pair<uint16_t, uint16_t>, std::array<std::optional<std::u16string>, 16>> stringBlocks_;
};

// The directory blob (see win/resdir.h), entries ordered by type, name and language.
std::vector<uint8_t> buildDirectory(const std::vector<Resource>& resources);

}  // namespace rc
