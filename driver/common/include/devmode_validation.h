// Bringing a whole device mode into agreement with the printer and the rules: the paper the
// printer must still have, the description's rules applied to the stored values, the job type
// that needs its user text, the output bin the finishing settings decide, and the layout check
// shared with single changes. The settings changed are reported as one notice.
#pragma once

#include <windows.h>

#include "constraint_rules.h"

// 4 a notice was made, 3 nothing changed (or an empty notice), 1 error. `notice` gets a new
// text (Mem_Free). `units` are the sheet's unit preferences.
[[nodiscard]] WORD Constraint_Run(int checkForms, HMODULE module, HANDLE printer, DddHandle* description,
                                  DrvDevmode* devmode, void* unused, PrinterDataBlock* printerData, int noticeId,
                                  const DWORD* units, WCHAR** notice);
// 0 acceptable or replaced, 1 error, 2 no form name, or the code of the option query that ran out.
[[nodiscard]] WORD Paper_CheckAndFix(HANDLE printer, const SettingContext* ctx);
[[nodiscard]] WORD Paper_CheckAndFixInner(int checkForms, HANDLE printer, const SettingContext* ctx, WORD** list,
                                          WORD* count);
// One ID range of the validation walk.
struct IdRange {
    WORD first;
    WORD last;
};
// Applies the description's rules to the stored values of the ranges (ended by {0, 0}): 0 or 1.
[[nodiscard]] WORD Devmode_ValidateRanges(HANDLE printer, const SettingContext* ctx, WORD** list, WORD* count,
                                          const IdRange* ranges);
// Copies the custom size of the device mode into the printer data (direction 1) or back: 1/0.
[[nodiscard]] int Setting_CopyGroup748(int direction, DrvDevmode* devmode, PrinterDataBlock* printerData);

// The settings the output bin follows.
struct OutputInputs {
    BYTE finisher;   // F, 0x1107
    BYTE sorter;     // S, 0x1BC
    DWORD oct;       // 0x1002
    BYTE booklet;    // B, 0x14B
    BYTE staple;     // ST, 0x140
    BYTE layout;     // X, 0x141
    DWORD fold;      // Y
    BYTE punch;      // P, 0x155 (read only)
    BYTE zFold;      // Z, 0x1C0
    DWORD exit2;     // E2, 0x101E
};
[[nodiscard]] int Output_GatherSettings(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                        OutputInputs* inputs);
// 1 decided, 0 for a missing argument.
[[nodiscard]] int Output_Decide(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                const OutputInputs* inputs, WORD* value);
// Recomputes 0x10A: 1/0; `change` describes the new output bin.
[[nodiscard]] int Output_Update(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                                SettingChange* change, WORD* value);
// 1 done or nothing to do, 0 failure.
[[nodiscard]] int Setting_ApplyDefaults(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData);

// 0 no problem, 13 the pages do not fit, 14 they fit loosely, 1 error. For 13 and 14 `list`
// gets a new zero-terminated list of the layout settings but the changed one (Mem_Free).
[[nodiscard]] WORD Paper_CheckLayout(const SettingContext* ctx, const SettingChange* change, WORD** list);
// 12 no layout notice, 11 a notice was made (a new 1024-byte block), 1 error.
[[nodiscard]] WORD Setting_Export(HMODULE module, HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                                  PrinterDataBlock* printerData, const DWORD* units, WCHAR** text);
