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

struct DddHandle;

// How Font_ResolveFace found its face.
enum : int {
    kFaceNone = 0,          // nothing: null
    kFaceAsNamed = 1,       // the face the setting names
    kFaceDefault = 2,       // the setting's face missing and no device font of it: string 735's
    kFaceSubstitute = 3,    // the setting names a device font: the face standing in for it
    kFaceDefaultAfter = 4,  // the face chosen missing: string 735's
};
// The face table's record for the face named by the text setting `id` of the dialog's working
// settings, or for what stands in for it, with how in *how; a device font gives its charset
// (0xC8 read as 0) and its pitch and family ((family bits and the fixed-pitch bit) + 1).
const LOGFONTW* Font_ResolveFace(HWND dialog, const FontFaceTable* table, WORD id, int* how, BYTE* charset,
                                 BYTE* pitchFamily);
