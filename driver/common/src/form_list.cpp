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
    // Form n for a by-number lookup: 1, 2 beyond the list, 3 no forms, 10 no memory.
    int lookup(WORD n, const FORM_INFO_1W** f) const {
        *f = nullptr;
        if (result != 1 || !count) return result == 10 ? 10 : 3;
        *f = form(n);
        return *f ? 1 : 2;
    }
};

// Room kept for the name behind a form record copied by number.
constexpr size_t kFormCopyNameUnits = 32;

constexpr WORD kPaperSizeSetting = 8;  // dmPaperSize
constexpr WORD kPaperKind = kDddKindPaper;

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
    const FORM_INFO_1W* f = nullptr;
    if (int r = forms.lookup(n, &f); r != 1) return r;
    *name = Mem_DupText(f->pName);
    return *name ? 1 : 10;
}

int Forms_GetByIndex(HANDLE printer, WORD n, FORM_INFO_1W** form) {
    if (!form) return 10;
    *form = nullptr;
    if (!n) return 10;
    FormSnapshot forms(printer);
    const FORM_INFO_1W* f = nullptr;
    if (int r = forms.lookup(n, &f); r != 1) return r;
    auto* copy = static_cast<FORM_INFO_1W*>(Mem_Alloc(sizeof(FORM_INFO_1W) + kFormCopyNameUnits * sizeof(WCHAR)));
    if (!copy) return 10;
    *copy = *f;
    // A longer name is cut: the block has a fixed size that callers may rely on.
    auto* name = reinterpret_cast<WCHAR*>(copy + 1);
    size_t units = 0;
    for (const WCHAR* p = f->pName; p && *p && units + 1 < kFormCopyNameUnits; ++p) name[units++] = *p;
    name[units] = 0;
    copy->pName = name;
    *form = copy;
    return 1;
}

int Forms_GetByName(HANDLE printer, LPCWSTR name, FORM_INFO_1W** form) {
    if (!form) return 10;
    *form = nullptr;
    if (!name) return 10;
    LPWSTR asked = const_cast<LPWSTR>(name);
    DWORD needed = 0;
    if (GetFormW(printer, asked, 1, nullptr, 0, &needed)) return 3;
    if (GetLastError() == ERROR_INVALID_FORM_NAME) return 2;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed < sizeof(FORM_INFO_1W)) return 3;
    auto* block = static_cast<BYTE*>(Mem_Alloc(needed));
    if (!block) return 10;
    if (!GetFormW(printer, asked, 1, block, needed, &needed)) {
        Mem_Free(block);
        return 3;
    }
    *form = reinterpret_cast<FORM_INFO_1W*>(block);
    return 1;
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
