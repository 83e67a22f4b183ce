// The pages' face list, node by node in enumeration order.
#include "ui_face_list.h"

#include <cstring>

#include "drvmem.h"

namespace drvui {

int CALLBACK FontEnum_AddTrueType(const LOGFONTW* logFont, const TEXTMETRICW*, DWORD fontType, LPARAM faceList) {
    auto* list = reinterpret_cast<FontLists*>(faceList);
    if (!list || !logFont) return 0;
    if (!(fontType & TRUETYPE_FONTTYPE)) return 1;

    // A face name field need not end within its 32 characters; the copy keeps all of them.
    WCHAR name[LF_FACESIZE + 1] = {};
    std::memcpy(name, logFont->lfFaceName, sizeof logFont->lfFaceName);
    auto* node = static_cast<FaceNode*>(Mem_Alloc(sizeof(FaceNode)));
    WCHAR* nameCopy = node ? Mem_DupText(name) : nullptr;
    auto* fontCopy = nameCopy ? static_cast<LOGFONTW*>(Mem_Alloc(sizeof(LOGFONTW))) : nullptr;
    if (!fontCopy) {
        Mem_Free(nameCopy);
        Mem_Free(node);
        return 0;
    }
    *fontCopy = *logFont;
    fontCopy->lfWidth = 0;
    node->faceName = nameCopy;
    node->font = fontCopy;

    FaceNode** end = &list->faces;
    while (*end) end = &(*end)->next;
    *end = node;
    ++list->faceCount;
    return 1;
}

void FontList_Free(FontLists* faceList) {
    if (!faceList) return;
    for (FaceNode* n = faceList->faces; n;) {
        FaceNode* next = n->next;
        Mem_Free(n->faceName);
        Mem_Free(n->font);
        Mem_Free(n);
        n = next;
    }
    Mem_Free(faceList->deviceFontNames);
    Mem_Free(faceList);
}

}  // namespace drvui
