// Applying a configuration profile to device modes and printer data blocks: its default and
// enforced values, the sets of enforced values its switches bring, and the translation of
// profile values into setting values.
#pragma once

#include <windows.h>

#include "cfg_profile.h"
#include "drvdevmode.h"

// Loads the profile of `modelName` from the configuration file and re-reads the trace
// configuration; null when the file is absent or holds no profile.
CfgProfile* Profile_LoadSpecial(LPCWSTR modelName, LPCWSTR path);
void Profile_Free(CfgProfile* profile);
WCHAR* Profile_GetComment(LPCWSTR modelName, LPCWSTR path);
// Kind 0 writes default and enforced values, kind 1 enforced ones only; 0 for a null profile.
[[nodiscard]] int Profile_ApplyRules(const CfgProfile* profile, DrvDevmode* devmode, PrinterDataBlock* printerData, int kind);
// The profile's translated value for a setting, as a value of `type`; 0 when it has none.
[[nodiscard]] int Profile_GetOverride(WORD id, const CfgProfile* profile, void* value, BYTE type);
[[nodiscard]] int Profile_GetItemFlags(WORD id, const CfgProfile* profile, WORD* flags);
[[nodiscard]] int Profile_ItemFlagBit1(WORD id, const CfgProfile* profile);
// The setting value a profile value stands for; false when the setting cannot be set from a
// profile or the value is not in its row.
[[nodiscard]] bool Profile_TranslateValue(WORD id, INT32 profileValue, INT32* settingValue);
