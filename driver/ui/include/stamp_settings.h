// A stamp between its stored record and the stamp settings of a device mode: the eleven
// settings the record holds, read into one and written from one, and the setting IDs a stamp
// change reports.
#pragma once

#include <windows.h>

#include "drvdevmode.h"
#include "stamp_defaults.h"

struct CtlEvent;
struct DddHandle;
struct PrinterDataBlock;

// Where the image path lies in the record (after the scale, to the record's end).
inline constexpr size_t kStampPathOffset = 310, kStampPathChars = 261;
static_assert(kStampPathOffset + kStampPathChars * sizeof(WCHAR) + 2 * sizeof(WCHAR) >= sizeof(StampRecord));

// Modes of StampRecord_ToSettings: a blank stamp in the look of the one named, the stamp named
// in the user's list, the built-in stamp of that name.
inline constexpr int kStampLoadBlank = 0, kStampLoadStored = 1, kStampLoadBuiltin = 2;
// Its results besides 0.
inline constexpr int kStampLoadWriteFailed = -1, kStampLoadMissing = -3;

// The record of the settings: 1, or 0 when a read fails or gives a value of another shape.
[[nodiscard]] int StampRecord_FromSettings(HWND window, DddHandle* description, DrvDevmode* devmode,
                                           PrinterDataBlock* settings, StampRecord* record);
// The record's settings written into the device mode: 0 after every write, -1 when one fails.
[[nodiscard]] int StampRecord_WriteSettings(const StampRecord* record, DrvDevmode* devmode, PrinterDataBlock* settings);
// The stamp of the mode from the store of the window's printer written into the settings; a
// null or empty name, or in the built-in mode a name no built-in stamp has, gives the built-in
// default. 0; -3 when the store has no such stamp (or the window no sheet); -1 when a write fails.
[[nodiscard]] int StampRecord_ToSettings(LPCWSTR name, HWND window, int mode, DddHandle* description,
                                         DrvDevmode* devmode, PrinterDataBlock* settings);
// The stamp setting IDs appended to the event's changed IDs; 1, or 0 without memory.
[[nodiscard]] int StampIds_AppendChanged(CtlEvent* event);
