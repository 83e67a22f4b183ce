// Facts the driver derives from its description: the job language kind, the capability bits
// and the font substitution defaults.
#pragma once

#include <windows.h>

#include "drvdevmode.h"

struct DddHandle;

WORD Ddd_GetJobLanguageKind(DddHandle* description);
bool Ddd_IsKind3or4(DddHandle* description);
bool Ddd_CheckKindWithSetting(DddHandle* description, DrvDevmode* devmode);
int Ddd_GetCapabilityBits(DddHandle* description, DWORD words[2]);
int CapBits_Test(const DWORD words[2], DWORD code);
int Ddd_HasCapability(DddHandle* description, DWORD code);
inline constexpr DWORD CapBit(DWORD n) { return 0xFFFF0000u + n; }
// Name/value pairs of the description's font substitutions; null on a read failure.
WCHAR* Ddd_GetFontSubDefaults(DddHandle* description);
