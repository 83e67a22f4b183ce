// Function-ID predicates and the public-ID mapping used when favourites are imported and
// exported.
#pragma once

#include <windows.h>

#include <cstddef>

[[nodiscard]] bool Setting_IsStringId(WORD id);
[[nodiscard]] bool Setting_IsPaperSizeId(WORD id);
[[nodiscard]] bool Setting_IsPaperSizeIdOr256(WORD id);
[[nodiscard]] bool Setting_IsTrayId(WORD id);
[[nodiscard]] WORD Setting_PaperIdIndex(WORD id);      // 0xFFFF for other IDs
[[nodiscard]] SHORT Setting_PaperIdFromIndex(WORD index);  // -1 for other indexes
// Public ID -> function ID (through the 0x5002 table for device modes of that version).
[[nodiscard]] int Setting_MapIdForVersion(WORD publicId, WORD* functionId, WORD devmodeVersion);
// Function ID -> the first public ID that maps to it.
[[nodiscard]] int Setting_FindInTable(WORD functionId, WORD* publicId);

struct DmaIdPair {
    WORD publicId;
    WORD functionId;
};
struct DmaPublicRange {
    const DmaIdPair* pairs;  // ended by (0, 0)
    WORD first;
    WORD last;
};
static_assert(sizeof(DmaIdPair) == 4 && sizeof(DmaPublicRange) == 16);
static_assert(offsetof(DmaPublicRange, first) == 8 && offsetof(DmaPublicRange, last) == 10);

// The thirteen rows (and a null row) in lookup order.
extern const DmaPublicRange* const kDmaPublicRanges;
