// The two summary texts of the printing-preferences main page: the details summary (control
// 3854: the paper's media, covers, inserts and the second side's media) and the settings
// summary (control 3858: colour, layout, binding, booklet papers and folding). Each piece is a
// resource string, an option list's label or a setting's value text; a piece that cannot be made
// or does not fit fails the whole text rather than cut it.
#pragma once

#include <windows.h>

#include "ctl_event.h"

inline constexpr INT32 kDetailSummaryControl = 3854, kSettingsSummaryControl = 3858, kSettingsSummaryButton = 3857;
inline constexpr int kSummaryPieceChars = 128;
inline constexpr DWORD kSettingsSummaryBytes = 510;

// The display text of the option-list entry equal to the setting's current value, in a new text
// (Mem_Free); null when the setting, its list or the entry cannot be had.
WCHAR* CtlEvent_GetListName(CtlEvent* event, WORD id);
// The same for the entry of the given value.
WCHAR* CtlEvent_GetEntryName(CtlEvent* event, WORD id, UINT64 value);
// The label of the setting's option list, in a new text; null without one.
WCHAR* CtlEvent_GetListLabel(CtlEvent* event, WORD id);

// The names that detail a value: for 4 the text of 388, for 7 that of 453 unless it is 48, for
// 264 that of 447 unless it is 0, else the paper and media of the tray the value names (273 and
// 28 left out). Either may come back null; 0 for an unknown tray or a missing text.
[[nodiscard]] int SummaryValue_Names(UINT64 value, CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings,
                                     WCHAR** first, WCHAR** second);
// The value part of a line of type 1 to 5 into out (capacity characters); 1, or 0.
[[nodiscard]] int SummaryValue_Format(int type, CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings,
                                      WCHAR* out, int capacity);
// One line of the details summary in a new text; 1, or 0.
[[nodiscard]] int SummaryLine_Build(int type, CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings,
                                    WCHAR** text, int withHeader);
// Builds the details summary into control 3854; 1, or 0 with the control left as it was.
[[nodiscard]] int DetailSummary_Fill(CtlEvent* event);
// The settings summary into buffer (bytes of room, at most 510 taken); 1, or 0 when a piece
// fails or the text would not fit.
[[nodiscard]] int SettingsSummary_Build(CtlEvent* event, WCHAR* buffer, DWORD bytes);
// The settings summary into control 3858 when it can be built (else the control keeps its text);
// the control and button 3857 are enabled, and disabled for a fax job (setting 334 is 5). The
// build's result.
[[nodiscard]] int SettingsSummary_Show(CtlEvent* event);
