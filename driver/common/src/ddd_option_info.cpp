// What a setting or option shows (its name, value and icon, copied out of the description),
// the setting descriptor and choices on an open description, and the accessors of the record
// kinds the user interface reads.
#include <cstring>

#include "ddd_settings.h"
#include "drvmem.h"
#include "wtext.h"

namespace {

bool isSetting(WORD kind) { return kind == 3 || kind == 4; }
bool isOption(WORD kind) { return kind == 13 || kind == 14; }

void release(DddValue* record) {
    if (record) DddValue_Free(&record, -1);
}

int mapErr(WORD r) { return r == kDddNotFound ? 2 : (r == kDddNoMemory ? 3 : 1); }

void setErr(int* err, int v) {
    if (err) *err = v;
}

template <typename T>
const T* as(const DddValue* record, WORD kindA, WORD kindB = 0) {
    return record && (record->kind == kindA || (kindB && record->kind == kindB)) ? reinterpret_cast<const T*>(record)
                                                                                 : nullptr;
}

WORD pairOut(const DddPair& p, WORD* a, WORD* b) {
    if (!a || !b) return kDddBad;
    *a = p.a;
    *b = p.b;
    return kDddOk;
}

WORD listItem(const DddWordList& list, WORD n, WORD* out) {
    if (!out) return kDddBad;
    if (n >= list.count || !list.items) return kDddNotFound;
    *out = list.items[n];
    return kDddOk;
}

}  // namespace

WORD DddValue_CopyTextAndValue(DddReader*, DddReader*, const DddValue* record, WCHAR** name, void** value,
                               BYTE* type) {
    if (!record || !name || !value || !type) return kDddBad;
    *name = nullptr;
    *value = nullptr;
    *type = 0;
    const WORD kind = record->kind;
    if (!isSetting(kind) && !isOption(kind) && kind != 5 && kind != 6 && kind != 10) return kDddBad;
    const WCHAR* text = DddValue_GetText(record);
    *name = Mem_DupText(text ? text : WTEXT(""));
    if (!*name) return kDddNoMemory;
    if (isSetting(kind)) return kDddOk;
    if (isOption(kind)) {
        const auto* o = reinterpret_cast<const DddOption*>(record);
        *value = DddTypedValue_CopyOut(&o->value);
        *type = o->value.kind;
    } else {
        auto* id = static_cast<WORD*>(Mem_Alloc(sizeof(WORD)));
        if (id) *id = record->id;
        *value = id;
        *type = 3;
    }
    if (!*value) {
        Mem_Free(*name);
        *name = nullptr;
        *type = 0;
        return kDddNoMemory;
    }
    return kDddOk;
}

WORD DddValue_CopyImage(const DddValue* record, DddImage** image) {
    if (!record || !image) return kDddBad;
    *image = nullptr;
    const BYTE* data = nullptr;
    DWORD size = 0;
    if (const auto* icon = as<DddIcon>(record, 18)) {
        data = icon->data;
        size = icon->dataSize;
    } else if (const auto* picture = as<DddPicture>(record, 12)) {
        data = picture->data;
        size = picture->dataSize;
    } else {
        return kDddBad;
    }
    if (!data || !size) return kDddNotFound;
    auto* copy = reinterpret_cast<DddImage*>(DddValue_Alloc(record->reader, 522));
    if (!copy) return kDddNoMemory;
    copy->head.id = record->id;
    copy->data = static_cast<BYTE*>(Mem_Alloc(size));
    if (!copy->data) {
        DddValue* v = &copy->head;
        DddValue_Free(&v, 522);
        return kDddNoMemory;
    }
    std::memcpy(copy->data, data, size);
    copy->size = size;
    *image = copy;
    return kDddOk;
}

WORD Ddd_GetIcon(DddReader* main, DddReader* secondary, const DddValue* record, DddImage** image) {
    if (!record || !image) return kDddBad;
    *image = nullptr;
    WORD icon = 0;
    if (const auto* s = as<DddSetting>(record, 3, 4)) icon = s->icon;
    else if (const auto* o = as<DddOption>(record, 13, 14)) icon = o->icon;
    else return kDddBad;
    if (!icon) return kDddNotFound;
    DddValue* v = nullptr;
    WORD r = Ddd_GetRecord(1, main, secondary, 18, icon, 0, &v);
    if (!r) r = DddValue_CopyImage(v, image);
    release(v);
    return r;
}

