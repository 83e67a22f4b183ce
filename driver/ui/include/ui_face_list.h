// The font lists of the stamp and font pages: the TrueType faces the font enumeration finds,
// each with a copy of its LOGFONTW, and the device fonts' names.
//
// The common library has functions of the same two names for its own, different list (full
// names, each once: font_list.h). These are the user-interface module's, so they live in its
// namespace and are called qualified.
#pragma once

#include <windows.h>
#include <wingdi.h>

struct DddHandle;

namespace drvui {

struct FaceNode {
    FaceNode* next;
    WCHAR* faceName;  // own copy
    LOGFONTW* font;   // own copy, with lfWidth 0
};

struct FontLists {
    WORD faceCount;
    FaceNode* faces;  // in the order found
    WORD deviceFontCount;
    WCHAR* deviceFontNames;  // deviceFontCount names, one every LF_FACESIZE characters
};

// Font-enumeration callback (context: the FontLists): a TrueType font is appended as a node
// with copies of its face name and of its LOGFONTW, whose width becomes 0, and the count goes
// up. Other fonts are skipped. 1 to go on; 0 when memory is short or there is no list, which
// ends the enumeration.
int CALLBACK FontEnum_AddTrueType(const LOGFONTW* logFont, const TEXTMETRICW* textMetric, DWORD fontType,
                                  LPARAM faceList);
// Frees every node with its two copies, the device fonts' names and the record; nothing for null.
void FontList_Free(FontLists* faceList);
// The TrueType faces of the screen, then the names of the description's device fonts (records of
// one face follow each other: a name like the one before is kept once), each at most 31
// characters. Null, with nothing left, on any failure.
FontLists* FontLists_Build(DddHandle* description);

}  // namespace drvui
