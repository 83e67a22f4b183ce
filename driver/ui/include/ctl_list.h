// The list-box and combo-box item kinds: one handler serving both by the drop-down flag, a list
// of one setting's values (mode 1) or of one entry per setting (mode 2, its label and value),
// with state marks, on/off marks or colour squares drawn by the owner, and a change made by a
// selection, a key or a double click.
#pragma once

#include <windows.h>
#include <winuser.h>

#include "ctl_edit.h"
#include "ctl_items.h"

inline constexpr WORD kListModeValues = 1, kListModeSettings = 2;
// Column flags.
inline constexpr BYTE kListLabelText = 0x01, kListValueText = 0x02;
// Descriptor flags.
inline constexpr WORD kListStepOnDouble = 0x0001, kListOnOff = 0x0002, kListStateMarks = 0x0004,
                      kListEditable = 0x0008, kListCustomFill = 0x0010, kListCustomDraw = 0x0020,
                      kListNoRefill = 0x0040, kListInPlace = 0x0080, kListColour = 0x0100, kListIconColumn = 0x0200;
// The marks of the resource module: a conflict, a notice, off and on.
inline constexpr INT32 kMarkConflict = 859, kMarkNotice = 384, kMarkOff = 252, kMarkOn = 253;

struct ListDescriptor;
using ListFillHook = int (*)(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo);
using ListDrawHook = int (*)(CtlEvent* event, const DRAWITEMSTRUCT* draw, const CtlItem* item,
                             const ListDescriptor* descriptor, int combo);
using ListIconHook = INT32 (*)(INT32 controlId, const OptionItem* option, DrvDevmode* devmode,
                               PrinterDataBlock* settings);

struct ListDescriptor {
    WORD mode = 0;
    BYTE columns = 0;
    WORD tabStop = 0;  // dialog units, for the two-column form
    WORD flags = 0;
    EditDescriptor* edit = nullptr;  // an editable combo box's
    ListFillHook fill = nullptr;
    ListDrawHook draw = nullptr;
    ListIconHook icon = nullptr;
};

// Draws an entry's text in its place; the routine's own is TabbedTextOutW at the tab stop.
using ListTextDrawer = int (*)(HDC dc, const RECT* place, const WCHAR* text, const ListDescriptor* descriptor);

// The option items of the item's selected setting judged again by the rules: 1, or 0 at the first
// that cannot be.
[[nodiscard]] int CtlItem_FillChoices(CtlEvent* event, const CtlItem* item);
[[nodiscard]] int CtlList_Refill(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo,
                                 int refill, int clear);
[[nodiscard]] int CtlList_FillSingle(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo,
                                     int add, WORD state);
[[nodiscard]] int CtlList_FillMulti(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo,
                                    INT32 top, int clear);
// The entry's data: its state mark, on/off mark or colour. 1, or 0 when the control refuses it.
[[nodiscard]] int CtlList_SetItemData(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo,
                                      INT32 position, WORD id, OptionItemList* list, INT32 option);
void CtlList_OnCommand(CtlEvent* event, WPARAM wParam, const CtlItem* item, const ListDescriptor* descriptor, int combo);
void CtlList_OnSelect(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo);
// WM_VKEYTOITEM: -2 handled (and for a combo box), -1 the default action.
[[nodiscard]] int CtlList_OnKey(CtlEvent* event, WPARAM wParam, const CtlItem* item, const ListDescriptor* descriptor,
                                int combo);
void CtlList_StepNext(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo);
// An editable combo box's typed text written; 0 refused, else 1 (1 too for other lists).
[[nodiscard]] int CtlList_CommitEdit(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor, int combo);
[[nodiscard]] int CtlList_DrawEntry(CtlEvent* event, const DRAWITEMSTRUCT* draw, const CtlItem* item,
                                    const ListDescriptor* descriptor, int combo, ListTextDrawer drawer);
// The system colours an entry is filled and written with by its state (disabled, selected or
// neither; a disabled combo box's field on the button face).
void CtlList_EntryColours(const DRAWITEMSTRUCT* draw, int* background, int* ink);
[[nodiscard]] int CtlList_DrawItem(CtlEvent* event, const CtlItem* item, const ListDescriptor* descriptor,
                                   const DRAWITEMSTRUCT* draw, INT32 entry, ListTextDrawer drawer, const WCHAR* text,
                                   ULONG_PTR data);
// The choice whose setting's label is the entry's text (before the tab in the two-column form).
[[nodiscard]] INT32 CtlList_FindChoiceByText(HWND dialog, CtlEvent* event, const CtlItem* item,
                                             const ListDescriptor* descriptor, const WCHAR* text);
// The option item of the selected setting shown as `text`: the one at `index` first.
[[nodiscard]] INT32 CtlList_FindEntry(CtlEvent* event, const CtlItem* item, const WCHAR* text, INT32 index);
// The text before its last carriage return as a new copy; 1 with a null copy when it has none.
[[nodiscard]] int Str_CutAtLastCR(const WCHAR* text, WCHAR** copy);
// An option's colour: setting 300 by its colour code (8 the custom colour of 1855), others the
// value itself.
[[nodiscard]] int CtlList_GetEntryColour(CtlEvent* event, const CtlItem* item, INT32 choice, INT32 option,
                                         COLORREF* colour);

int CtlList_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra, int combo);
// Kinds 1 and 2.
int CtlCombo_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
int CtlListBox_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
