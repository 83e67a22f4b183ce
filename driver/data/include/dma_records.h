// The record tables of the named items: for each kind of item record (stamp, fax sender, paper
// margin, fax address), which field of the record holds which setting. Values move between a
// record and the settings only through these rows.
#pragma once

#include <windows.h>

#include <cstddef>

inline constexpr int kDmaItemStamp = 2, kDmaItemFaxSender = 3, kDmaItemMargin = 4, kDmaItemFaxAddress = 5;
// Not an item: the size query also answers for the DFAX001 header.
inline constexpr int kDmaItemFaxHeader = 6;

struct DmaRecordRow {
    WORD functionId;  // 0 ends a table
    WORD reserved[3];
    UINT64 offset;    // in the record
    DWORD size;
    DWORD reserved2;
};
static_assert(sizeof(DmaRecordRow) == 24 && offsetof(DmaRecordRow, offset) == 8);

// The table of an item kind (2-5; for kind 4 the four margins in their table order), or null.
[[nodiscard]] const DmaRecordRow* DmaRecord_Table(int kind);
