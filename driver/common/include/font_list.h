// The list of installed TrueType fonts the user interface offers (stamp and font settings):
// gathered by two font-enumeration callbacks, families first, then each TrueType family's
// fonts by their full names.
#pragma once

#include <windows.h>
#include <wingdi.h>

struct FontNode {
    FontNode* next;
    WCHAR* name;
};

// The enumeration's context: where it looks (dc), the names so far, and whether memory ran out.
struct FontEnumContext {
    HDC dc;
    FontNode* head;
    FontNode* tail;
    DWORD count;
    DWORD bytes;  // characters * 2 + 2 for each name
    BOOL failed;
};

// The list record of a dialog: the gathered names and the two buffers built from them.
struct FontListRecord {
    FontEnumContext context;
    WCHAR* nameBuffer;  // freed with Mem_Free
    void* indexBuffer;
};

struct FontListOwner {
    FontListRecord* fonts;
};

// Family callback: a TrueType family has its fonts enumerated into the context.
int CALLBACK FontEnum_Families(const LOGFONTW* family, const TEXTMETRICW* metrics, DWORD fontType, LPARAM context);
// Font callback: a TrueType font's full name joins the list unless it is in it already.
int CALLBACK FontEnum_AddTrueType(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD fontType, LPARAM context);
void FontList_Free(FontListOwner* owner);
