// The compiled resource directory of a module: one pointer-free little-endian blob that rcc
// writes into a generated source and the resource calls read, exported under one fixed symbol
// per module. Pointer-free so that it needs no relocation and reads the same however the module
// was mapped. Not a Windows interface: only rcc and the platform layer include this.
#pragma once

#include <cstddef>
#include <cstdint>

#define M714E_RESOURCE_SYMBOL "m714e_resources"

namespace plat::res {

inline constexpr char kMagic[4] = {'M', 'R', 'E', 'S'};
inline constexpr uint32_t kVersion = 1;
// Resource bytes start on this boundary within the blob, and the blob itself is aligned to
// it, so a WORD or DWORD read through LockResource is aligned as on Windows.
inline constexpr uint32_t kDataAlign = 8;

struct Header {
    char magic[4];
    uint32_t version;
    uint32_t entryCount;  // Entry records follow the header
    uint32_t blobSize;    // the whole blob, header included
};

// A type or name is an id when its offset is 0, else the offset from the blob start of an
// upper-cased, null-terminated UTF-16 name (names compare case-insensitively, as on Windows).
struct Entry {
    uint32_t typeNameOffset;
    uint32_t nameOffset;
    uint16_t typeId;
    uint16_t nameId;
    uint16_t language;
    uint16_t reserved;
    uint32_t dataOffset;
    uint32_t dataSize;
};

static_assert(sizeof(Header) == 16);
static_assert(sizeof(Entry) == 24 && offsetof(Entry, typeId) == 8 && offsetof(Entry, language) == 12 &&
              offsetof(Entry, dataOffset) == 16);

}  // namespace plat::res
