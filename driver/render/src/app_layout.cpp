// The application's layout overrides in and out of the job's device mode. The device mode's
// own values are kept while the overrides stand in for them, and go back when the document
// ends.
#include "app_layout.h"

#include <cstring>

#include "drvdma.h"
#include "drvpdev.h"
#include "rd_settings.h"

namespace {

// The settings the overrides replace, in the order of the kept values; 270 has no override
// of its own but goes to automatic while the application chooses the colour mode.
constexpr WORD kKeptSettings[7] = {kSetPagesPerSheet, kSetNupOrder,  kSetLayoutOrientation, kSetPosterBooklet,
                                   kSetPosterTiles,   kSetDuplex,    kSetColourSelect};
// The order the overrides are written in: duplex first.
constexpr size_t kApplyOrder[7] = {5, 0, 1, 2, 3, 4, 6};

// A layout setting at whatever width its table keeps it.
WORD getSetting(DrvDevmode* dm, WORD id) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    return DrvDmaGetValue(id, dm, nullptr, &kind, &size, &value) == 0 ? WORD(value) : 0;
}
bool setSetting(DrvDevmode* dm, WORD id, WORD value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    if (DrvDmaGetValue(id, dm, nullptr, &kind, &size, &old) != 0 || size < 1 || size > 4) return false;
    const UINT64 wide = value;
    return DrvDmaSetValue(id, dm, nullptr, kind, size, &wide) == 0;
}

WORD* overrideOf(EscapeExtState* ext, size_t kept) {
    WORD* const slots[6] = {&ext->overrideNup,        &ext->overrideNupOrder,    &ext->overrideOrientation,
                            &ext->overrideLayoutMode, &ext->overridePosterTiles, &ext->overrideDuplex};
    return kept < 6 ? slots[kept] : nullptr;
}

}  // namespace

int AppLayout_Init(EscapeExtState* ext, DWORD version, DWORD setting4103, DWORD colourDevice) {
    if (!ext) return -1;
    std::memset(ext, 0, sizeof *ext);
    ext->extVersion = version;
    ext->extSetting4103 = setting4103;
    ext->extColourDevice = colourDevice;
    for (size_t i = 0; i < 6; ++i) *overrideOf(ext, i) = kNoOverride;
    ext->colourMode = -1;
    return 0;
}

int AppLayout_ApplySettings(DrvDevmode* devmode, EscapeExtState* ext) {
    if (!devmode || !ext) return -1;
    const int restored = ext->saved ? AppLayout_RestoreSettings(devmode, ext) : 0;
    for (size_t i : kApplyOrder) {
        ext->savedValues[i] = getSetting(devmode, kKeptSettings[i]);
        const WORD* o = overrideOf(ext, i);
        // A value the setting refuses leaves the user's; the job goes on with it.
        if (o && *o != kNoOverride) (void)setSetting(devmode, kKeptSettings[i], *o);
    }
    if (ext->colourModeActive) (void)setSetting(devmode, kSetColourSelect, 0);  // 0 is always valid
    ext->saved = restored == 0 ? 1 : 0;
    return restored;
}

int AppLayout_RestoreSettings(DrvDevmode* devmode, EscapeExtState* ext) {
    if (!devmode || !ext || !ext->saved) return 0;
    // Each value was read from this device mode's own setting, which takes it back.
    for (size_t i = 0; i < 7; ++i) (void)setSetting(devmode, kKeptSettings[i], ext->savedValues[i]);
    ext->saved = 0;
    return 0;
}
