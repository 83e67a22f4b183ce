// The spooler's forms of a printer and their match with the papers of its description.
#include <cstring>

#include "ddd_settings.h"
#include "drvmem.h"
#include "drvservices.h"

namespace {

// The printer's forms for one question, freed with the object.
struct FormSnapshot {
    FORM_INFO_1W* list = nullptr;
    DWORD count = 0;
    int result = 0;
    explicit FormSnapshot(HANDLE printer) {
        DWORD needed = 0;
        result = Forms_Enum(printer, &list, &needed, &count);
    }
    ~FormSnapshot() { Mem_Free(list); }
    FormSnapshot(const FormSnapshot&) = delete;
    FormSnapshot& operator=(const FormSnapshot&) = delete;
    const FORM_INFO_1W* form(WORD n) const { return result == 1 && n >= 1 && n <= count ? &list[n - 1] : nullptr; }
};

constexpr WORD kPaperSizeSetting = 8;  // dmPaperSize
constexpr WORD kPaperKind = 10;

}  // namespace

int Forms_Enum(HANDLE printer, FORM_INFO_1W** list, DWORD* needed, DWORD* count) {
    if (!list || !needed || !count) return 10;
    *list = nullptr;
    *needed = 0;
    *count = 0;
    DWORD size = 0, returned = 0;
    if (EnumFormsW(printer, 1, nullptr, 0, &size, &returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return 3;
    auto* buffer = static_cast<BYTE*>(Mem_Alloc(size));
    if (!buffer) return 10;
    if (!EnumFormsW(printer, 1, buffer, size, &size, &returned)) {
        Mem_Free(buffer);
        return 3;
    }
    *list = reinterpret_cast<FORM_INFO_1W*>(buffer);
    *needed = size;
    *count = returned;
    return 1;
}

int FormList_IsEnabled(HANDLE printer, WORD n) {
    FormSnapshot forms(printer);
    const FORM_INFO_1W* f = forms.form(n);
    return f && (f->Flags & FORM_BUILTIN) ? 1 : 0;
}

int FormList_InDescription(HANDLE printer, WORD n) {
    DddHandle* handle = Ddd_Open(printer);
    if (!handle) return 0;
    DddValue* paper = nullptr;
    int found = Ddd_GetRecord(0, handle->main, handle->secondary, kPaperKind, n, 0, &paper) == kDddOk ? 1 : 0;
    DddValue_Free(&paper, -1);
    Ddd_Close(handle);
    return found;
}

int Forms_GetName(HANDLE printer, WORD n, WCHAR** name) {
    if (!name || !n) return 10;
    *name = nullptr;
    FormSnapshot forms(printer);
    if (forms.result != 1 || !forms.count) return forms.result == 10 ? 10 : 3;
    const FORM_INFO_1W* f = forms.form(n);
    if (!f) return 2;
    *name = Mem_DupText(f->pName);
    return *name ? 1 : 10;
}

int FormList_FindUsable(HANDLE printer, WORD n, WORD* paper) {
    if (!paper) return 10;
    if (FormList_IsEnabled(printer, n) && FormList_InDescription(printer, n)) {
        *paper = n;
        return 1;
    }
    WCHAR* name = nullptr;
    if (Forms_GetName(printer, n, &name) != 1) return 10;
    DddHandle* handle = Ddd_Open(printer);
    int result = 10;
    if (handle) {
        PaperInfo query{}, found{};
        query.name = name;
        int err = 0;
        if (Paper_FindOption(handle, kPaperSizeSetting, 3, &query, &found, &err)) {
            *paper = found.code;
            result = 1;
        }
        PaperInfo_Free(&found);
        Ddd_Close(handle);
    }
    Mem_Free(name);
    return result;
}
