// Helpers the scan dialog, its pages and the preview share: lengths of the bed in display
// units, fixed-point number text, the dialogs' number fields, id tables and the warning box.
#pragma once

#include <windows.h>
#include <wingdi.h>

#include <string>

#include "scan_settings.h"

namespace twainsource {

// A length in 1/1200 inch in the unit of the unit lists (Unit; pixels at `resolution` dpi).
double BedToUnits(double length, int unit, int resolution);
// An integer scaled by 10^decimals as text: sign, whole part and, with decimals, a point and
// exactly that many fraction digits ("-12.34" for -1234 and 2).
std::string FormatFixed(LONG value, int decimals);
// The text's number scaled to `decimals` places: blanks and tabs skipped, an optional sign,
// digits with at most one point, up to the first other character; fraction digits beyond
// `decimals` are ignored.
LONG ParseFixed(const char* text, int decimals);
// The value rounded to `decimals` places, with a leading zero before the point.
std::string FormatDouble(double value, int decimals);

// The dialogs' number fields.
void SetFieldNumber(HWND dialog, int id, LONG value, int decimals, bool isSigned);
// The field's unsigned number within [min, max]; an empty field gives `previous`, anything else
// is rewritten with `previous`, selected whole, and gives `previous`.
LONG GetFieldInt(HWND dialog, int id, LONG previous, LONG min, LONG max);
// The field's fixed-point number within [min, max], handled as GetFieldInt; a field starting
// with a blank is rewritten from `previous`.
LONG GetFieldFixed(HWND dialog, int id, LONG previous, LONG min, LONG max, int decimals);
// The field's signed integer, or `fallback` when it is empty or no number.
LONG GetFieldSigned(HWND dialog, int id, LONG fallback);
bool FieldHasNumber(HWND dialog, int id);
// Rewrites the field in FormatFixed form (from `previous` when it starts with a blank).
void ReformatFieldFixed(HWND dialog, int id, LONG previous, int decimals);

// An entry of the dialogs' id tables, ended by a negative id.
struct LookupEntry {
    LONG id;
    LONG values[3];
};
// The entry with that id, or the first entry.
const LookupEntry* LookupById(const LookupEntry* table, LONG id);

// The largest font like the context's (the weight, italic, underline, strike-out, character set,
// pitch and family of its metrics, in the dialogs' face) in which `text` fits inside `rect`,
// trying one unit of height less at a time from the context's text height; `rect` receives the
// text's measured size. Null when none fits; the caller deletes the font.
HFONT FitFont(HDC dc, RECT& rect, const char* text);

// Maps one point from the rectangle `from` to `to` (toDevice) or back, through an anisotropic
// mapping set on the context (window = `from`, viewport = `to`) and restored afterwards;
// mirrorX and mirrorY put the viewport's origin at its right or bottom edge with a negative
// extent. False when the context refuses the mapping.
bool MapPoint(HDC dc, POINT& point, const RECT& from, const RECT& to, bool mirrorX, bool mirrorY, bool toDevice);
// The same onto the window's client area, through the window's own context.
bool MapPointToClient(HWND window, POINT& point, const RECT& from, bool mirrorX, bool mirrorY, bool toDevice);

// The file version of the module's version resource: major and minor of its high DWORD, then of
// its low one; all 0 when it has none.
struct ModuleVersion {
    WORD parts[4];
};
ModuleVersion GetModuleVersion(HMODULE module);

// A system-modal warning box with the caption "Warning" (string 1041) and the text of `textId`.
int ShowWarning(HWND owner, UINT textId);

// The scan source changed: the current frames kept as the old source's, the new source's frames
// taken back, and the preview control (if any) laid out and drawn again for the new bed and
// asked to render.
void SwitchScanSource(ScanSettings& s, LONG source);

}  // namespace twainsource