WORD Ddd_GetOptionInfo(DddReader* main, DddReader* secondary, WORD id, WORD n, DddOptionInfo** info) {
    if (!info) return kDddBad;
    *info = nullptr;
    DddValue* record = nullptr;
    WORD r;
    if (n) {
        r = Ddd_QuerySettingOption(0, main, secondary, id, n, nullptr, &record);
    } else {
        SettingRecordRef ref = SettingId_Classify(id, 0);
        r = isSetting(ref.kind) ? Ddd_GetRecord(0, main, secondary, ref.kind, ref.id, 0, &record) : WORD(kDddBad);
    }
    if (r) return r;
    auto* out = reinterpret_cast<DddOptionInfo*>(DddValue_Alloc(main, 523));
    r = out ? DddValue_CopyTextAndValue(main, secondary, record, &out->name, &out->value, &out->type)
            : WORD(kDddNoMemory);
    if (out) out->head.id = record->id;
    if (!r && (isSetting(record->kind) || isOption(record->kind))) {
        r = Ddd_GetIcon(main, secondary, record, &out->icon);
        if (r == kDddNotFound) r = kDddOk;  // a record without an icon shows none
    }
    release(record);
    if (r) {
        if (out) {
            DddValue* v = &out->head;
            DddValue_Free(&v, 523);
        }
        return r;
    }
    *info = out;
    return kDddOk;
}

WORD DddValue_GetType9Fields(DddReader* main, DddReader* secondary, const DddValue* record, WORD* a, WORD* b,
                             DddImage** picture) {
    const auto* panel = as<DddPanel>(record, 9);
    if (!panel || !a || !b || !picture) return kDddBad;
    *picture = nullptr;
    DddValue* v = nullptr;
    WORD r = Ddd_GetRecord(1, main, secondary, 12, panel->picture, 0, &v);
    if (!r) r = DddValue_CopyImage(v, picture);
    release(v);
    if (r) return r;
    *a = panel->a;
    *b = panel->b;
    return kDddOk;
}

// --- on an open description ---

int Feature_GetDescriptor(DddHandle* handle, WORD id, BYTE* controlKind, WORD* optionCount, const WCHAR** name,
                          DddValue** record, int* err) {
    setErr(err, 1);
    if (record) *record = nullptr;
    if (!handle || !record) return 0;
    SettingRecordRef ref = SettingId_Classify(id, 0);
    if (!isSetting(ref.kind)) return 0;
    DddValue* v = nullptr;
    WORD r = Ddd_GetRecord(0, handle->main, handle->secondary, ref.kind, ref.id, 0, &v);
    if (r) {
        setErr(err, mapErr(r));
        return 0;
    }
    const auto* s = reinterpret_cast<const DddSetting*>(v);
    if (controlKind) *controlKind = s->controlKind;
    if (optionCount) *optionCount = s->options.count;
    if (name) *name = s->name;
    *record = v;
    setErr(err, 0);
    return 1;
}

void Feature_ReleaseDescriptor(DddValue* record) { release(record); }

int Feature_GetChoices(DddHandle* handle, WORD id, WORD n, DddOptionInfo** info, int* err) {
    setErr(err, 1);
    if (!handle || !info) return 0;
    WORD r = Ddd_GetOptionInfo(handle->main, handle->secondary, id, n, info);
    setErr(err, r ? mapErr(r) : 0);
    return r ? 0 : 1;
}

void Feature_ReleaseChoices(DddOptionInfo** info) {
    if (!info || !*info) return;
    DddValue* v = &(*info)->head;
    DddValue_Free(&v, 523);
    *info = nullptr;
}

int Feature_ChoicesFields(const DddOptionInfo* info, const void** value, const WCHAR** name, BYTE* type,
                          const DddImage** icon) {
    if (!info || info->head.kind != 523) return 0;
    if (value) *value = info->value;
    if (name) *name = info->name;
    if (type) *type = info->type;
    if (icon) *icon = info->icon;
    return 1;
}

int Feature_GetDefaultValue(DddHandle* handle, WORD id, void** value, int* err) {
    setErr(err, 1);
    if (!handle || !value) return 0;
    BYTE type = 0;
    WORD r = Ddd_GetDefaultValue(handle->main, handle->secondary, id, value, &type);
    setErr(err, r ? mapErr(r) : 0);
    return r ? 0 : 1;
}

// --- per-kind accessors ---

WORD DddValue_GetRangeMin(const DddValue* record, WORD* a, WORD* b) {
    const auto* s = as<DddSizeRanges>(record, 5, 6);
    return s ? pairOut(s->range[0], a, b) : WORD(kDddBad);
}

WORD DddValue_GetRangeMax(const DddValue* record, WORD* a, WORD* b) {
    const auto* s = as<DddSizeRanges>(record, 5, 6);
    return s ? pairOut(s->range[1], a, b) : WORD(kDddBad);
}

WORD DddValue_GetItem(const DddValue* record, WORD n, WORD* item) {
    const auto* s = as<DddSizeRanges>(record, 5, 6);
    return s ? listItem(s->items, n, item) : WORD(kDddBad);
}

WORD DddValue_GetItemId(const DddValue* record, WORD n, WORD* id) {
    const auto* s = as<DddSizeRanges>(record, 5, 6);
    return s ? listItem(s->itemIds, n, id) : WORD(kDddBad);
}

