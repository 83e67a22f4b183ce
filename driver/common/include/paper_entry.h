// The records of a description's paper list: each entry with its sizes, and the list the
// open description holds once its owner has built it.
#pragma once

#include <windows.h>

inline constexpr WORD kPaperNameUnits = 64;  // with the terminator
inline constexpr WORD kUserFormCodeBase = 512;

// Sizes and areas in thousandths of a millimetre, the unit of the system's forms.
struct PaperEntry {
    WORD formNumber;  // 1-based in the printer's form list; 0 for the custom size
    WCHAR name[kPaperNameUnits];
    INT32 width, height;
    WORD paperCode;  // the description's code; 512, 513, ... for user forms
    INT32 left, top, right, bottom;
};

struct PaperList {
    PaperEntry* entries;
    WORD descCount;  // description papers first
    WORD userCount;  // then user forms
};
