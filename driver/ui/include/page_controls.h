// The item handlers that serve one or a few controls of the paper, colour, layout, finishing,
// overlay and edge pages: controls shown by a setting's value, choices picked by a setting or a
// capability, the paper list narrowed to the description's papers, the paper direction note, the
// job type buttons that ask first, the zoom edit, the overlay file lists and the edge icons.
#pragma once

#include <windows.h>

#include "ctl_items.h"
#include "ctl_state.h"

// A number setting of the event's working settings, cut to its width: true when it was read.
[[nodiscard]] bool PageSetting_Read(const CtlEvent* event, WORD id, UINT64* value);

// Page 2's zoom edit and the switch that makes it 100.
int ZoomEdit_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
[[nodiscard]] int ZoomEdit_Sync(CtlEvent* event, UINT message, CtlItem* item);

// The paper group's job type buttons: a job type switched to only after the user said Yes.
int JobTypeButton4_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int JobTypeButton7_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
// 1 when the job type holds `value` now (or could not be offered), 0 when no entry has it or the
// user said No.
[[nodiscard]] int JobTypeSwitch_Confirm(CtlEvent* event, CtlItem* item, LONG value, int stringId);

// The colour adjustment levels: the choice the level list (272) picks while the adjustment
// switch (1314) is on, else the last.
int ColourAdjust_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

// Controls shown and enabled while a setting holds a value, else disabled and hidden.
int ShowBy267_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int ShowBy321_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int ShowBy459_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
inline constexpr INT32 kShownBy321[5] = {1498, 1504, 1531, 1508, 1503};
inline constexpr INT32 kShownBy459[6] = {2781, 2782, 2785, 2784, 2771, 2772};

// Page 16's items that pick 465 where the description's capability says so, else 1328; the size
// text of 1777 formatted from setting 5158.
int ChoiceByCapability_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int SizeText_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);

// Page 20: the papers the description's entry 34 leaves out shown disabled, the note of the
// paper's direction, and the layout picture.
int PaperFilterCombo_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
int PaperDirectionText_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
// The note's string for the paper, orientation (7), 328 and the edge setting t (437); -3 for no
// text. `alternative`: the pair 748/749 in place of 441/442.
[[nodiscard]] INT32 PaperDirection_PickString(UINT64 paper, UINT64 orientation, UINT64 side, UINT64 edge,
                                              bool alternative);
extern const LabelDesc kPaperDirectionLabel;

// Page 29's edge icons: the icon of the edge value v (0-4) for control 1645 or 1646 at the edge
// setting t; 0 for a control or value outside the table.
[[nodiscard]] INT32 EdgeText_PickId(INT32 controlId, UINT64 edge, UINT64 value);
int EdgeText_Handler(CtlEvent*, UINT, WPARAM, LPARAM, CtlItem*, void*);
