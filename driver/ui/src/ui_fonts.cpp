// Faces by name in the sheet's face table, and default faces by script.
#include "ui_fonts.h"

#include <cstring>

#include "ddd_access.h"
#include "ddd_records.h"
#include "drvdma.h"
#include "module_paths.h"
#include "sheet_state.h"
#include "ui_session.h"
#include "wtext.h"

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

// The device font's metrics: the charset at 19 and the pitch and family at 24 of the block after
// the record data's 6-byte head.
constexpr size_t kMetricsAt = 6, kCharsetAt = kMetricsAt + 19, kPitchAt = kMetricsAt + 24;
constexpr BYTE kCharsetNone = 0xC8;
constexpr WORD kEntryDeviceFontCount = 11;
constexpr WORD kTypeText = 6;

// The face standing in for a device font of the description named `face`: 1 with it, its charset
// and pitch and family; 0 when no device font has the name.
int deviceSubstitute(DddHandle* description, LPCWSTR face, WCHAR (&substitute)[LF_FACESIZE], BYTE* charset,
                     BYTE* pitchFamily) {
    const WORD count = WORD(Ddd_GetNumber(description->main, kEntryDeviceFontCount, 2, 0));
    for (WORD n = 1; n <= count; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(1, description->main, description->secondary, kDddKindFont, n, &record) != kDddOk)
            return 0;
        const auto* font = reinterpret_cast<const DddFont*>(record);
        int found = 0;
        if (font->name && wcscmp(font->name, face) == 0) {
            const WCHAR* replaced = font->stringsA.count && font->stringsA.items ? font->stringsA.items[0] : nullptr;
            found = Font_GetDefaultFaceName(ResModule_Get(), substitute, font->second ? font->second : WTEXT(""),
                                            replaced);
            const BYTE set = font->data && font->dataSize > kPitchAt ? font->data[kCharsetAt] : 0;
            const BYTE pitch = font->data && font->dataSize > kPitchAt ? font->data[kPitchAt] : 0;
            if (charset) *charset = set == kCharsetNone ? 0 : set;
            if (pitchFamily) *pitchFamily = BYTE((pitch & 0xF1) + 1);
        }
        (void)DddValue_Free(&record, -1);
        if (found) return 1;
    }
    return 0;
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

const LOGFONTW* Font_ResolveFace(HWND dialog, const FontFaceTable* table, WORD id, int* how, BYTE* charset,
                                 BYTE* pitchFamily) {
    if (!how) return nullptr;
    *how = kFaceNone;
    SheetState* sheet = Dlg_GetSheetState(dialog);
    DrvDevmode* devmode = nullptr;
    PrinterDataBlock* settings = nullptr;
    if (!sheet || !sheet->description || !Dlg_GetDevmodePair(dialog, &devmode, &settings)) return nullptr;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, devmode, settings, &kind, &size, &value) != 0 || kind != kTypeText || !value) return nullptr;
    const auto* face = reinterpret_cast<LPCWSTR>(static_cast<UINT_PTR>(value));
    int status = kFaceBadArgument;
    if (const LOGFONTW* named = FontTable_FindFace(table, face, &status)) {
        *how = kFaceAsNamed;
        return named;
    }
    if (status != kFaceMissing) return nullptr;
    WCHAR chosen[LF_FACESIZE] = {};
    int chosenHow = kFaceSubstitute;
    if (!deviceSubstitute(sheet->description, face, chosen, charset, pitchFamily)) {
        chosenHow = kFaceDefault;
        if (!load(ResModule_Get(), kStrFaceOther, chosen)) return nullptr;
    }
    if (const LOGFONTW* found = FontTable_FindFace(table, chosen, &status)) {
        *how = chosenHow;
        return found;
    }
    WCHAR fallback[LF_FACESIZE] = {};
    if (!load(ResModule_Get(), kStrFaceOther, fallback)) return nullptr;
    if (const LOGFONTW* found = FontTable_FindFace(table, fallback, &status)) {
        *how = kFaceDefaultAfter;
        return found;
    }
    return nullptr;
}
