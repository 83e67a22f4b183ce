// Construction of each record kind from the file, in the field order of the description
// format, and the lookup of records by kind and identifier or position.
#include "ddd_records.h"

#include <cstring>

#include "drvmem.h"

#define DDD_TRY(expr)                 \
    do {                              \
        WORD ddd_r_ = (expr);         \
        if (ddd_r_) return ddd_r_;    \
    } while (0)

namespace {

using R = DddReader;

WORD u8(R* r, BYTE* v) { return DddReader_ReadU8(r, v); }
WORD u16(R* r, WORD* v) { return DddReader_ReadU16(r, v); }
WORD u32(R* r, DWORD* v) { return DddReader_ReadU32(r, v); }
WORD text(R* r, WCHAR** t) { return DddReader_ReadTextBlob(r, t); }

DWORD remaining(const R* r) { return r->size - r->pos; }

// A list's u32 byte size (only for skipping) and u16 count; the count is refused when even
// elements of `minBytes` could not fit in what is left of the file.
WORD listHead(R* r, WORD* count, DWORD minBytes) {
    DWORD size;
    DDD_TRY(u32(r, &size));
    DDD_TRY(u16(r, count));
    if (DWORD(*count) * minBytes > remaining(r)) return kDddBad;
    return kDddOk;
}

WORD skipList(R* r) {
    DWORD size;
    DDD_TRY(u32(r, &size));
    return DddReader_Skip(r, size);
}

template <class T>
WORD allocItems(T** items, WORD count) {
    if (!count) return kDddOk;
    *items = static_cast<T*>(Mem_Alloc(sizeof(T) * count));
    return *items ? kDddOk : kDddNoMemory;
}

WORD readTyped(R* r, DddTypedValue* v) {
    std::memset(v, 0, sizeof *v);
    DDD_TRY(u8(r, &v->kind));
    DDD_TRY(u16(r, &v->length));
    if (!v->length) return kDddOk;
    v->count = 1;
    switch (v->kind) {
        case 1: {
            BYTE b;
            DDD_TRY(u8(r, &b));
            v->number = b ? 1 : 0;
            return kDddOk;
        }
        case 6: {
            DWORD n = v->length;
            WCHAR* t = nullptr;
            DDD_TRY(DddReader_ReadText(r, &t, &n));
            v->data = t;
            v->owned = 1;
            return kDddOk;
        }
        case 10:
            return u32(r, &v->number);
        case 128: {
            if (v->length < 2) return kDddBad;
            WORD index;
            DDD_TRY(u16(r, &index));
            v->number = index;
            return DddReader_Skip(r, v->length - 2u);
        }
        default:
            if (v->length > remaining(r)) return kDddBad;
            v->data = r->data + r->pos;
            return DddReader_Skip(r, v->length);
    }
}

WORD readWordList(R* r, DddWordList* list) {
    DDD_TRY(listHead(r, &list->count, 2));
    DDD_TRY(allocItems(&list->items, list->count));
    for (WORD i = 0; i < list->count; ++i) DDD_TRY(u16(r, &list->items[i]));
    return kDddOk;
}

WORD readItem(R* r, DddItem* item) {
    DDD_TRY(u16(r, &item->tag));
    DDD_TRY(u8(r, &item->op));
    DDD_TRY(u16(r, &item->functionId));
    return readTyped(r, &item->value);
}

WORD readConditions(R* r, DddConditionList* list) {
    DDD_TRY(listHead(r, &list->count, 9));
    DDD_TRY(allocItems(&list->items, list->count));
    for (WORD i = 0; i < list->count; ++i) {
        DDD_TRY(readItem(r, &list->items[i].item));
        DDD_TRY(u8(r, &list->items[i].connector));
    }
    return kDddOk;
}

WORD readItems(R* r, DddItemList* list) {
    DDD_TRY(listHead(r, &list->count, 8));
    DDD_TRY(allocItems(&list->items, list->count));
    for (WORD i = 0; i < list->count; ++i) DDD_TRY(readItem(r, &list->items[i]));
    return kDddOk;
}

WORD readTextList(R* r, DddTextList* list) {
    DDD_TRY(listHead(r, &list->count, 2));
    DDD_TRY(allocItems(&list->items, list->count));
    for (WORD i = 0; i < list->count; ++i) DDD_TRY(text(r, &list->items[i]));
    return kDddOk;
}

WORD readValueList(R* r, DddValueList* list, bool withByteSize) {
    if (withByteSize) {
        DDD_TRY(listHead(r, &list->count, 3));
    } else {
        DDD_TRY(u16(r, &list->count));
        if (DWORD(list->count) * 3 > remaining(r)) return kDddBad;
    }
    DDD_TRY(allocItems(&list->items, list->count));
    for (WORD i = 0; i < list->count; ++i) DDD_TRY(readTyped(r, &list->items[i]));
    return kDddOk;
}

// `count` u16 lengths, then texts of those lengths.
WORD readCountedTexts(R* r, DddTextList* list) {
    DDD_TRY(u16(r, &list->count));
    if (DWORD(list->count) * 2 > remaining(r)) return kDddBad;
    DDD_TRY(allocItems(&list->items, list->count));
    WORD* lengths = static_cast<WORD*>(Mem_Alloc(sizeof(WORD) * (list->count + 1u)));
    if (!lengths) return kDddNoMemory;
    WORD result = kDddOk;
    for (WORD i = 0; i < list->count && !result; ++i) result = u16(r, &lengths[i]);
    for (WORD i = 0; i < list->count && !result; ++i) {
        if (!lengths[i]) continue;
        DWORD n = lengths[i];
        result = DddReader_ReadText(r, &list->items[i], &n);
    }
    Mem_Free(lengths);
    return result;
}

WORD copyBytes(R* r, DWORD n, BYTE** out) {
    if (n > remaining(r)) return kDddBad;
    *out = static_cast<BYTE*>(Mem_Alloc(n));
    if (!*out) return kDddNoMemory;
    if (!n) return kDddOk;
    return DddReader_Read(r, *out, n);
}

// The two value pairs of the kind-17 record `id`, found through the main directory; the reader
// that was reading goes back to where it was.
WORD readRangePairs(R* main, R* secondary, R* current, WORD id, DddPair pairs[2]) {
    DWORD saved = current->pos;
    BYTE file;
    WORD result = DddReader_SeekRecord(0, main, secondary, kDddRoleMain, 17, id, &file);
    if (!result) {
        R* holder = DddReader_ForFile(main, secondary, file);
        DWORD holderSaved = holder == current ? saved : holder->pos;
        result = DddReader_Skip(holder, 6);
        for (int i = 0; i < 2 && !result; ++i) {
            result = u16(holder, &pairs[i].a);
            if (!result) result = u16(holder, &pairs[i].b);
        }
        holder->pos = holderSaved;
    }
    current->pos = saved;
    return result;
}

struct Ctx {
    R* r;
    R* main;
    R* secondary;
    int full;
    DWORD fmt;
};

WORD readSetting(Ctx& c, DddSetting* v) {
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(u8(c.r, &v->controlKind));
    DDD_TRY(u16(c.r, &v->defaultOption));
    DDD_TRY(u16(c.r, &v->icon));
    DDD_TRY(readWordList(c.r, &v->options));
    DDD_TRY(readWordList(c.r, &v->rules7));
    DDD_TRY(readWordList(c.r, &v->rules8));
    DDD_TRY(u16(c.r, &v->sizeRange));
    if (c.fmt >= 1024) DDD_TRY(text(c.r, &v->tip));
    return kDddOk;
}

WORD readSizeRanges(Ctx& c, DddSizeRanges* v) {
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(u16(c.r, &v->rangeId));
    DDD_TRY(u16(c.r, &v->flags));
    DDD_TRY(readWordList(c.r, &v->items));
    DDD_TRY(readWordList(c.r, &v->itemIds));
    if (c.fmt >= 512) DDD_TRY(u8(c.r, &v->flag));
    if (c.fmt >= 1024) DDD_TRY(text(c.r, &v->tip));
    return readRangePairs(c.main, c.secondary, c.r, v->rangeId, v->range);
}

WORD readRule(Ctx& c, DddRule* v) {
    DDD_TRY(readItem(c.r, &v->trigger));
    DDD_TRY(u16(c.r, &v->flags));
    DDD_TRY(text(c.r, &v->text));
    DDD_TRY(readConditions(c.r, &v->conditions));
    return readItems(c.r, &v->actions);
}

WORD readPanel(Ctx& c, DddPanel* v) {
    DDD_TRY(readConditions(c.r, &v->conditions));
    DDD_TRY(u16(c.r, &v->a));
    DDD_TRY(u16(c.r, &v->b));
    return u16(c.r, &v->picture);
}

WORD readPaper(Ctx& c, DddPaper* v) {
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(u8(c.r, &v->form));
    for (int i = 0; i < 3; ++i) DDD_TRY(u16(c.r, &v->range[i]));
    DDD_TRY(u16(c.r, &v->a));
    DDD_TRY(u16(c.r, &v->b));
    if (c.fmt >= 512) {
        DDD_TRY(u8(c.r, &v->flag));
        DDD_TRY(u16(c.r, &v->range[3]));
    }
    if (c.fmt >= 1280) DDD_TRY(u16(c.r, &v->attribute));
    // Slots 1, 2, 3 come from R1, R3, R2; slot 4 from R4 when there is one.
    const int source[4] = {0, 2, 1, 3};
    for (int slot = 0; slot < 4; ++slot) {
        WORD id = v->range[source[slot]];
        if (slot == 3 && !id) break;
        DDD_TRY(readRangePairs(c.main, c.secondary, c.r, id, v->slots[slot]));
    }
    return kDddOk;
}

WORD readFont(Ctx& c, DddFont* v) {
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(text(c.r, &v->second));
    DDD_TRY(readCountedTexts(c.r, &v->stringsA));
    DDD_TRY(readCountedTexts(c.r, &v->stringsB));
    WORD skip;
    DDD_TRY(u16(c.r, &skip));
    DDD_TRY(DddReader_Skip(c.r, skip));
    DWORD m;
    DDD_TRY(u32(c.r, &m));
    if (c.full && m < 65536) {
        DDD_TRY(copyBytes(c.r, m, &v->data));
        v->dataSize = m;
    } else {
        DDD_TRY(DddReader_Skip(c.r, m));
    }
    DDD_TRY(u16(c.r, &v->attribute));
    if (c.fmt >= 1024) DDD_TRY(readValueList(c.r, &v->values, false));
    return kDddOk;
}

WORD readPicture(Ctx& c, DddPicture* v) {
    DDD_TRY(u8(c.r, &v->form));
    DDD_TRY(u16(c.r, &v->width));
    DDD_TRY(u16(c.r, &v->height));
    WORD skip;
    DDD_TRY(u16(c.r, &skip));
    DDD_TRY(DddReader_Skip(c.r, skip));
    if (!c.full) return kDddOk;
    DWORD m;
    DDD_TRY(u32(c.r, &m));
    if ((v->form != 1 && v->form != 2) || m < 14 || m - 14 >= 65536) return kDddBad;
    DDD_TRY(DddReader_Skip(c.r, 14));  // the bitmap file header
    DDD_TRY(copyBytes(c.r, m - 14, &v->data));
    v->dataSize = m - 14;
    return kDddOk;
}

WORD readOption(Ctx& c, DddOption* v) {
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(u16(c.r, &v->linkKind));
    DDD_TRY(u16(c.r, &v->linkId));
    if (c.full) {
        DDD_TRY(u16(c.r, &v->sizeRange));
        DDD_TRY(readWordList(c.r, &v->rules7));
        DDD_TRY(readWordList(c.r, &v->rules8));
    } else {
        DDD_TRY(DddReader_Skip(c.r, 2));
        DDD_TRY(skipList(c.r));
        DDD_TRY(skipList(c.r));
    }
    DDD_TRY(readTyped(c.r, &v->value));
    return u16(c.r, &v->icon);
}

WORD readCommand(Ctx& c, DddCommand* v) {
    DDD_TRY(u16(c.r, &v->functionId));
    DDD_TRY(readConditions(c.r, &v->conditions));
    DDD_TRY(text(c.r, &v->command));
    DDD_TRY(text(c.r, &v->fixed));
    if (c.fmt >= 1280) DDD_TRY(u16(c.r, &v->flags));
    return kDddOk;
}

WORD readLangData(Ctx& c, DddLangData* v) {
    DDD_TRY(readConditions(c.r, &v->conditions));
    DDD_TRY(u8(c.r, &v->a));
    DDD_TRY(u8(c.r, &v->b));
    DDD_TRY(u16(c.r, &v->dataSize));
    return copyBytes(c.r, v->dataSize, &v->data);
}

WORD readRange(Ctx& c, DddRange* v) {
    DDD_TRY(u16(c.r, &v->first.a));
    DDD_TRY(u16(c.r, &v->first.b));
    DDD_TRY(u16(c.r, &v->second.a));
    return u16(c.r, &v->second.b);
}

WORD readIcon(Ctx& c, DddIcon* v) {
    DDD_TRY(u16(c.r, &v->dataSize));
    return copyBytes(c.r, v->dataSize, &v->data);
}

WORD readFlagged(Ctx& c, DddFlagged* v) {
    if (c.fmt < 512) return kDddBad;
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(u8(c.r, &v->flag));
    if (c.fmt >= 1024) DDD_TRY(text(c.r, &v->tip));
    return kDddOk;
}

WORD readArray(Ctx& c, DddArray* v) {
    DDD_TRY(u16(c.r, &v->tag));
    DDD_TRY(u8(c.r, &v->elementKind));
    DDD_TRY(u16(c.r, &v->width));
    DDD_TRY(DddReader_Skip(c.r, 4));
    DDD_TRY(u16(c.r, &v->count));
    DWORD bytes = DWORD(v->width) * v->count;
    if (bytes > remaining(c.r)) return kDddBad;
    v->data = c.r->data + c.r->pos;
    return DddReader_Skip(c.r, bytes);
}

WORD readPreset(Ctx& c, DddPreset* v) {
    DDD_TRY(text(c.r, &v->name));
    DDD_TRY(DddReader_Skip(c.r, 4));
    DDD_TRY(u16(c.r, &v->count));
    if (DWORD(v->count) * 5 > remaining(c.r)) return kDddBad;
    DDD_TRY(allocItems(&v->items, v->count));
    for (WORD i = 0; i < v->count; ++i) {
        DDD_TRY(u16(c.r, &v->items[i].functionId));
        DDD_TRY(readTyped(c.r, &v->items[i].value));
    }
    return kDddOk;
}

WORD readStringList(Ctx& c, DddStringList* v) {
    DDD_TRY(u16(c.r, &v->a));
    DDD_TRY(u16(c.r, &v->b));
    DDD_TRY(u8(c.r, &v->elementKind));
    DDD_TRY(u16(c.r, &v->width));
    if (v->elementKind == 1) v->width = 4;
    DDD_TRY(u8(c.r, &v->flag));
    DDD_TRY(u16(c.r, &v->attribute));
    DDD_TRY(u16(c.r, &v->more));
    DDD_TRY(readTextList(c.r, &v->strings));
    return readValueList(c.r, &v->values, true);
}

WORD readTable23(Ctx& c, DddTable23* v) {
    DDD_TRY(readConditions(c.r, &v->conditions));
    DDD_TRY(listHead(c.r, &v->triples.count, 6));
    DDD_TRY(allocItems(&v->triples.items, v->triples.count));
    for (WORD i = 0; i < v->triples.count; ++i) {
        DDD_TRY(u16(c.r, &v->triples.items[i].a));
        DDD_TRY(u16(c.r, &v->triples.items[i].b));
        DDD_TRY(u16(c.r, &v->triples.items[i].c));
    }
    return kDddOk;
}

WORD readBody(Ctx& c, DddValue* v) {
    switch (v->kind) {
        case 3: case 4: return readSetting(c, reinterpret_cast<DddSetting*>(v));
        case 5: case 6: return readSizeRanges(c, reinterpret_cast<DddSizeRanges*>(v));
        case 7: case 8: return readRule(c, reinterpret_cast<DddRule*>(v));
        case 9: return readPanel(c, reinterpret_cast<DddPanel*>(v));
        case 10: return readPaper(c, reinterpret_cast<DddPaper*>(v));
        case 11: return readFont(c, reinterpret_cast<DddFont*>(v));
        case 12: return readPicture(c, reinterpret_cast<DddPicture*>(v));
        case 13: case 14: return readOption(c, reinterpret_cast<DddOption*>(v));
        case 15: return readCommand(c, reinterpret_cast<DddCommand*>(v));
        case 16: return readLangData(c, reinterpret_cast<DddLangData*>(v));
        case 17: return readRange(c, reinterpret_cast<DddRange*>(v));
        case 18: return readIcon(c, reinterpret_cast<DddIcon*>(v));
        case 19: return readFlagged(c, reinterpret_cast<DddFlagged*>(v));
        case 20: return readArray(c, reinterpret_cast<DddArray*>(v));
        case 21: return readPreset(c, reinterpret_cast<DddPreset*>(v));
        case 22: return readStringList(c, reinterpret_cast<DddStringList*>(v));
        case 23: return readTable23(c, reinterpret_cast<DddTable23*>(v));
        default: return kDddBad;
    }
}

// Reads the record at the position of the reader that holds it.
WORD readAt(int full, R* main, R* secondary, BYTE file, WORD kind, DddValue** out) {
    R* holder = DddReader_ForFile(main, secondary, file);
    DWORD size;
    WORD id;
    DDD_TRY(u32(holder, &size));
    DDD_TRY(u16(holder, &id));
    DddValue* v = DddValue_Alloc(holder, kind);
    if (!v) return kDddNoMemory;
    v->id = id;
    v->role = file;
    Ctx c{holder, main, secondary, full, holder->formatVersion};
    WORD r = readBody(c, v);
    if (r) {
        DddValue_Free(&v, kind);
        return r;
    }
    *out = v;
    return kDddOk;
}

}  // namespace