WORD DddValue_GetType10Data(const DddValue* record, WORD* width, WORD* height) {
    const auto* p = as<DddPaper>(record, 10);
    return p ? pairOut(p->slots[0][0], width, height) : WORD(kDddBad);
}

WORD DddValue_GetType10Margins(const DddValue* record, WORD* width, WORD* height) {
    const auto* p = as<DddPaper>(record, 10);
    return p ? pairOut(p->slots[0][1], width, height) : WORD(kDddBad);
}

WORD DddValue_GetType10Lists(const DddValue* record, DddPair* first, DddPair* second) {
    const auto* p = as<DddPaper>(record, 10);
    if (!p || !first || !second) return kDddBad;
    *first = p->slots[1][0];
    *second = p->slots[1][1];
    return kDddOk;
}

WORD DddValue_GetType10ListA(const DddValue* record, WORD* width, WORD* height) {
    const auto* p = as<DddPaper>(record, 10);
    return p ? pairOut(p->slots[2][0], width, height) : WORD(kDddBad);
}

WORD DddValue_GetType10ListB(const DddValue* record, WORD* width, WORD* height) {
    const auto* p = as<DddPaper>(record, 10);
    return p ? pairOut(p->slots[2][1], width, height) : WORD(kDddBad);
}

WORD DddValue_GetListEntry(const DddValue* record, WORD n, const WCHAR** text) {
    const auto* f = as<DddFont>(record, 11);
    if (!f || !text) return kDddBad;
    if (n >= f->stringsA.count || !f->stringsA.items) return kDddNotFound;
    *text = f->stringsA.items[n];
    return kDddOk;
}

WORD DddValue_GetType11Data(const DddValue* record, const BYTE** data, DWORD* size) {
    const auto* f = as<DddFont>(record, 11);
    if (!f || !data || !size) return kDddBad;
    *data = f->data;
    *size = f->dataSize;
    return kDddOk;
}

static const DddValueList* valuesOf(const DddValue* record) {
    if (const auto* f = as<DddFont>(record, 11)) return &f->values;
    if (const auto* s = as<DddStringList>(record, 22)) return &s->values;
    return nullptr;
}

WORD DddValue_GetItemCount(const DddValue* record, WORD* count) {
    const DddValueList* values = valuesOf(record);
    if (!values || !count) return kDddBad;
    *count = values->count;
    return kDddOk;
}

WORD DddValue_GetItemAt(const DddValue* record, WORD n, BYTE* type, const void** value) {
    const DddValueList* values = valuesOf(record);
    if (!values || !type || !value) return kDddBad;
    if (n >= values->count || !values->items) return kDddNotFound;
    const DddTypedValue& v = values->items[n];
    *type = v.kind;
    *value = (v.kind == 1 || v.kind == 10) ? static_cast<const void*>(&v.number) : v.data;
    return kDddOk;
}

WORD DddValue_GetType15Data(const DddValue* record, WORD* functionId, WORD* flags) {
    const auto* c = as<DddCommand>(record, 15);
    if (!c || !functionId || !flags) return kDddBad;
    *functionId = c->functionId;
    *flags = c->flags;
    return kDddOk;
}

WORD DddValue_GetType15Text(const DddValue* record, const WCHAR** command, const WCHAR** fixed) {
    const auto* c = as<DddCommand>(record, 15);
    if (!c || !command || !fixed) return kDddBad;
    *command = c->command;
    *fixed = c->fixed;
    return kDddOk;
}

WORD DddValue_GetStringAt(const DddValue* record, WORD n, const WCHAR** text) {
    const auto* s = as<DddStringList>(record, 22);
    if (!s || !text || !n) return kDddBad;
    if (n > s->strings.count || !s->strings.items) return kDddNotFound;
    *text = s->strings.items[n - 1];
    return kDddOk;
}

WORD DddValue_GetType21Count(const DddValue* record, WORD* count) {
    const auto* p = as<DddPreset>(record, 21);
    if (!p || !count || Ddd_CurrentFormatVersion() < 768) return kDddBad;
    *count = p->count;
    return kDddOk;
}

WORD DddValue_GetType21Item(const DddValue* record, WORD n, WORD numbers[3], const void** data) {
    const auto* p = as<DddPreset>(record, 21);
    if (!p || !numbers || !data || Ddd_CurrentFormatVersion() < 768) return kDddBad;
    if (n >= p->count || !p->items) return kDddNotFound;
    const DddPresetItem& item = p->items[n];
    numbers[0] = item.functionId;
    numbers[1] = item.value.kind;
    numbers[2] = item.value.length;
    *data = (item.value.kind == 1 || item.value.kind == 10) ? static_cast<const void*>(&item.value.number)
                                                            : item.value.data;
    return kDddOk;
}
