// Gathering the installed TrueType fonts' full names.
#include "font_list.h"

#include <cstring>

#include "drvmem.h"

namespace {

void freeNodes(FontEnumContext& c) {
    for (FontNode* n = c.head; n;) {
        FontNode* next = n->next;
        Mem_Free(n->name);
        Mem_Free(n);
        n = next;
    }
    c.head = c.tail = nullptr;
    c.count = 0;
    c.bytes = 0;
}

}  // namespace

int CALLBACK FontEnum_Families(const LOGFONTW* family, const TEXTMETRICW*, DWORD fontType, LPARAM context) {
    auto* c = reinterpret_cast<FontEnumContext*>(context);
    if (!c || !family) return 0;
    if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
    LOGFONTW query{};
    query.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(query.lfFaceName, family->lfFaceName, sizeof query.lfFaceName);
    query.lfFaceName[LF_FACESIZE - 1] = 0;
    EnumFontFamiliesExW(c->dc, &query, FontEnum_AddTrueType, context, 0);
    return c->failed ? 0 : 1;
}

int CALLBACK FontEnum_AddTrueType(const LOGFONTW* font, const TEXTMETRICW*, DWORD fontType, LPARAM context) {
    auto* c = reinterpret_cast<FontEnumContext*>(context);
    if (!c || !font) return 0;
    if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
    WCHAR full[LF_FULLFACESIZE];
    std::memcpy(full, reinterpret_cast<const ENUMLOGFONTEXW*>(font)->elfFullName, sizeof full);
    full[LF_FULLFACESIZE - 1] = 0;
    for (const FontNode* n = c->head; n; n = n->next)
        if (wcscmp(n->name, full) == 0) return 1;
    auto* node = static_cast<FontNode*>(Mem_Alloc(sizeof(FontNode)));
    WCHAR* name = node ? Mem_DupText(full) : nullptr;
    if (!name) {
        Mem_Free(node);
        c->failed = TRUE;
        return 0;
    }
    node->name = name;
    if (c->tail) c->tail->next = node;
    else c->head = node;
    c->tail = node;
    ++c->count;
    c->bytes += DWORD(wcslen(name) * 2 + 2);
    return 1;
}

void FontList_Free(FontListOwner* owner) {
    if (!owner || !owner->fonts) return;
    FontListRecord* r = owner->fonts;
    freeNodes(r->context);
    Mem_Free(r->nameBuffer);
    Mem_Free(r->indexBuffer);
    Mem_Free(r);
    owner->fonts = nullptr;
}
