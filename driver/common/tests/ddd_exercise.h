// Reads everything a description offers, as the driver would, for the corruption tests and the
// fuzz target: every entry, every record of every kind (full and partial reads), options,
// array references and pictures. Failures are expected on bad input; crashes and reads past the
// file are what the sanitizers look for.
#pragma once

#include "ddd_access.h"
#include "drvmem.h"

inline void Ddd_ExerciseAll(DddReader* main, DddReader* secondary) {
    for (WORD id = 0; id <= kDddEntryCount; ++id) {
        WORD count = Ddd_GetEntryCount(main, id);
        for (WORD i = 0; i <= count && i < 20; ++i) {
            Mem_Free(Ddd_GetStringAt(main, id, i));
            (void)Ddd_GetNumber(main, id, 2, i);
        }
        WORD n = 0;
        void* array = nullptr;
        if (!Ddd_GetArray(main, id, 2, &n, &array)) Mem_Free(array);
    }
    static const WORD kinds[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    for (WORD kind : kinds) {
        WORD count = Ddd_GetCount(main, kind);
        for (WORD i = 1; i <= count + 1u && i < 200; ++i) {
            for (int full = 0; full < 2; ++full) {
                DddValue* v = nullptr;
                if (Ddd_GetRecordById(full, main, secondary, kind, i, &v)) continue;
                if (kind == 7 || kind == 8) {
                    auto* rule = reinterpret_cast<DddRule*>(v);
                    (void)Ddd_ReadArrayRecord(main, secondary, &rule->trigger.value);
                    for (WORD c = 0; c < rule->conditions.count; ++c)
                        (void)Ddd_ReadArrayRecord(main, secondary, &rule->conditions.items[c].item.value);
                }
                if ((kind == 3 || kind == 4) && full) {
                    auto* setting = reinterpret_cast<DddSetting*>(v);
                    for (WORD o = 1; o <= setting->options.count + 1u && o < 50; ++o) {
                        DddValue* option = nullptr;
                        if (!Ddd_GetRecord(1, main, secondary, kind, v->id, o, &option)) DddValue_Free(&option, -1);
                        WCHAR* text = nullptr;
                        if (!Ddd_GetRecordText(main, secondary, kind, v->id, o, &text)) Mem_Free(text);
                    }
                }
                WCHAR* name = nullptr;
                if (!Ddd_GetRecordText(main, secondary, kind, v->id, 0, &name)) Mem_Free(name);
                DddValue_Free(&v, -1);
            }
        }
    }
    WORD w, h;
    Mem_Free(Ddd_GetPicture(main, secondary, 1, &w, &h));
    Mem_Free(Ddd_GetPicture(main, secondary, 40, &w, &h));
}
