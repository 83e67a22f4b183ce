// Profile rules: switch items, value translation and writing the values.
#include "profile_rules.h"

#include <cstring>
#include <initializer_list>

#include <dmatable.h>

#include "drvdma.h"
#include "drvtrace.h"
#include "wtext.h"
#include "setting_names.h"

namespace {

struct SwitchItem {
    WORD switchId;
    WORD id;
    INT32 value;
    WORD flags;
};
constexpr SwitchItem kSwitchItems[] = {
    {0, kFidSpecial1, 1, 0x12}, {1, kFidColorMode, 1, 0xA}, {1, kFidPrinterColor, 0, 0x2},
    {2, kFidJobType, 1, 0x2},   {2, kFidOptionHardDisk, 1, 0x2},
};

struct Pair {
    INT32 from, to;
};

// The pairs of the setting's row, or none.
bool translate(WORD id, INT32 v, INT32* out) {
    auto inRow = [&](std::initializer_list<Pair> pairs) {
        for (const Pair& p : pairs)
            if (p.from == v) {
                *out = p.to;
                return true;
            }
        return false;
    };
    auto identity = [&](INT32 last) {
        if (v < 0 || v > last) return false;
        *out = v;
        return true;
    };
    switch (id) {
        case kFidSpecial1: case kFidPrinterColor: case kFidFontType: case kFidOptionHiCapacityTray:
        case kFidOptionSideTray: case kFidOptionFoldedPaperTray: case kFidOptionBookletTray:
        case kFidOptionInterposer:
        case kFidOptionDuplex: case kFidOptionHardDisk: case kFidOptionFaxKit: case kFidOptionOct:
        case kFidOptionGlossy: case kFidOptionExit2: case kFidOptionPbExp:
        case kFidAccountMode: case kFidPopupAdmin: case kFidPopupUser: case kFidPaperSwitch8K16K:
            return identity(1);
        case kFidColorMode: case kFidBanner: return identity(2);
        case kFidJobType: case kFidPaperSetting: return identity(4);
        case 0x10: return inRow({{0, 1}, {1, 2}, {2, 3}});
        case kFidStaple:
            return inRow({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 10}, {10, 9}, {11, 11}});
        case kFidPunch: case kFidOptionInTray: return identity(5);
        case kFidFontSubst: return inRow({{0, 2}, {1, 1}, {2, 0}});
        case kFidPunchHole: return identity(3);
        case kFidOptionMemorySelect: return identity(9);
        case kFidOptionFinisher: return inRow({{0, 0}, {1, 1}, {10, 10}, {2, 2}, {3, 3}, {4, 4}});
        default: return false;
    }
}

bool qualifies(WORD flags, int kind) {
    if (kind == 0) return flags & (kCfgDefault | kCfgEnforced);
    if (kind == 1) return flags & kCfgEnforced;
    return false;
}

void writeValue(WORD id, INT32 profileValue, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    INT32 v = 0;
    if (!translate(id, profileValue, &v)) return;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &old) != kDmaOk) return;
    if (kind == kDmaKindText || kind == kDmaKindFont) return;
    UINT64 slot = UINT64(UINT32(v));
    (void)DrvDmaSetValue(id, devmode, printerData, kind, size, &slot);
}

// The item for `id`: the items of switches that are on first, then the profile's own.
bool findItem(WORD id, const CfgProfile* profile, INT32* value, WORD* flags) {
    if (!profile) return false;
    for (WORD s = 0; s < profile->switchCount; ++s) {
        if (profile->switches[s].value != 1) continue;
        for (const SwitchItem& it : kSwitchItems)
            if (it.switchId == profile->switches[s].switchId && it.id == id) {
                *value = it.value;
                *flags = it.flags;
                return true;
            }
    }
    for (WORD i = 0; i < profile->itemCount; ++i)
        if (profile->items[i].functionId == id) {
            *value = profile->items[i].value;
            *flags = profile->items[i].flags;
            return true;
        }
    return false;
}

}  // namespace

bool Profile_TranslateValue(WORD id, INT32 profileValue, INT32* settingValue) {
    return settingValue && translate(id, profileValue, settingValue);
}

CfgProfile* Profile_LoadSpecial(LPCWSTR modelName, LPCWSTR path) {
    if (!File_GetSize(path)) return nullptr;
    CfgProfile* profile = CfgProfile_Load(modelName, path, kCfgProfileKeys, kCfgProfileKeyCount, kCfgSymbols,
                                          kCfgSymbolCount, kCfgSwitchKeys, kCfgSwitchKeyCount);
    Trace_Reload();
    return profile;
}

void Profile_Free(CfgProfile* profile) { CfgProfile_Free(profile); }

WCHAR* Profile_GetComment(LPCWSTR modelName, LPCWSTR path) { return Cfg_GetString(modelName, path, WTEXT("COMMENT")); }

int Profile_ApplyRules(const CfgProfile* profile, DrvDevmode* devmode, PrinterDataBlock* printerData, int kind) {
    if (!profile) return 0;
    for (WORD i = 0; i < profile->itemCount; ++i)
        if (qualifies(profile->items[i].flags, kind))
            writeValue(profile->items[i].functionId, profile->items[i].value, devmode, printerData);
    for (WORD s = 0; s < profile->switchCount; ++s) {
        if (profile->switches[s].value != 1) continue;
        for (const SwitchItem& it : kSwitchItems)
            if (it.switchId == profile->switches[s].switchId && qualifies(it.flags, kind))
                writeValue(it.id, it.value, devmode, printerData);
    }
    return 1;
}

int Profile_GetOverride(WORD id, const CfgProfile* profile, void* value, BYTE type) {
    INT32 v = 0, translated = 0;
    WORD flags = 0;
    if (!value || !findItem(id, profile, &v, &flags)) return 0;
    if (!(flags & (kCfgDefault | kCfgEnforced)) || !translate(id, v, &translated)) return 0;
    switch (type) {
        case 1: case 4: case 5: case 10: std::memcpy(value, &translated, 4); return 1;
        case 2: case 3: {
            WORD w = WORD(translated);
            std::memcpy(value, &w, 2);
            return 1;
        }
        case 8: {
            BYTE b = BYTE(translated);
            std::memcpy(value, &b, 1);
            return 1;
        }
        default: return 0;  // texts and fonts are never set from a profile
    }
}

int Profile_GetItemFlags(WORD id, const CfgProfile* profile, WORD* flags) {
    INT32 v = 0;
    WORD f = 0;
    if (!flags || !findItem(id, profile, &v, &f)) return 0;
    *flags = f;
    return 1;
}

int Profile_ItemFlagBit1(WORD id, const CfgProfile* profile) {
    WORD flags = 0;
    return Profile_GetItemFlags(id, profile, &flags) && (flags & kCfgEnforced) ? 1 : 0;
}
