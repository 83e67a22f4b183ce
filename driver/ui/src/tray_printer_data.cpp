// The "CV_InputTray" block: its count checked against the bytes that hold it, because the
// block comes from another component and a forged count must not reach past its end.
#include "tray_printer_data.h"

#include "wtext.h"

#include <cstring>

int TrayTable_Count(const BYTE* block, DWORD size, DWORD* count) {
    if (!block || !count || size < kTrayTableHeaderBytes) return 0;
    DWORD announced = 0;
    std::memcpy(&announced, block, sizeof announced);
    if (announced == kTrayTableInvalid) return 0;
    if (announced > (size - kTrayTableHeaderBytes) / sizeof(TrayTableEntry)) return 0;
    *count = announced < kTrayTableMaxTrays ? announced : kTrayTableMaxTrays;
    return 1;
}

void TrayTable_GetEntry(const BYTE* block, DWORD index, TrayTableEntry* entry) {
    std::memcpy(entry, block + kTrayTableHeaderBytes + SIZE_T(index) * sizeof(TrayTableEntry), sizeof *entry);
}

namespace {

struct MediaName {
    DWORD code;
    LPCWSTR name;
};

const MediaName kMediaNames[] = {
    {0, WTEXT("Anything")},
    {1, WTEXT("stationery")},
    {17, WTEXT("stationery(reverse)")},
    {8, WTEXT("fineQuality")},
    {24, WTEXT("fineQuality(reverse)")},
    {6, WTEXT("recycled")},
    {22, WTEXT("recycled(reverse)")},
    {4, WTEXT("heavyWeight")},
    {20, WTEXT("heavyWeight(reverse)")},
    {10, WTEXT("heavyWeight2")},
    {26, WTEXT("heavyWeight2(reverse)")},
    {7, WTEXT("coated")},
    {23, WTEXT("coated(reverse)")},
    {11, WTEXT("coated2")},
    {27, WTEXT("coated2(reverse)")},
    {12, WTEXT("coated3")},
    {28, WTEXT("coated3(reverse)")},
    {2, WTEXT("transparency")},
    {3, WTEXT("labels")},
    {15, WTEXT("envelope")},
    {14, WTEXT("postcard")},
    {30, WTEXT("postcard(reverse)")},
    {5, WTEXT("stationery(letterhead)")},
    {25, WTEXT("stationery(color)")},
    {29, WTEXT("special")},
    {9, WTEXT("pre-punched")},
    {13, WTEXT("customPaper1")},
    {18, WTEXT("customPaper2")},
    {19, WTEXT("customPaper3")},
    {16, WTEXT("customPaper4")},
    {21, WTEXT("customPaper5")},
};

}  // namespace

LPCWSTR TrayTable_MediaName(DWORD code) {
    for (const MediaName& m : kMediaNames)
        if (m.code == code) return m.name;
    return kMediaNames[0].name;
}