WORD DddReader_FindRecord(R* main, R* secondary, WORD role, WORD kind, WORD id, WORD optionNumber,
                          BYTE* fileCode) {
    DDD_TRY(DddReader_SeekRecord(0, main, secondary, role, kind, id, fileCode));
    if (!optionNumber) return kDddOk;
    if (kind != 3 && kind != 4) return kDddBad;
    R* holder = DddReader_ForFile(main, secondary, *fileCode);
    WORD nameLength, count, optionId;
    DDD_TRY(DddReader_Skip(holder, 6));
    DDD_TRY(u16(holder, &nameLength));
    DDD_TRY(DddReader_Skip(holder, nameLength + 1u + 2u + 2u + 4u));
    DDD_TRY(u16(holder, &count));
    if (count < optionNumber) return kDddNotFound;
    DDD_TRY(DddReader_Skip(holder, 2u * (optionNumber - 1u)));
    DDD_TRY(u16(holder, &optionId));
    return DddReader_SeekRecord(0, main, secondary, role, kind == 3 ? 13 : 14, optionId, fileCode);
}

WORD Ddd_ReadRecord(int fullRead, R* main, R* secondary, WORD kind, WORD id, WORD optionNumber,
                    DddValue** out) {
    if (!out) return kDddBad;
    *out = nullptr;
    if (kind < 3 || kind > 23) return kDddBad;
    BYTE file;
    DDD_TRY(DddReader_FindRecord(main, secondary, kDddRoleMain, kind, id, optionNumber, &file));
    WORD parsed = optionNumber ? WORD(kind == 3 ? 13 : 14) : kind;
    return readAt(fullRead, main, secondary, file, parsed, out);
}

