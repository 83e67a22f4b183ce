// Building the paper list from the description's papers and the printer's forms, and reading
// it.
#include "paper_list.h"

#include <cstring>

#include "ddd_settings.h"
#include "dme_profile.h"
#include "dmatable.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"

namespace {

constexpr WORD kPaperKind = kDddKindPaper;
constexpr WORD kCapacityEntry = 41;
constexpr WORD kCustomPaper = 256;
// The record that bounds the custom size (setting 262 names it). It is not a paper of its own
// and no form stands for it, so it takes no entry.
constexpr WORD kCustomRangeRecord = 262;
constexpr WORD kPaperSizeSetting = 8;
constexpr WORD kUserFormsSetting = 0x1451;

// Names may be absent (null): they count as empty.
size_t wlength(const WCHAR* s) { return s ? wcslen(s) : 0; }

bool sameText(const WCHAR* a, const WCHAR* b) {
    size_t n = wlength(a);
    return n == wlength(b) && std::memcmp(a, b, n * sizeof(WCHAR)) == 0;
}

void setName(PaperEntry& e, const WCHAR* name) {
    size_t n = wlength(name);
    if (n >= kPaperNameUnits) n = kPaperNameUnits - 1;
    std::memcpy(e.name, name, n * sizeof(WCHAR));
    e.name[n] = 0;
}

void takeForm(PaperEntry& e, const FORM_INFO_1W& f, WORD number) {
    e.formNumber = number;
    setName(e, f.pName);
    e.width = f.Size.cx;
    e.height = f.Size.cy;
    e.left = f.ImageableArea.left;
    e.top = f.ImageableArea.top;
    e.right = f.ImageableArea.right;
    e.bottom = f.ImageableArea.bottom;
}

INT32 tenths(INT32 thousandths) { return thousandths / 100; }

// The description papers in record order; false on any failure. *d is the number of entries.
bool fillDescPapers(DddHandle* handle, PaperEntry* entries, WORD records, const FORM_INFO_1W* forms,
                    DWORD formCount, WORD* d) {
    *d = 0;
    for (WORD n = 1; n <= records; ++n) {
        DddValue* v = nullptr;
        if (Ddd_GetRecordById(0, handle->main, handle->secondary, kPaperKind, n, &v)) return false;
        auto* p = reinterpret_cast<DddPaper*>(v);
        const WORD code = p->head.id;
        bool ok = true;
        if (code != kCustomRangeRecord) {
            PaperEntry& e = entries[*d];
            if (code == kCustomPaper) {
                LONG w = 0, h = 0;
                int err = 0;
                ok = Feature_GetDefaultPaperSize(handle, kPaperSizeSetting, &w, &h, &err) == 1;
                e.formNumber = 0;
                setName(e, p->name);
                e.width = w * 100;
                e.height = h * 100;
                const DddPair& first = p->slots[1][0];
                const DddPair& second = p->slots[1][1];
                e.left = first.a * 100;
                e.top = second.b * 100;
                e.right = e.width - second.a * 100;
                e.bottom = e.height - first.b * 100;
            } else if (code >= 1 && code <= formCount && (forms[code - 1].Flags & FORM_BUILTIN)) {
                takeForm(e, forms[code - 1], code);
            } else {
                DWORD i = 0;
                while (i < formCount && !sameText(forms[i].pName, p->name)) ++i;
                ok = i < formCount;
                if (ok) takeForm(e, forms[i], WORD(i + 1));
            }
            e.paperCode = code;
            ++*d;
        }
        DddValue_Free(&v, -1);
        if (!ok) return false;
    }
    return true;
}

// The printer's other forms that fit the custom-size range, at most `room` of them.
bool fillUserForms(DddHandle* handle, PaperEntry* free, WORD room, const PaperEntry* desc, WORD d,
                   const FORM_INFO_1W* forms, DWORD formCount, WORD* u) {
    *u = 0;
    LONG minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!Paper_GetCustomRange(handle, kCustomRangeRecord, &minW, &minH, &maxW, &maxH)) return false;
    for (DWORD i = 0; i < formCount && *u < room; ++i) {
        const FORM_INFO_1W& f = forms[i];
        bool named = false;
        for (WORD k = 0; k < d && !named; ++k) named = sameText(f.pName, desc[k].name);
        if (named) continue;
        if (f.Size.cx < minW * 100 || f.Size.cx > maxW * 100 || f.Size.cy < minH * 100 || f.Size.cy > maxH * 100)
            continue;
        PaperEntry& e = free[*u];
        takeForm(e, f, WORD(i + 1));
        e.paperCode = WORD(kUserFormCodeBase + *u);
        ++*u;
    }
    return true;
}

