// One property-sheet session as every page and own dialog of the sheet reaches it through its
// DWLP_USER word: the sheet state, the three settings sets (the working one the pages edit, the
// one the sheet opened with and the restore point of the last apply), the sheet's parent window
// and the per-dialog stores; and the accessors that take a window to them.
#pragma once

#include <windows.h>

#include "devmode_convert.h"
#include "drvdevmode.h"
#include "ui_list.h"

struct SheetState;

// One copy of everything a sheet edits. Valid when the device mode and the printer settings
// block are both there.
struct SettingsSet {
    DrvDevmode* devmode;                // the working form (5432 bytes)
    PrinterDataBlock* printerSettings;  // 4736 bytes
    DirectFaxInfo* fax;
    DWORD extraSize;                    // the extra block's bytes, 0 without one
    void* extra;                        // copied whole; a global block
};

// The item-state and option-slot stores of a sheet's dialogs.
struct OptionStores {
    UiList* itemStates;
    UiList* optionSlots;
};

// 0 edit texts, 1 list states, 2 replaced window procedures, 3 bitmaps and 4 icons of the
// resource module by id: the images have stores of their own, as their ids would meet control ids.
inline constexpr int kDlgStoreEdits = 0, kDlgStoreBitmaps = 3, kDlgStoreIcons = 4;
inline constexpr int kDlgStoreCount = 5;

struct UiSession {
    SheetState* sheetState;  // first: what every page reaches the sheet by
    SettingsSet working;
    SettingsSet initial;
    SettingsSet restorePoint;  // empty until the first apply, or given at creation
    HWND parent;
    UiList* dlgStores[kDlgStoreCount];
    OptionStores* optionStores;
};

// A session over the sheet state with working and initial sets copied from source and, when a
// valid restore source is given, a restore point copied from it. Null (nothing left) without a
// sheet state, for an invalid source, or when anything cannot be made.
UiSession* UiSession_Alloc(HWND parent, SheetState* sheetState, const SettingsSet* source, const SettingsSet* restoreSource);
// Frees the sets, the five stores (their nodes, never the entries' data) and the session and
// clears *session; 0 only for a null pointer.
int UiSession_Free(UiSession** session);
// Frees the three sets of the session. 1.
int UiSession_FreeSets(UiSession* session);

// A zeroed set with a new device mode, printer settings block and fax record; 0 (nothing left)
// without memory.
[[nodiscard]] int SettingsSet_Create(SettingsSet* set);
// Frees what the set holds and zeroes it; the fax record's release answers. 1 for a null set.
int SettingsSet_Free(SettingsSet* set);
// The destination made a copy of the source: device mode, printer settings, the extra block
// (none when the source has none) and the fax record with its recipients. The answer is the fax
// copy's; 0 too for a destination that is not valid or an extra block that cannot be copied.
[[nodiscard]] int SettingsSet_Copy(SettingsSet* destination, const SettingsSet* source);
[[nodiscard]] int SettingsSet_IsValid(const SettingsSet* set);

// At an apply: the working set becomes the restore point (made when it is not there yet). 1, 0
// for a null session or when the restore point cannot be made.
[[nodiscard]] int PageData_Save(UiSession* session);
// At a reset: the working set takes the restore point, or the initial set when there is none or
// initial is not 0. 1, 0 without a session or working set.
[[nodiscard]] int PageData_Restore(UiSession* session, int initial);

// The working device mode and printer settings of the window's session. 1; 0 without a session
// or a device-mode argument, and 0 with the device mode given when settings is null.
[[nodiscard]] int Dlg_GetDevmodePair(HWND window, DrvDevmode** devmode, PrinterDataBlock** settings);
// The same of the initial set; 0 when either argument is null or there is no session.
[[nodiscard]] int Dlg_GetInitialDevmodePair(HWND window, DrvDevmode** devmode, PrinterDataBlock** settings);

// The warnings of the option code: a value or a range the setting does not take, in a message
// box with the texts of the given resource instance. The box's answer.
int Msg_WarnValue(HWND owner, HINSTANCE resources);
int Msg_WarnRange(HWND owner, HINSTANCE resources);
