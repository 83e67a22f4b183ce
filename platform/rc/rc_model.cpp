// The resource table and its directory blob.
#include "rc_model.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "win/resdir.h"

namespace rc {

namespace {

char16_t upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return static_cast<char16_t>(c - 0x20);
    return c;
}

void putWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Ids sort before names, as in a Windows resource directory.
bool nameLess(const ResourceName& a, const ResourceName& b) {
    if (a.isId != b.isId) return a.isId;
    return a.isId ? a.id < b.id : a.name < b.name;
}

bool sameName(const ResourceName& a, const ResourceName& b) {
    return a.isId == b.isId && (a.isId ? a.id == b.id : a.name == b.name);
}

std::string describe(const ResourceName& n) {
    if (n.isId) return std::to_string(n.id);
    std::string out;
    for (char16_t c : n.name) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

}  // namespace

ResourceName ResourceName::fromName(const std::u16string& name) {
    ResourceName n;
    n.isId = false;
    for (char16_t c : name) n.name += upper(c);
    return n;
}

void ResourceSet::add(Resource resource, const Location& where) {
    for (const Resource& r : resources_) {
        if (sameName(r.type, resource.type) && sameName(r.name, resource.name) && r.language == resource.language)
            throw Error(where, "duplicate resource " + describe(resource.name) + " of type " + describe(resource.type));
    }
    resources_.push_back(std::move(resource));
}

void ResourceSet::addString(uint16_t id, uint16_t language, std::u16string text, const Location& where) {
    if (text.size() > 0xFFFF) throw Error(where, "string " + std::to_string(id) + " is too long");
    auto& slot = stringBlocks_[{language, static_cast<uint16_t>((id >> 4) + 1)}][id & 15];
    if (slot) throw Error(where, "duplicate string id " + std::to_string(id));
    slot = std::move(text);
}

void ResourceSet::finishStringTables() {
    for (auto& [key, strings] : stringBlocks_) {
        Resource r;
        r.type = ResourceName::fromId(kRtString);
        r.name = ResourceName::fromId(key.second);
        r.language = key.first;
        for (const auto& s : strings) {
            putWord(r.data, s ? static_cast<uint16_t>(s->size()) : 0);
            if (s)
                for (char16_t c : *s) putWord(r.data, c);
        }
        resources_.push_back(std::move(r));  // one block per (language, block): never a duplicate
    }
    stringBlocks_.clear();
}

uint16_t ResourceSet::nextImageId(uint16_t type, uint32_t& last, const Location& where) {
    for (;;) {
        if (++last > 0xFFFF) throw Error(where, type == 3 ? "too many icon images" : "too many cursor images");
        const bool taken = std::any_of(resources_.begin(), resources_.end(), [&](const Resource& r) {
            return r.type.isId && r.type.id == type && r.name.isId && r.name.id == last;
        });
        if (!taken) return static_cast<uint16_t>(last);
    }
}

uint16_t ResourceSet::nextIconId(const Location& where) { return nextImageId(3, lastIconId_, where); }  // RT_ICON
uint16_t ResourceSet::nextCursorId(const Location& where) { return nextImageId(1, lastCursorId_, where); }  // RT_CURSOR

std::vector<uint8_t> buildDirectory(const std::vector<Resource>& resources) {
    using plat::res::Entry;
    using plat::res::Header;
    std::vector<const Resource*> sorted;
    for (const Resource& r : resources) sorted.push_back(&r);
    std::sort(sorted.begin(), sorted.end(), [](const Resource* a, const Resource* b) {
        if (!sameName(a->type, b->type)) return nameLess(a->type, b->type);
        if (!sameName(a->name, b->name)) return nameLess(a->name, b->name);
        return a->language < b->language;
    });

    std::vector<uint8_t> blob(sizeof(Header) + sorted.size() * sizeof(Entry));
    auto align = [&](size_t to) {
        while (blob.size() % to) blob.push_back(0);
    };
    auto putName = [&](const ResourceName& n) -> uint32_t {
        if (n.isId) return 0;
        align(2);
        const auto offset = static_cast<uint32_t>(blob.size());
        for (char16_t c : n.name) putWord(blob, c);
        putWord(blob, 0);
        return offset;
    };
    std::vector<Entry> entries(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Resource& r = *sorted[i];
        Entry& e = entries[i];
        e.typeNameOffset = putName(r.type);
        e.nameOffset = putName(r.name);
        e.typeId = r.type.isId ? r.type.id : 0;
        e.nameId = r.name.isId ? r.name.id : 0;
        e.language = r.language;
        e.reserved = 0;
    }
    for (size_t i = 0; i < sorted.size(); ++i) {
        align(plat::res::kDataAlign);
        entries[i].dataOffset = static_cast<uint32_t>(blob.size());
        entries[i].dataSize = static_cast<uint32_t>(sorted[i]->data.size());
        blob.insert(blob.end(), sorted[i]->data.begin(), sorted[i]->data.end());
    }
    align(plat::res::kDataAlign);

    Header header{};
    std::memcpy(header.magic, plat::res::kMagic, sizeof header.magic);
    header.version = plat::res::kVersion;
    header.entryCount = static_cast<uint32_t>(entries.size());
    header.blobSize = static_cast<uint32_t>(blob.size());
    // The build machine is little-endian like the targets, so the records are copied as they are.
    static_assert(std::endian::native == std::endian::little);
    std::memcpy(blob.data(), &header, sizeof header);
    if (!entries.empty()) std::memcpy(blob.data() + sizeof header, entries.data(), entries.size() * sizeof(Entry));
    return blob;
}

}  // namespace rc
