// Allocation and release of description records: one release routine per kind, freeing the
// texts, lists, copied data and owned typed values of the record and then the record.
#include "ddd_records.h"
#include "drvmem.h"

namespace {

SIZE_T recordSize(WORD kind) {
    switch (kind) {
        case 1: return sizeof(DddHeaderRecord);
        case 3: case 4: return sizeof(DddSetting);
        case 5: case 6: return sizeof(DddSizeRanges);
        case 7: case 8: return sizeof(DddRule);
        case 9: return sizeof(DddPanel);
        case 10: return sizeof(DddPaper);
        case 11: return sizeof(DddFont);
        case 12: return sizeof(DddPicture);
        case 13: case 14: return sizeof(DddOption);
        case 15: return sizeof(DddCommand);
        case 16: return sizeof(DddLangData);
        case 17: return sizeof(DddRange);
        case 18: return sizeof(DddIcon);
        case 19: return sizeof(DddFlagged);
        case 20: return sizeof(DddArray);
        case 21: return sizeof(DddPreset);
        case 22: return sizeof(DddStringList);
        case 23: return sizeof(DddTable23);
        case 517: return sizeof(DddValue);
        case 522: return sizeof(DddImage);
        case 523: return sizeof(DddOptionInfo);
        default: return 0;
    }
}

void freeItem(DddItem& item) { DddTypedValue_Release(&item.value); }

void freeConditions(DddConditionList& list) {
    for (WORD i = 0; list.items && i < list.count; ++i) freeItem(list.items[i].item);
    Mem_Free(list.items);
}

void freeItems(DddItemList& list) {
    for (WORD i = 0; list.items && i < list.count; ++i) freeItem(list.items[i]);
    Mem_Free(list.items);
}

void freeTexts(DddTextList& list) {
    for (WORD i = 0; list.items && i < list.count; ++i) Mem_Free(list.items[i]);
    Mem_Free(list.items);
}

void freeValues(DddValueList& list) {
    for (WORD i = 0; list.items && i < list.count; ++i) DddTypedValue_Release(&list.items[i]);
    Mem_Free(list.items);
}

void releaseContents(DddValue* v, WORD kind) {
    switch (kind) {
        case 3: case 4: {
            auto* s = reinterpret_cast<DddSetting*>(v);
            Mem_Free(s->name);
            Mem_Free(s->tip);
            Mem_Free(s->options.items);
            Mem_Free(s->rules7.items);
            Mem_Free(s->rules8.items);
            break;
        }
        case 5: case 6: {
            auto* s = reinterpret_cast<DddSizeRanges*>(v);
            Mem_Free(s->name);
            Mem_Free(s->tip);
            Mem_Free(s->items.items);
            Mem_Free(s->itemIds.items);
            break;
        }
        case 7: case 8: {
            auto* r = reinterpret_cast<DddRule*>(v);
            freeItem(r->trigger);
            Mem_Free(r->text);
            freeConditions(r->conditions);
            freeItems(r->actions);
            break;
        }
        case 9: freeConditions(reinterpret_cast<DddPanel*>(v)->conditions); break;
        case 10: Mem_Free(reinterpret_cast<DddPaper*>(v)->name); break;
        case 11: {
            auto* f = reinterpret_cast<DddFont*>(v);
            Mem_Free(f->name);
            Mem_Free(f->second);
            freeTexts(f->stringsA);
            freeTexts(f->stringsB);
            Mem_Free(f->data);
            freeValues(f->values);
            break;
        }
        case 12: Mem_Free(reinterpret_cast<DddPicture*>(v)->data); break;
        case 13: case 14: {
            auto* o = reinterpret_cast<DddOption*>(v);
            Mem_Free(o->name);
            Mem_Free(o->rules7.items);
            Mem_Free(o->rules8.items);
            DddTypedValue_Release(&o->value);
            break;
        }
        case 15: {
            auto* c = reinterpret_cast<DddCommand*>(v);
            freeConditions(c->conditions);
            Mem_Free(c->command);
            Mem_Free(c->fixed);
            break;
        }
        case 16: {
            auto* d = reinterpret_cast<DddLangData*>(v);
            freeConditions(d->conditions);
            Mem_Free(d->data);
            break;
        }
        case 18: Mem_Free(reinterpret_cast<DddIcon*>(v)->data); break;
        case 19: {
            auto* f = reinterpret_cast<DddFlagged*>(v);
            Mem_Free(f->name);
            Mem_Free(f->tip);
            break;
        }
        case 21: {
            auto* p = reinterpret_cast<DddPreset*>(v);
            Mem_Free(p->name);
            for (WORD i = 0; p->items && i < p->count; ++i) DddTypedValue_Release(&p->items[i].value);
            Mem_Free(p->items);
            break;
        }
        case 22: {
            auto* s = reinterpret_cast<DddStringList*>(v);
            freeTexts(s->strings);
            freeValues(s->values);
            break;
        }
        case 23: {
            auto* t = reinterpret_cast<DddTable23*>(v);
            freeConditions(t->conditions);
            Mem_Free(t->triples.items);
            break;
        }
        case 522: Mem_Free(reinterpret_cast<DddImage*>(v)->data); break;
        case 523: {
            auto* o = reinterpret_cast<DddOptionInfo*>(v);
            Mem_Free(o->name);
            Mem_Free(o->value);
            if (o->icon) {
                DddValue* icon = &o->icon->head;
                DddValue_Free(&icon, 522);
            }
            break;
        }
        default: break;  // kinds that own nothing (17, 20, the header)
    }
}

}  // namespace

void DddTypedValue_Release(DddTypedValue* value) {
    if (!value) return;
    if (value->owned) Mem_Free(const_cast<void*>(value->data));
    *value = DddTypedValue{};
}

DddValue* DddValue_Alloc(DddReader* reader, WORD kind) {
    SIZE_T size = recordSize(kind);
    if (!size) return nullptr;
    auto* v = static_cast<DddValue*>(Mem_Alloc(size));
    if (!v) return nullptr;
    v->kind = kind;
    v->reader = reader;
    return v;
}

WORD DddValue_Free(DddValue** record, int kind) {
    if (!record || !*record) return kDddBad;
    DddValue* v = *record;
    WORD k = kind == -1 ? v->kind : WORD(kind);
    // Releasing a record as another kind would free fields it does not have.
    if (k != v->kind && recordSize(k)) return kDddBad;
    if (recordSize(k)) releaseContents(v, k);
    Mem_Free(v);
    *record = nullptr;
    return kDddOk;
}
