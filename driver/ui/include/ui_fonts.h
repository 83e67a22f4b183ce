// The faces the property pages offer: a face looked up in the sheet's face table, and the
// default face of a script from the resource module.
#pragma once

#include <windows.h>
#include <wingdi.h>

// The face table the font enumeration of the pages fills: count records in fonts.
struct FontFaceTable {
    DWORD count;
    LOGFONTW* fonts;
};

// Status of FontTable_FindFace.
enum : int {
    kFaceFound = 0,
    kFaceBadArgument = 2,
    kFaceNoTable = 10,
    kFaceMissing = 11,
};

// The first record whose face name is exactly faceName, with *status kFaceFound; null with the
// status of the failure, and null without a status pointer.
const LOGFONTW* FontTable_FindFace(const FontFaceTable* table, LPCWSTR faceName, int* status);
// The default face name (LF_FACESIZE characters with the terminator) into faceName: the override
// when given, else the face of the script named by scriptText among the resource strings of
// instance. 1, or 0 for a null argument or a face string that does not load.
[[nodiscard]] int Font_GetDefaultFaceName(HINSTANCE instance, WCHAR* faceName, LPCWSTR scriptText,
                                          LPCWSTR overrideText);
