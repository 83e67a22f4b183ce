// Faces by name in the sheet's face table, and default faces by script.
#include "ui_fonts.h"

#include <cstring>

namespace {

// The script names and the faces of the scripts.
constexpr UINT kStrScriptLatin = 731, kStrScriptJapanese = 732;
constexpr UINT kStrFaceLatin = 733, kStrFaceJapanese = 734, kStrFaceOther = 735;

// A face name field need not end within its 32 characters.
bool sameFace(const WCHAR (&field)[LF_FACESIZE], LPCWSTR name) {
    for (size_t i = 0; i < LF_FACESIZE; ++i) {
        if (field[i] != name[i]) return false;
        if (!field[i]) return true;
    }
    return name[LF_FACESIZE] == 0;
}

// The string, or false (and the empty text) when it does not load.
bool load(HINSTANCE instance, UINT id, WCHAR (&text)[LF_FACESIZE]) {
    text[0] = 0;
    return LoadStringW(instance, id, text, LF_FACESIZE) > 0;
}

}  // namespace

const LOGFONTW* FontTable_FindFace(const FontFaceTable* table, LPCWSTR faceName, int* status) {
    if (!status) return nullptr;
    if (!table || !faceName) {
        *status = kFaceBadArgument;
        return nullptr;
    }
    if (!table->fonts) {
        *status = kFaceNoTable;
        return nullptr;
    }
    for (DWORD i = 0; i < table->count; ++i)
        if (sameFace(table->fonts[i].lfFaceName, faceName)) {
            *status = kFaceFound;
            return &table->fonts[i];
        }
    *status = kFaceMissing;
    return nullptr;
}

int Font_GetDefaultFaceName(HINSTANCE instance, WCHAR* faceName, LPCWSTR scriptText, LPCWSTR overrideText) {
    if (!faceName || !scriptText) return 0;
    if (overrideText) {
        // Cut to the field, and always ended: a face name fills at most 31 characters.
        lstrcpynW(faceName, overrideText, LF_FACESIZE);
        return 1;
    }
    WCHAR latin[LF_FACESIZE], japanese[LF_FACESIZE];
    // A script string that does not load names no script, not the empty one.
    UINT face = kStrFaceOther;
    if (load(instance, kStrScriptLatin, latin) && wcscmp(scriptText, latin) == 0)
        face = kStrFaceLatin;
    else if (load(instance, kStrScriptJapanese, japanese) && wcscmp(scriptText, japanese) == 0)
        face = kStrFaceJapanese;
    WCHAR name[LF_FACESIZE];
    if (!load(instance, face, name)) {
        faceName[0] = 0;
        return 0;
    }
    std::memcpy(faceName, name, sizeof name);
    return 1;
}