const PaperList* listOf(DddHandle* handle, int* result) {
    *result = !handle ? kPaperNoHandle : !handle->paperList ? kPaperNoList : 1;
    return *result == 1 ? handle->paperList : nullptr;
}

WORD total(const PaperList* list) { return WORD(list->descCount + list->userCount); }

// The custom-size entry among the description papers, or -1.
int customIndex(const PaperList* list) {
    for (WORD i = 0; i < list->descCount; ++i)
        if (list->entries[i].formNumber == 0) return i;
    return -1;
}

int resultOf(const PaperEntry& e, WORD kind, void* out) {
    if (!out) return kPaperFailed;
    switch (kind) {
        case 1: *static_cast<WORD*>(out) = e.paperCode; return 1;
        case 2: *static_cast<WORD*>(out) = e.formNumber; return 1;
        case 3: *static_cast<const WCHAR**>(out) = e.name; return 1;
        case 4:
            *static_cast<UINT64*>(out) = UINT64(DWORD(tenths(e.width))) | (UINT64(DWORD(tenths(e.height))) << 32);
            return 1;
        default: return kPaperFailed;
    }
}

}  // namespace

DWORD PaperList_UserFormsEnabled(DddHandle* handle, PrinterDataBlock* printerData) {
    if (!handle || !printerData || !DmeProfile_FormDbOn(handle->dmeProfile)) return 0;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(kUserFormsSetting, nullptr, printerData, &kind, &size, &value) != kDmaOk) return 0;
    return DWORD(value);
}

int PaperList_Load(HANDLE printer, DddHandle* handle, PrinterDataBlock* printerData) {
    if (!handle) return kPaperNoHandle;
    if (!printer || !printerData) return kPaperFailed;
    PaperList_Free(handle);
    if (!PaperList_UserFormsEnabled(handle, printerData)) return 1;
    const WORD capacity = WORD(Ddd_GetNumber(handle->main, kCapacityEntry, 2, 0));
    const WORD records = Ddd_GetCount(handle->main, kPaperKind);
    if (capacity < records) return kPaperFailed;
    auto* entries = static_cast<PaperEntry*>(Mem_Alloc(SIZE_T(capacity ? capacity : 1) * sizeof(PaperEntry)));
    auto* list = static_cast<PaperList*>(Mem_Alloc(sizeof(PaperList)));
    FORM_INFO_1W* forms = nullptr;
    DWORD needed = 0, formCount = 0;
    WORD d = 0, u = 0;
    bool ok = entries && list && Forms_Enum(printer, &forms, &needed, &formCount) == 1 &&
              fillDescPapers(handle, entries, records, forms, formCount, &d) &&
              fillUserForms(handle, entries + d, WORD(capacity - d), entries, d, forms, formCount, &u);
    Mem_Free(forms);
    if (!ok) {
        Mem_Free(entries);
        Mem_Free(list);
        return kPaperFailed;
    }
    list->entries = entries;
    list->descCount = d;
    list->userCount = u;
    handle->paperList = list;
    return 1;
}

int PaperList_Free(DddHandle* handle) {
    if (!handle) return kPaperNoHandle;
    DddHandle_DropPaperList(handle);
    return 1;
}

int PaperList_Has(DddHandle* handle) { return handle && handle->paperList ? 1 : 0; }

