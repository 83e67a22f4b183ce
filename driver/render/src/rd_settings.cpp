// Settings of the PDEV by function ID, through modeaccess on its device mode and printer data,
// and the halftone pattern size.
#include "rd_settings.h"

#include "drvdma.h"
#include "drvpdev.h"

namespace {

inline constexpr WORD kKindShort = 2;

// The value's first bytes, or nothing when modeaccess refuses the read.
bool readValue(DrvPdev* pdev, WORD functionId, UINT64* value) {
    if (!pdev) return false;
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(functionId, &pdev->devmode, pdev->printerData, &kind, &size, value) == 0;
}

}  // namespace

DWORD Pdev_GetSetting(DrvPdev* pdev, WORD functionId) {
    UINT64 value = 0;
    return readValue(pdev, functionId, &value) ? DWORD(value) : 0;
}

WORD Pdev_GetSetting16(DrvPdev* pdev, WORD functionId) {
    UINT64 value = 0;
    return readValue(pdev, functionId, &value) ? WORD(value) : 0;
}

const WCHAR* Pdev_GetSettingText(DrvPdev* pdev, WORD functionId) {
    UINT64 value = 0;
    return readValue(pdev, functionId, &value) ? reinterpret_cast<const WCHAR*>(value) : nullptr;
}

WORD Pdev_SetSetting16(DrvPdev* pdev, WORD functionId, SHORT value) {
    if (!pdev) return 16;
    return DrvDmaSetValue(functionId, &pdev->devmode, pdev->printerData, kKindShort, sizeof(value), &value);
}

ULONG Ht_PickPatternSize(ULONG xResolution, ULONG yResolution, BOOL eightBit) {
    static constexpr struct {
        ULONG atLeast;
        ULONG code;
    } kSizes[] = {{2400, 15}, {1800, 13}, {1200, 11}, {900, 9}, {400, 7}, {180, 5}, {0, 3}};
    const ULONG r = xResolution < yResolution ? xResolution : yResolution;
    ULONG code = 3;
    for (const auto& s : kSizes)
        if (r >= s.atLeast) {
            code = s.code;
            break;
        }
    return eightBit ? code - 2 : code;
}
