// The units of settings by function ID: how a stored length or size becomes the value a page
// shows and back, the margin offsets in inch hundredths, and the decimals a length shows. The
// property pages show them, and the constraint engine gives its limits in them.
#pragma once

#include <windows.h>

// Direction 1 turns a shown value into the stored one, any other a stored value into the
// shown one; the value is a signed 32-bit number for the power-of-two settings and the one
// 32-bit length, a signed 16-bit number otherwise. 1 when the ID has a rule; 0 otherwise, with
// the input handed on unchanged, and 0 for a null pointer.
[[nodiscard]] int Unit_ScaleValue(int direction, int id, int type, const void* value, LONG* result);
// Tenths of a millimetre as hundredths of an inch; the margin offsets clamp to -19..19.
[[nodiscard]] LONG Unit_ClampMarginOffset(LONG value, int id);
[[nodiscard]] LONG Unit_ToMmTenths(LONG value);
// The decimals a length setting shows in the unit (0 millimetres, 1 inches); 1 for those
// settings, 0 (and *result untouched) for any other.
[[nodiscard]] int Unit_GetDecimals(int id, int unit, int* result);
