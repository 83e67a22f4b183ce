// What the source's dialogs share beyond the localisation, unit and number-field helpers: control
// texts from label tables, edit fields that report their commit and validation to their page, a
// UnitValue's typed length and its field, and the drawing of stretched bitmaps, preview images
// and a few simple shapes.
#pragma once

#include <windows.h>
#include <wingdi.h>
#include <winuser.h>

#include <cstddef>
#include <string>

#include "scan_settings.h"

namespace twainsource {

// The validated edit fields' messages and their notifications to the page (WM_COMMAND codes).
constexpr UINT SCN_EDIT_ENTER = 0x9004;     // a changed field got Enter
constexpr UINT SCN_EDIT_LEFT = 0x9005;      // a changed field lost the focus
constexpr UINT SCM_EDIT_CHANGED = 0x9011;   // to the field: its text changed
constexpr UINT SCM_VALIDATE = 0x9013;       // to the field or the page: 1 valid, 0 not
constexpr UINT SCN_EDIT_VALIDATE = 0x9014;  // validate and commit this field (answer in DWLP_MSGRESULT)
constexpr UINT SCN_EDIT_PAINTED = 0x901A;   // the field was repainted

// {control, string}: a control's text from the localised string.
struct ControlText {
    int control;
    UINT text;
};

// The ANSI text as the window's text.
void SetControlText(HWND window, const char* text);
// The localised string `id` as the window's text.
void SetLocalizedText(HWND window, UINT id);
void SetLabels(HWND dialog, const ControlText* table, size_t count);
template <size_t N>
void SetLabels(HWND dialog, const ControlText (&table)[N]) {
    SetLabels(dialog, table, N);
}

// A window class of the source's module with a white background; one already registered (by a
// window still open) serves as well.
void RegisterWhiteClass(const WCHAR* name, WNDPROC proc);

// Subclasses the edit control (a combo box's child edit) so that it reports to `page` under `id`;
// false when it is no window or is subclassed already. Unmake puts the control's own procedure
// back; a destroyed field lets go of its record itself.
bool MakeValidated(HWND page, HWND control, int id);
void UnmakeValidated(HWND control);
// The edit field of a control: a combo box's child edit, or the combo box itself where it edits
// its own text; any other control is its own field.
HWND EditOf(HWND control);
// SCM_VALIDATE to the control's field; a field that is not validated counts as valid.
LRESULT ValidateField(HWND control);
// Tells the control's validated field that its text changed (the page's EN_CHANGE or CBN_EDITCHANGE).
void MarkFieldChanged(HWND control);

// The percentage a length typed in `unit` gives for a side of `side` bed units at `dpi` (pixels);
// in the percent unit the typed number itself.
double PercentFromLength(int unit, const char* text, LONG side, LONG dpi);
// The value's length in its own unit as the field's text (inches, centimetres and millimetres
// with 3 decimals, the others whole), the field taking digits only and at most 5 characters for
// pixels, digits only and at most 3 for percent, any 6 characters for the others.
void ShowUnitValue(HWND dialog, int id, const UnitValue& value);
// The text ShowUnitValue shows for the value.
std::string UnitValueText(const UnitValue& value);

// Bitmap `id` of `module` stretched into the rectangle, without transparency.
bool StretchBitmap(HDC dc, const RECT& rect, HMODULE module, int id);
// A DIB held in a global block (its 40-byte header first) stretched half-tone into the rectangle.
bool DrawImage(HDC dc, const RECT& rect, HGLOBAL block);
// Four lines of the pen's width inset by half of it.
void OutlineRect(HDC dc, const RECT& rect, int penWidth, COLORREF colour);
// A black outline with a white line along the top and the left inside it.
void Frame3D(HDC dc, const RECT& rect);
// A filled triangle with a black outline.
void FillTriangle(HDC dc, const POINT (&corners)[3], COLORREF fill);
// A ruler tick of `length` pixels starting at `at` (which it covers), black with a white line one pixel beside it: up
// from a horizontal ruler's bottom edge (white to its right), or left from a vertical ruler's
// right edge (white below it).
enum class TickDirection { Up, Left };
void DrawTick(HDC dc, POINT at, int length, TickDirection direction);

}  // namespace twainsource
