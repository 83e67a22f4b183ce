// The printer's forms as the renderer asks for them: a built-in form's number by its name and a
// form's size and imageable area in tenths of a millimetre.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "drvmem.h"
#include "drvservices.h"
#include "rd_files.h"

namespace {

SHORT tenths(LONG thousandths) { return SHORT((thousandths + 50) / 100); }

}  // namespace

WORD Forms_FindBuiltInByName(HANDLE printer, LPCWSTR name) {
    FORM_INFO_1W* list = nullptr;
    DWORD needed = 0, count = 0;
    if (!name || Forms_Enum(printer, &list, &needed, &count) != 1) return 0;
    WORD found = 0;
    for (DWORD i = 0; i < count && i < 0xFFFF; ++i)
        if (list[i].pName && !wcscmp(list[i].pName, name)) {
            found = (list[i].Flags & FORM_BUILTIN) ? WORD(i + 1) : 0;
            break;
        }
    Mem_Free(list);
    return found;
}

int Forms_GetSize(HANDLE printer, LPCWSTR name, WORD index, SHORT* size) {
    if (!size) return 10;
    FORM_INFO_1W* form = nullptr;
    const int r = name ? Forms_GetByName(printer, name, &form) : Forms_GetByIndex(printer, index, &form);
    if (r != 1) return r;
    const SHORT values[kFormSizeValues] = {tenths(form->Size.cx),           tenths(form->Size.cy),
                                           tenths(form->ImageableArea.left), tenths(form->ImageableArea.top),
                                           tenths(form->ImageableArea.right), tenths(form->ImageableArea.bottom)};
    std::memcpy(size, values, sizeof values);
    Mem_Free(form);
    return 1;
}
