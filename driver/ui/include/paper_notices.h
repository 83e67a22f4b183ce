// The user margins of the papers against the papers' sizes: the fit test behind the margin and
// paper-size controls, the reset of papers whose margins no longer fit, and the notices the
// sheet shows the user (the conflict notice with the margin lines, and the paper notice), as a
// text pair.
#pragma once

#include <windows.h>

#include "ctl_event.h"
#include "paper_margins.h"
#include "setting_context.h"
#include "text_pair.h"

inline constexpr int kMarginAllSides = 4;
inline constexpr int kPaperListSlots = 21;
// A notice text of its own rather than a string formatted with the lines.
inline constexpr int kNoticeOwnText = -3;

// Sides 0-3 from the first to the fourth value, or all four for kMarginAllSides. 1.
int MarginRect_Set(PaperMargin* record, int side, LONG first, LONG second, LONG third, LONG fourth);
int MarginRect_Get(const PaperMargin* record, int side, LONG* first, LONG* second, LONG* third, LONG* fourth);

// 1 when the two margins along the axis (0 width, 1 length, exchanged in landscape) are together
// smaller than the paper along it, -1 when not, 0 on an error. Without sizeEdit the margins are
// the edited record's and the size the paper's; with it the margins are the paper's stored ones
// and the size is editedSize.
[[nodiscard]] int PaperMargin_CheckFits(HANDLE printer, const SettingContext* context, WORD paper, int axis,
                                        const PaperMargin* edited, LONG editedSize, const MarginTable* table,
                                        int toRegistry, int sizeEdit);
// The check behind a margin control (value on side of a copy of record) or a paper-size control
// (value the new width, side 0, or length, side 1). Nothing is written.
[[nodiscard]] int PaperMargin_SetFromControl(const CtlEvent* event, const PaperMargin* record, WORD paper, int side,
                                             LONG value, int sizeEdit);
// -1 with the papers whose margins do not fit in list (kPaperListSlots, zero-ended), 1 when all
// fit, 0 on an error.
[[nodiscard]] int PaperMargin_CheckAllPapers(HANDLE printer, const SettingContext* context, int toRegistry, WORD* list);
// The listed papers get the default margin of the orientation, in the registry or the printer's
// margin array, and the store kind goes into the device mode. 1 when every step succeeded.
[[nodiscard]] int PaperMargin_ResetPapers(HANDLE printer, const SettingContext* context, int toRegistry, const WORD* list);
// The notice's parts: the default margin ("%s %s" with the unit) and a paper's name.
[[nodiscard]] int PaperMargin_DefaultText(HMODULE instance, WCHAR* text, int capacity);
[[nodiscard]] int Paper_NameText(HMODULE instance, const SettingContext* context, WORD paper, WCHAR* text, int capacity);
// One line per listed paper; a new text in *text (Mem_Free), appended to it with append. 1 at
// once for an empty list.
[[nodiscard]] int PaperMargin_NoticeText(HMODULE instance, const SettingContext* context, int stringId, const WORD* list,
                                         WCHAR** text, int append);
// The notices of the device mode as a pair in *pair (null when none arose). 1; 0 (no pair) when
// memory is short or a step failed.
[[nodiscard]] int Settings_CollectNotices(HMODULE instance, HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                                          void* userData, PrinterDataBlock* printerSettings, const SettingChange* change,
                                          DWORD flags, int checkMargins, int stringId, const DWORD* units, HWND dialog,
                                          TextPair** pair);
inline constexpr DWORD kNoticeConstraints = 0x1, kNoticePaperCheck = 0x2;
