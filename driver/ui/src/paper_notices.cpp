// The papers' user margins against their sizes, the reset of those that no longer fit and the
// notices the sheet shows about them.
#include "paper_notices.h"

#include <cstring>
#include <string>

#include "conflict_messages.h"
#include "ddd_access.h"
#include "ddd_records.h"
#include "devmode_validation.h"
#include "drvdma.h"
#include "drvmem.h"
#include "paper_checks.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "ui_host.h"
#include "ui_input.h"
#include "wtext.h"

namespace {

constexpr WORD kPortrait = 1, kLandscape = 2;
constexpr WORD kCustomPaper = 256;
constexpr UINT kStrUnit = 460, kStrNoticeLine = 706, kStrAfterName = 729, kStrBetweenSizes = 736;
constexpr int kNoticeChars = 1024, kPartChars = 256;
constexpr WORD kConstraintNotice = 4, kPaperNotice = 11;

WORD orientationOf(const SettingContext* context) {
    return DrvDmaGetNumber(context->devmode, context->printerData, kFidOrientation, 3) == 1 ? kPortrait : kLandscape;
}

// The margin record of a stored margin, whose sides lie in another order.
PaperMargin recordOf(const PaperMargin& external) {
    return PaperMargin{{external.v[3], external.v[0], external.v[2], external.v[1]}};
}

bool readNumber(const SettingContext* context, WORD id, UINT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    return DrvDmaGetValue(id, context->devmode, context->printerData, &kind, &size, value) == 0;
}

bool loadString(HMODULE instance, UINT id, WCHAR* text, int chars) { return LoadStringW(instance, id, text, chars) > 0; }

// The description's papers that take user margins, zero-ended in list.
bool paperList(DddHandle* description, WORD* list) {
    std::memset(list, 0, sizeof(WORD) * kPaperListSlots);
    const WORD records = Ddd_GetCount(description->main, kDddKindPaper);
    int used = 0;
    for (WORD n = 1; n <= records && used < kPaperListSlots - 1; ++n) {
        DddValue* record = nullptr;
        if (Ddd_GetRecordById(0, description->main, description->secondary, kDddKindPaper, n, &record)) return false;
        const WORD id = record->id;
        (void)DddValue_Free(&record, -1);
        if (Setting_IsPaperSizeIdOr256(id)) list[used++] = id;
    }
    return true;
}

WCHAR* joined(const std::basic_string<WCHAR>& a, const std::basic_string<WCHAR>& b) {
    auto* out = static_cast<WCHAR*>(Mem_Alloc((a.size() + b.size() + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    std::memcpy(out, a.data(), a.size() * sizeof(WCHAR));
    std::memcpy(out + a.size(), b.data(), b.size() * sizeof(WCHAR));
    return out;
}

}  // namespace

int MarginRect_Set(PaperMargin* record, int side, LONG first, LONG second, LONG third, LONG fourth) {
    if (!record) return 0;
    const LONG values[4] = {first, second, third, fourth};
    for (int k = 0; k < 4; ++k)
        if (side == k || side == kMarginAllSides) record->v[k] = values[k];
    return 1;
}

int MarginRect_Get(const PaperMargin* record, int side, LONG* first, LONG* second, LONG* third, LONG* fourth) {
    if (!record) return 0;
    LONG* outs[4] = {first, second, third, fourth};
    for (int k = 0; k < 4; ++k)
        if ((side == k || side == kMarginAllSides) && outs[k]) *outs[k] = record->v[k];
    return 1;
}

int PaperMargin_CheckFits(HANDLE printer, const SettingContext* context, WORD paper, int axis, const PaperMargin* edited,
                          LONG editedSize, const MarginTable* table, int toRegistry, int sizeEdit) {
    if (!context || !context->devmode || (axis != 0 && axis != 1)) return 0;
    const WORD orientation = orientationOf(context);
    // Sides 0 and 2 lie along the width in portrait, 1 and 3 along the length; landscape swaps.
    const int pair = orientation == kPortrait ? axis : 1 - axis;
    PaperMargin record{};
    LONG size = 0;
    if (sizeEdit) {
        PaperMargin stored{};
        if (PaperMargin_Resolve(printer, context->description, paper, &stored, nullptr, table, toRegistry, orientation) !=
            kMarginOk)
            return 0;
        record = recordOf(stored);
        size = editedSize;
    } else {
        if (!edited) return 0;
        record = *edited;
        WORD width = 0, length = 0;
        if (!SettingCtx_GetSize(context, paper, &width, &length)) return 0;
        size = axis == 0 ? width : length;
    }
    const LONG margins = record.v[pair] + record.v[pair + 2];
    return margins < size ? 1 : -1;
}

int PaperMargin_SetFromControl(const CtlEvent* event, const PaperMargin* record, WORD paper, int side, LONG value,
                               int sizeEdit) {
    if (!event || !event->devmode) return 0;
    const SettingContext context{event->description, event->devmode, event->printerSettings};
    UINT64 store = 0;
    if (!readNumber(&context, kFidStoredMargins, &store)) return 0;
    HANDLE printer = nullptr;
    if (SheetState* state = Dlg_GetSheetState(event->dialog)) printer = state->printer;
    MarginTable* table = store ? nullptr : PaperMargin_Load(printer);
    int result = 0;
    if (sizeEdit) {
        result = PaperMargin_CheckFits(printer, &context, paper, side == 0 ? 0 : 1, nullptr, value, table, store == 1, 1);
    } else if (record && side >= 0 && side < 4) {
        PaperMargin copy = *record;
        copy.v[side] = value;
        // The axis of the edited side as the paper lies.
        const int pair = side % 2;
        const int axis = orientationOf(&context) == kPortrait ? pair : 1 - pair;
        result = PaperMargin_CheckFits(printer, &context, paper, axis, &copy, 0, table, store == 1, 0);
    }
    (void)PaperMargin_Free(table);
    return result;
}

int PaperMargin_CheckAllPapers(HANDLE printer, const SettingContext* context, int toRegistry, WORD* list) {
    if (!context || !context->description || !list) return 0;
    WORD papers[kPaperListSlots] = {};
    if (!paperList(context->description, papers)) return 0;
    std::memset(list, 0, sizeof(WORD) * kPaperListSlots);
    MarginTable* table = toRegistry ? nullptr : PaperMargin_Load(printer);
    int result = 1, entered = 0;
    for (int k = 0; k < kPaperListSlots && papers[k]; ++k) {
        WORD width = 0, length = 0;
        if (!SettingCtx_GetSize(context, papers[k], &width, &length)) {
            result = 0;
            break;
        }
        bool fits = true;
        for (int axis = 0; axis < 2 && fits; ++axis) {
            const int r = PaperMargin_CheckFits(printer, context, papers[k], axis, nullptr, axis == 0 ? width : length,
                                                table, toRegistry, 1);
            if (r == 0) result = 0;
            fits = r == 1;
        }
        if (!result) break;
        if (!fits) {
            list[entered++] = papers[k];
            result = -1;
        }
    }
    (void)PaperMargin_Free(table);
    return result;
}

int PaperMargin_ResetPapers(HANDLE printer, const SettingContext* context, int toRegistry, const WORD* list) {
    if (!context || !context->devmode || !list) return 0;
    const WORD orientation = orientationOf(context);
    PaperMargin margin{};
    if (PaperMargin_GetDefault(orientation, &margin) != kMarginOk) return 0;
    int ok = 1;
    MarginTable* table = toRegistry ? nullptr : PaperMargin_Load(printer);
    for (int k = 0; k < kPaperListSlots && list[k]; ++k) {
        const int r = toRegistry ? PaperMargin_WriteValueConverted(printer, context->description, nullptr, list[k],
                                                                   orientation, &margin)
                                 : PaperMargin_Set(printer, table, list[k], orientation, &margin);
        if (r != kMarginOk) ok = 0;
    }
    if (!toRegistry && (!table || PaperMargin_Save(printer, table) != kMarginOk)) ok = 0;
    (void)PaperMargin_Free(table);
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    const UINT64 store = toRegistry ? 1 : 0;
    if (DrvDmaGetValue(kFidStoredMargins, context->devmode, context->printerData, &kind, &size, &old) != 0 ||
        DrvDmaSetValue(kFidStoredMargins, context->devmode, context->printerData, kind, size, &store) != 0)
        ok = 0;
    return ok;
}

int PaperMargin_DefaultText(HMODULE instance, WCHAR* text, int capacity) {
    if (!text || capacity <= 0) return 0;
    PaperMargin margin{};
    if (PaperMargin_GetDefault(kPortrait, &margin) != kMarginOk) return 0;
    const PaperMargin record = recordOf(margin);
    WCHAR* number = nullptr;
    const LONG side0 = record.v[0];
    WCHAR unit[kPartChars] = {};
    if (!Num_FormatValue(&number, 1, 1, 4, &side0) || !loadString(instance, kStrUnit, unit, kPartChars)) {
        Mem_Free(number);
        return 0;
    }
    const int n = _snwprintf(text, size_t(capacity), WTEXT("%s %s"), number, unit);
    Mem_Free(number);
    return n >= 0 ? 1 : 0;
}

int Paper_NameText(HMODULE instance, const SettingContext* context, WORD paper, WCHAR* text, int capacity) {
    if (!context || !context->description || !text || capacity <= 0) return 0;
    WCHAR after[kPartChars] = {}, name[kPartChars] = {};
    if (!loadString(instance, kStrAfterName, after, kPartChars)) return 0;
    const WORD slot = Setting_PaperIdIndex(paper);
    if (slot != 0xFFFF) {
        UINT64 slotName = 0, width = 0, length = 0;
        WCHAR between[kPartChars] = {}, unit[kPartChars] = {};
        if (!readNumber(context, WORD(kFidUserPaperName + slot), &slotName) || !slotName ||
            !readNumber(context, WORD(kFidUserPaperWidth + slot), &width) ||
            !readNumber(context, WORD(kFidUserPaperHeight + slot), &length) ||
            !loadString(instance, kStrBetweenSizes, between, kPartChars) ||
            !loadString(instance, kStrUnit, unit, kPartChars))
            return 0;
        if (_snwprintf(name, kPartChars, WTEXT("%s (%u%s%u%s)"), reinterpret_cast<const WCHAR*>(UINT_PTR(slotName)),
                       unsigned(width / 10), between, unsigned(length / 10), unit) < 0)
            return 0;
    } else if (paper == kCustomPaper || Setting_IsPaperSizeIdOr256(paper)) {
        WCHAR* recordName = nullptr;
        if (Ddd_GetRecordText(context->description->main, context->description->secondary, kDddKindPaper, paper, 0,
                              &recordName) ||
            !recordName) {
            Mem_Free(recordName);
            return 0;
        }
        lstrcpynW(name, recordName, kPartChars);
        Mem_Free(recordName);
    } else {
        return 0;
    }
    return _snwprintf(text, size_t(capacity), WTEXT("%s %s"), name, after) >= 0 ? 1 : 0;
}

int PaperMargin_NoticeText(HMODULE instance, const SettingContext* context, int stringId, const WORD* list, WCHAR** text,
                           int append) {
    if (!list || !text) return 0;
    if (!list[0]) return 1;
    std::basic_string<WCHAR> lines;
    WCHAR margin[kPartChars] = {};
    if (!PaperMargin_DefaultText(instance, margin, kPartChars)) return 0;
    for (int k = 0; k < kPaperListSlots && list[k]; ++k) {
        WCHAR name[kPartChars] = {};
        WCHAR* line = nullptr;
        if (!Paper_NameText(instance, context, list[k], name, kPartChars) ||
            !Text_LoadFormat(instance, &line, kNoticeChars, kStrNoticeLine, name, margin))
            return 0;
        if (!lines.empty()) lines += WTEXT('\n');
        lines += line;
        Mem_Free(line);
    }
    WCHAR* result = nullptr;
    if (append && *text) result = joined(std::basic_string<WCHAR>(*text) + WTEXT('\n'), lines);
    else if (stringId == kNoticeOwnText) result = lines.size() < size_t(kNoticeChars) ? joined(lines, {}) : nullptr;
    else if (!Text_LoadFormat(instance, &result, kNoticeChars, UINT(stringId), lines.c_str())) result = nullptr;
    if (!result) return 0;
    if (append) Mem_Free(*text);
    *text = result;
    return 1;
}

int Settings_CollectNotices(HMODULE instance, HANDLE printer, DddHandle* description, DrvDevmode* devmode, void*,
                            PrinterDataBlock* printerSettings, const SettingChange* change, DWORD flags, int checkMargins,
                            int stringId, const DWORD* units, HWND dialog, TextPair** pair) {
    if (!pair) return 0;
    *pair = nullptr;
    if (!description || !devmode) return 0;
    (void)change;
    const SettingContext context{description, devmode, printerSettings};
    WCHAR* notices[2] = {};
    auto fail = [&] {
        Mem_Free(notices[0]);
        Mem_Free(notices[1]);
        return 0;
    };
    if (flags & kNoticeConstraints) {
        WCHAR* text = nullptr;
        const WORD r = Constraint_Run(0, instance, printer, description, devmode, nullptr, printerSettings, stringId,
                                      units, &text);
        if (r == kConstraintNotice) notices[0] = text;
        else Mem_Free(text);
    }
    UINT64 store = 0;
    if (!readNumber(&context, kFidStoredMargins, &store)) return fail();
    int toRegistry = 0;
    if (dialog) {
        toRegistry = Ui_GetHostKind(dialog, nullptr, 0) != kHostOther ? 1 : 0;
    } else {
        // Without a dialog only the user's own store keeps the check, and it is the registry.
        if (store != 1) checkMargins = 0;
        toRegistry = store == 1 ? 1 : 0;
    }
    if (checkMargins) {
        WORD list[kPaperListSlots] = {};
        const int r = PaperMargin_CheckAllPapers(printer, &context, toRegistry, list);
        if (r == 0) return fail();
        if (r == -1) {
            if (!PaperMargin_ResetPapers(printer, &context, toRegistry, list) ||
                !PaperMargin_NoticeText(instance, &context, notices[0] ? kNoticeOwnText : stringId, list, &notices[0],
                                        notices[0] ? 1 : 0))
                return fail();
        }
    }
    if (flags & kNoticePaperCheck) {
        WCHAR* text = nullptr;
        if (Setting_Export(instance, printer, description, devmode, printerSettings, units, &text) == kPaperNotice)
            notices[notices[0] ? 1 : 0] = text;
        else Mem_Free(text);
    }
    if (!notices[0] && !notices[1]) return 1;
    auto* made = static_cast<TextPair*>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(TextPair)));
    if (!made) return fail();
    // The pair's texts are its own global blocks, as TextPair_Free releases them.
    for (int k = 0; k < 2; ++k) {
        if (!notices[k]) continue;
        const size_t bytes = (wcslen(notices[k]) + 1) * sizeof(WCHAR);
        made->text[k] = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, bytes));
        if (!made->text[k]) {
            (void)TextPair_Free(&made);
            return fail();
        }
        std::memcpy(made->text[k], notices[k], bytes);
    }
    (void)fail();  // the working copies
    *pair = made;
    return 1;
}
