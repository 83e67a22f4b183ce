// The public-ID table: which function ID each public ID of modeaccess's interface names, in
// rows of consecutive public IDs, and the reverse map the enumeration uses.
#pragma once

#include <windows.h>

#include <cstddef>

// One row of the public-ID table: pairs (public ID, function ID) ended by (0, 0).
struct DmaPublicPair {
    WORD publicId;
    WORD functionId;
};
struct DmaPublicRow {
    const DmaPublicPair* pairs;  // null ends the table
    WORD first;
    WORD last;
    DWORD reserved;
};
static_assert(sizeof(DmaPublicRow) == 16 && offsetof(DmaPublicRow, first) == 8);

extern const DmaPublicRow* const kDmaPublicRows;

// The function ID of a public ID; false when the table does not map it.
[[nodiscard]] bool Dma_PublicToFunction(WORD publicId, WORD* functionId);
// The first public ID, in table order, that maps to the function ID; false for none.
[[nodiscard]] bool Dma_FunctionToPublic(WORD functionId, WORD* publicId);

