// A length kept in a metric and an inch unit at once and shown in millimetres, inches or points;
// the version line of the About box; and cutting an ANSI text at a byte without leaving half a
// double-byte character.
#pragma once

#include <windows.h>

// Units of a length: values for inches and points are in hundred-thousandths.
enum MultiUnit : int { kUnitMicrometre = 0, kUnitMillimetre = 1, kUnitInch = 2, kUnitPoint = 3 };

class MultiUnitValue {
public:
    void Set(DWORD value, int aUnit);
    // Reads a number from the text; always true.
    BOOL SetFromText(const WCHAR* text, int aUnit);
    // The length in the unit's fine scale (micrometres; hundred-thousandths of an inch or of a
    // point), rounded half up at the last shown decimal when rounding is on.
    DWORD Get(int decimals, int aUnit) const;
    static DWORD IntegerPart(DWORD value, int aUnit);
    static DWORD FractionDigits(DWORD value, int decimals, int aUnit);
    // The shown text, into a buffer of 64 characters.
    void Format(WCHAR* buffer, int decimals, int aUnit) const;

    DWORD micrometres = 0;
    DWORD inch100k = 0;
    BYTE rounding = 0;
};

// "Version a.b.c (Build d)" from the product version of the module's version resource; false
// with the buffer untouched when the module has none. The first form reads the common core's
// own module.
BOOL GetVersionText(WCHAR* out, DWORD chars);
BOOL GetModuleVersionText(HMODULE module, WCHAR* out, DWORD chars);

// Ends the text at `position`; with flag 0x1 a lead byte left there without its second byte goes
// too.
void CutDbcsText(DWORD position, DWORD flags, char* buffer);
