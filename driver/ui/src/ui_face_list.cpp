// The pages' face list, node by node in enumeration order.
#include "ui_face_list.h"

#include <cstring>

#include "ddd_access.h"
#include "ddd_records.h"
#include "drvmem.h"

namespace drvui {

namespace {

// The description entry that counts the device fonts' records.
constexpr WORD kEntryDeviceFontCount = 11;

}  // namespace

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

FontLists* FontLists_Build(DddHandle* description) {
    if (!description) return nullptr;
    auto* lists = static_cast<FontLists*>(Mem_Alloc(sizeof(FontLists)));
    if (!lists) return nullptr;
    HDC screen = GetDC(nullptr);
    const bool enumerated = screen && EnumFontFamiliesW(screen, nullptr, FontEnum_AddTrueType, LPARAM(lists)) != 0;
    if (screen) (void)ReleaseDC(nullptr, screen);
    const WORD count = WORD(Ddd_GetNumber(description->main, kEntryDeviceFontCount, 2, 0));
    lists->deviceFontNames = count ? static_cast<WCHAR*>(Mem_Alloc(size_t(count) * LF_FACESIZE * sizeof(WCHAR))) : nullptr;
    bool ok = enumerated && (!count || lists->deviceFontNames);
    const WCHAR* previous = nullptr;
    for (WORD n = 1; ok && n <= count; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(0, description->main, description->secondary, kDddKindFont, n, &record) != kDddOk) {
            ok = false;
            break;
        }
        const WCHAR* name = reinterpret_cast<DddFont*>(record)->name;
        WCHAR* slot = lists->deviceFontNames + size_t(lists->deviceFontCount) * LF_FACESIZE;
        if (name && !(previous && lstrcmpW(previous, name) == 0)) {
            lstrcpynW(slot, name, LF_FACESIZE);
            previous = slot;
            ++lists->deviceFontCount;
        } else if (!name) {
            ok = false;
        }
        (void)DddValue_Free(&record, -1);
    }
    if (!ok) {
        FontList_Free(lists);
        return nullptr;
    }
    return lists;
}

}  // namespace drvui
