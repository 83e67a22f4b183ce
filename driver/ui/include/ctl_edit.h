// The text-edit item kind: an edit control showing a setting as a number (with decimals, in the
// sheet's unit) or a text (kept scrambled where the setting says so), what the user types
// checked against the character classes and limits, turned into the stored form and tried as
// the setting's new value. The editable combo box reuses its set-up, commit and discard.
#pragma once

#include <windows.h>

#include "ctl_items.h"

// Descriptor flags.
inline constexpr WORD kEditNumber = 0x0001, kEditKeptText = 0x0002, kEditSignAccepted = 0x0010,
                      kEditSignRefused = 0x0020, kEditFixedPoint = 0x0040, kEditNoBlank = 0x0100,
                      kEditEmptyAccepted = 0x0200, kEditDisplayUnit = 0x0400, kEditHalfStep = 0x1000,
                      kEditScrambled = 0x2000;
// When the typed text is checked (bits of the check mask): on leaving the page, on losing the
// focus, on message 2526.
inline constexpr BYTE kEditCheckOnLeave = 1 << 2, kEditCheckOnFocus = 1 << 3, kEditCheckOnValidate = 1 << 4;

// Lists of string ids ended by 0, and the message shown when a text is refused (-3 none).
struct CharClassSet {
    const UINT* singleByteRanges;
    const UINT* doubleByteRanges;
    const UINT* forbiddenSingleBytes;
    const UINT* forbiddenDoubleBytes;
    INT32 messageId;
};

struct NumberFormat {
    INT32 decimals;
    INT32 unitScale;  // non-zero: the value passes Unit_ScaleValue between stored and shown
};

struct EditDescriptor;
// Called with the value read; the value is written only when it answers 1.
using EditAcceptHook = int (*)(CtlEvent* event, UINT message, const CtlItem* item, const EditDescriptor* descriptor,
                               const void* value, void* spare);

struct EditDescriptor {
    WORD flags;
    INT32 maxLength;
    const CharClassSet* classes;
    const NumberFormat* format;
    BYTE checkMask;
    EditAcceptHook hook;
};

// The extra descriptor of a kind-4 item.
struct EditItemExtra {
    const EditDescriptor* edit;
};

// What an edit of flag 0x2 keeps while its page is active (dialog store 0 by control id).
struct KeptEditText {
    WCHAR* stored;  // as the setting holds it: scrambled with flag 0x2000
    WCHAR* shown;
    DWORD busy;     // a refusal's message is on screen
};

// The value read from an edit: a number, or a text of the kept or typed form (owned).
struct EditValue {
    LONG number;
    WCHAR* text;
};

// The descriptor a handler works with for this item on this dialog: the dialog's own copy,
// made on first use (null without the item's state or memory). The routines below that take a
// descriptor to change are handed that copy.
EditDescriptor* CtlEdit_WorkingDescriptor(HWND dialog, const CtlItem* item, const EditDescriptor* shared);

[[nodiscard]] int CtlEdit_Setup(HWND dialog, CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor);
// 1 shown, 0 when the value cannot be read or converted.
[[nodiscard]] int CtlEdit_ShowValue(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor);
// 0 read, -2 refused (a number then hands out the highest limit + 1), -1 failure. *text gets the
// typed text as read (the caller's).
[[nodiscard]] int CtlEdit_ReadNumber(CtlEvent* event, const CtlItem* item, EditValue* value, WCHAR** text,
                                     EditDescriptor* descriptor, int check);
// 1 read, 2 refused and shown again, 3 the control is disabled, -1 failure.
[[nodiscard]] int CtlEdit_ReadValue(CtlEvent* event, WPARAM wParam, const CtlItem* item,
                                    EditDescriptor* descriptor, int check, EditValue* value);
// 1 written, 2 not written (the current value shown again, the focus back), 3 disabled, -1
// failure.
[[nodiscard]] int CtlEdit_Commit(CtlEvent* event, UINT message, const CtlItem* item, EditDescriptor* descriptor,
                                 int check);
// 1 when the commit gave 2, else 0; nothing while Cancel is under way or for PSN_RESET.
[[nodiscard]] int CtlEdit_CommitIfAllowed(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam,
                                          const CtlItem* item, EditDescriptor* descriptor, int check);
[[nodiscard]] int CtlEdit_OnCommand(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, const CtlItem* item,
                                    EditDescriptor* descriptor);
void CtlEdit_OnChange(CtlEvent* event, const CtlItem* item, EditDescriptor* descriptor);
// 1 when the refusal's message box was shown.
[[nodiscard]] int CtlEdit_ShowLimitMessage(HWND dialog, CtlEvent* event, const CtlItem* item, INT32 controlId,
                                           const EditDescriptor* descriptor);
// Direction 1 shown -> stored, 2 stored -> shown, by the sheet's display unit; the descriptor's
// decimals (and for the margin offsets its fixed-point flag) follow the unit. 1 converted, 0 the
// value passed unchanged (an ID without a unit rule).
[[nodiscard]] int CtlEdit_ConvertUnit(HWND dialog, int direction, WORD id, WORD type, const void* value, LONG* out,
                                      EditDescriptor* descriptor);
// A fixed-point text of `decimals` decimals as its scaled number; 1, or 0 refused.
[[nodiscard]] int Num_ParseDecimal(LPCSTR text, LONG* value, int decimals, DWORD flags);
void CtlText_Free(KeptEditText* kept);
void CtlText_Discard(CtlEvent* event, const CtlItem* item);
KeptEditText* CtlText_Find(HWND dialog, INT32 controlId);

// Kind 4.
int CtlEditText_Handler(CtlEvent* event, UINT message, WPARAM wParam, LPARAM lParam, CtlItem* item, void* extra);