WORD Ddd_ReadRecordByIndex(int fullRead, R* main, R* secondary, WORD kind, WORD index,
                           DddValue** out) {
    if (!out) return kDddBad;
    *out = nullptr;
    if (kind < 3 || kind > 23) return kDddBad;
    BYTE file;
    DDD_TRY(DddReader_SeekRecord(1, main, secondary, kDddRoleMain, kind, index, &file));
    return readAt(fullRead, main, secondary, file, kind, out);
}

WORD DddReader_ReadName(R* reader, WCHAR** out) {
    if (!reader || !out) return kDddBad;
    *out = nullptr;
    DDD_TRY(DddReader_Skip(reader, 6));
    DDD_TRY(text(reader, out));
    return *out ? kDddOk : kDddNotFound;
}

WORD Ddd_ReadArrayRecord(R* main, R* secondary, DddTypedValue* value) {
    if (!value) return kDddBad;
    if (value->kind != 128) return kDddOk;
    DddValue* record = nullptr;
    DDD_TRY(Ddd_ReadRecordByIndex(1, main, secondary, 20, WORD(value->number), &record));
    auto* array = reinterpret_cast<DddArray*>(record);
    WORD result = kDddOk;
    DddTypedValue next{};
    next.kind = array->elementKind;
    next.length = array->width;
    next.count = array->count;
    if (array->elementKind == 1 || array->elementKind == 10) {
        if (array->elementKind == 10 && array->width < 4) result = kDddBad;
        DWORD* values = result ? nullptr : static_cast<DWORD*>(Mem_Alloc(sizeof(DWORD) * (array->count + 1u)));
        if (!result && !values) result = kDddNoMemory;
        for (WORD i = 0; !result && i < array->count; ++i) {
            const BYTE* e = array->data + DWORD(i) * array->width;
            if (array->elementKind == 1)
                values[i] = e[0] ? 1 : 0;
            else
                std::memcpy(&values[i], e, 4);
        }
        next.length = 4;
        next.data = values;
        next.owned = 1;
    } else {
        next.data = array->data;
    }
    DddValue_Free(&record, 20);
    if (result) {
        if (next.owned) Mem_Free(const_cast<void*>(next.data));
        return result;
    }
    DddTypedValue_Release(value);
    *value = next;
    return kDddOk;
}