int PaperList_Count(DddHandle* handle, WORD* count, WORD kind) {
    int r;
    const PaperList* list = listOf(handle, &r);
    if (!list) return r;
    if (!count) return kPaperFailed;
    switch (kind) {
        case 1: *count = list->descCount; return 1;
        case 2: *count = list->userCount; return 1;
        case 3: *count = total(list); return 1;
        case 4: *count = WORD(total(list) - (customIndex(list) >= 0 ? 1 : 0)); return 1;
        default: return kPaperFailed;
    }
}

int PaperList_GetItem(DddHandle* handle, WORD keyKind, const void* key, WORD resultKind, void* out) {
    int r;
    const PaperList* list = listOf(handle, &r);
    if (!list) return r;
    if (!key || !out || keyKind < 1 || keyKind > 3) return kPaperFailed;
    for (WORD i = 0; i < total(list); ++i) {
        const PaperEntry& e = list->entries[i];
        bool match = keyKind == 1   ? e.paperCode == *static_cast<const WORD*>(key)
                     : keyKind == 2 ? e.formNumber == *static_cast<const WORD*>(key)
                                    : sameText(e.name, static_cast<const WCHAR*>(key));
        if (match) return resultOf(e, resultKind, out);
    }
    return kPaperNoMatch;
}

int PaperList_GetItemAt(DddHandle* handle, WORD index, WORD resultKind, void* out) {
    int r;
    const PaperList* list = listOf(handle, &r);
    if (!list) return r;
    if (index >= total(list)) return kPaperNoMatch;
    return resultOf(list->entries[index], resultKind, out);
}

int PaperList_GetArray(DddHandle* handle, WORD kind, void** array, WORD* byteCount, int withCustom,
                       void** customElement) {
    int r;
    const PaperList* list = listOf(handle, &r);
    if (!list) return r;
    if (customElement) *customElement = nullptr;
    if (!array || !byteCount) return kPaperFailed;
    *array = nullptr;
    *byteCount = 0;
    const SIZE_T width = kind == 1 || kind == 2 ? sizeof(WORD)
                         : kind == 3             ? kPaperNameUnits * sizeof(WCHAR)
                         : kind == 4             ? 2 * sizeof(INT32)
                                                 : 0;
    if (!width) return kPaperFailed;
    const int custom = customIndex(list);
    WORD count = 0;
    (void)PaperList_Count(handle, &count, withCustom ? 3 : 4);  // the list is there: the count cannot fail
    auto* bytes = static_cast<BYTE*>(Mem_Alloc(count * width));
    if (!bytes) return kPaperFailed;
    BYTE* at = bytes;
    for (WORD i = 0; i < total(list); ++i) {
        if (int(i) == custom && !withCustom) continue;
        const PaperEntry& e = list->entries[i];
        if (int(i) == custom && customElement) *customElement = at;
        if (kind == 1) std::memcpy(at, &e.paperCode, sizeof(WORD));
        else if (kind == 2) std::memcpy(at, &e.formNumber, sizeof(WORD));
        else if (kind == 3) std::memcpy(at, e.name, width);
        else {
            const INT32 size[2] = {tenths(e.width), tenths(e.height)};
            std::memcpy(at, size, width);
        }
        at += width;
    }
    *array = bytes;
    *byteCount = WORD(count * width);
    return 1;
}

int PaperList_GetEntry(DddHandle* handle, WORD paperCode, INT32 size[2], INT32 printable[2], INT32 marginsA[2],
                       INT32 marginsB[2]) {
    int r;
    const PaperList* list = listOf(handle, &r);
    if (!list) return r;
    if (!size || !printable || !marginsA || !marginsB) return kPaperFailed;
    for (WORD i = 0; i < total(list); ++i) {
        const PaperEntry& e = list->entries[i];
        if (e.paperCode != paperCode) continue;
        size[0] = tenths(e.width);
        size[1] = tenths(e.height);
        printable[0] = tenths(e.right - e.left);
        printable[1] = tenths(e.bottom - e.top);
        marginsA[0] = tenths(e.left);
        marginsA[1] = tenths(e.height - e.bottom);
        marginsB[0] = tenths(e.width - e.right);
        marginsB[1] = tenths(e.top);
        return 1;
    }
    return kPaperNoMatch;
}
