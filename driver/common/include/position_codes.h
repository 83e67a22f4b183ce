// Position codes of settings 0x140 and 0x155: what a position request means on paper depends
// on the page's side (1 or 2) and on its class, one of two groups of bits.
#pragma once

#include <windows.h>

struct PositionRequest {
    WORD side;   // 1 or 2
    WORD cls;    // group A: 1, 4, 16; group B: 2, 8, 32
    WORD code;   // the requested position
};

inline constexpr WORD kPosGroupA = 1, kPosGroupB = 2;

struct PosRow {
    WORD side;
    WORD group;  // kPosGroupA or kPosGroupB
    SHORT value;
};

// The value of the row whose side is the request's and whose group holds its class: the first
// such row when useFirst is set, else the last; 0 on a match, 1 when none matches or a row
// names another group.
[[nodiscard]] int PosTable_Match(int useFirst, const PosRow* rows, int count, const PositionRequest* request, SHORT* out);
// Request code = mode 0-4; 1 for another mode or no match.
[[nodiscard]] int PosTable_Build(const PositionRequest* request, SHORT* out);
// The code to store in setting 0x140 or 0x155; 1 for another ID, a code without a key in the
// setting's column, or a class in neither group.
[[nodiscard]] int PosTable_BuildFor(WORD settingId, const PositionRequest* request, SHORT* out);
