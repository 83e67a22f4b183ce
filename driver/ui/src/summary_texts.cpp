// The main page's two summary texts. Every piece is checked against its room before it is
// taken: a summary that would be cut is not shown at all, the control keeps its old text.
#include "summary_texts.h"

#include <winuser.h>

#include <string>

#include "constraint_resolve.h"
#include "constraint_rules.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "drvdma.h"
#include "drvmem.h"
#include "module_paths.h"
#include "number_list.h"
#include "option_cache.h"
#include "option_list.h"
#include "paper_list.h"
#include "setting_names.h"
#include "sheet_state.h"
#include "stamp_defaults.h"
#include "ui_input.h"
#include "wtext.h"

namespace {

using Text = std::basic_string<WCHAR>;

constexpr UINT64 kJobKindFax = 5;
constexpr WORD kValueBypass = 4, kValueManual = 7, kValueEnvelope = 264, kNoPaperCode = 273, kNoMediaCode = 28,
               kManualMediaNone = 48;
constexpr DWORD kCapCoverLines = 0x8000000;
constexpr UINT kStrDetailHeader = 5321, kStrPrinted = 5320, kStrMono = 9432, kStrColour = 9433,
               kStrBooklet = 9434, kStrBookletMark = 9435, kStrNoMarginRule = 9446;
constexpr WORD kKindNoRule = 6;
constexpr WORD kPaperRecord = 10;
constexpr int kStringChars = 256;
const WCHAR kComma[] = {',', ' ', 0};
const WCHAR kLineBreak[] = {'\r', '\n', 0};

bool readValue(CtlEvent* event, WORD id, UINT64* value, WORD* type = nullptr) {
    WORD kind = 0;
    INT32 size = 0;
    *value = 0;
    if (!event || DrvDmaGetValue(id, event->devmode, event->printerSettings, &kind, &size, value) != 0) return false;
    if (type) *type = kind;
    return true;
}

bool loadString(UINT id, Text* out) {
    WCHAR text[kStringChars] = {};
    if (LoadStringW(ResModule_Get(), id, text, kStringChars) <= 0) return false;
    *out = text;
    return true;
}

// The setting's list: the page's, or one made for the call (then *owned).
OptionItemList* listOf(CtlEvent* event, WORD id, OptionItemList** owned) {
    *owned = nullptr;
    if (OptionItemList* cached = OptionListCache_Find(event, id)) return cached;
    SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(event));
    *owned = OptionList_BuildForId(state ? state->printer : nullptr, event->description, id, ResModule_Get(), 0,
                                   nullptr, event->devmode, event->printerSettings, nullptr);
    return *owned;
}

// The text, or false when it is missing or not under the room of one piece.
bool piece(WCHAR* text, Text* out, int trimMode = -1) {
    if (!text) return false;
    if (trimMode >= 0) (void)Str_TrimLabel(text, trimMode);
    *out = text;
    Mem_Free(text);
    // A part cut off a name leaves no blank at its end.
    if (trimMode >= 0)
        while (!out->empty() && out->back() == WCHAR(' ')) out->pop_back();
    return out->size() < size_t(kSummaryPieceChars);
}

bool valueText(CtlEvent* event, WORD id, Text* out, int trimMode = -1) {
    return piece(CtlEvent_GetListName(event, id), out, trimMode);
}

// A bounded text: each append fails when the whole would not fit its room with the terminator.
struct Bounded {
    Text text;
    size_t room;
    bool add(const Text& more) {
        if (text.size() + more.size() + 1 > room) return false;
        text += more;
        return true;
    }
};

bool paperWidth(DddHandle* description, UINT64 paper, WORD* width) {
    DddValue* record = nullptr;
    if (!description || Ddd_GetRecord(0, description->main, description->secondary, kPaperRecord, WORD(paper), 0, &record) ||
        !record)
        return false;
    *width = reinterpret_cast<const DddPaper*>(record)->slots[0][0].a;
    (void)DddValue_Free(&record, -1);
    return true;
}

}  // namespace

WCHAR* CtlEvent_GetListName(CtlEvent* event, WORD id) {
    UINT64 value = 0;
    WORD type = 0;
    if (!readValue(event, id, &value, &type)) return nullptr;
    return CtlEvent_GetEntryName(event, id, value);
}

WCHAR* CtlEvent_GetEntryName(CtlEvent* event, WORD id, UINT64 value) {
    if (!event) return nullptr;
    OptionItemList* owned = nullptr;
    OptionItemList* list = listOf(event, id, &owned);
    WCHAR* copy = nullptr;
    if (list) {
        const INT32 at = ItemList_FindValue(list, &value, list->valueType);
        const WCHAR* text = at >= 0 ? ItemList_GetItemText(list, at) : nullptr;
        if (text) copy = Mem_DupText(text);
    }
    if (owned) (void)ItemList_Free(owned);
    return copy;
}

WCHAR* CtlEvent_GetListLabel(CtlEvent* event, WORD id) {
    if (!event) return nullptr;
    OptionItemList* owned = nullptr;
    OptionItemList* list = listOf(event, id, &owned);
    WCHAR* copy = list && list->name ? Mem_DupText(list->name) : nullptr;
    if (owned) (void)ItemList_Free(owned);
    return copy;
}

int SummaryValue_Names(UINT64 value, CtlEvent* event, DrvDevmode*, PrinterDataBlock*, WCHAR** first,
                       WCHAR** second) {
    if (!first || !second) return 0;
    *first = *second = nullptr;
    auto nameOf = [&](WORD id, WCHAR** out) {
        *out = CtlEvent_GetListName(event, id);
        return *out != nullptr;
    };
    UINT64 other = 0;
    switch (value) {
        case kValueBypass:
            return nameOf(kFidMediaPrivate, second) ? 1 : 0;
        case kValueManual:
            if (!readValue(event, kFidMediaPrivate2, &other)) return 0;
            return other == kManualMediaNone || nameOf(kFidMediaPrivate2, second) ? 1 : 0;
        case kValueEnvelope:
            if (!readValue(event, kFidEnvelopeMedia, &other)) return 0;
            return other == 0 || nameOf(kFidEnvelopeMedia, second) ? 1 : 0;
        default: break;
    }
    WORD ids[5] = {};
    if (!Paper_MapToIds(WORD(value), ids)) return 0;
    UINT64 paper = 0, media = 0;
    if (!readValue(event, ids[0], &paper) || !readValue(event, ids[1], &media)) return 0;
    if (paper != kNoPaperCode && !nameOf(ids[0], first)) return 0;
    if (media != kNoMediaCode && !nameOf(ids[1], second)) {
        Mem_Free(*first);
        *first = nullptr;
        return 0;
    }
    return 1;
}

int SummaryValue_Format(int type, CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings, WCHAR* out,
                        int capacity) {
    static const WORD kSettings[] = {kFidSourcePrivate, 407, 408, 409, kFidSecondSideMedia};
    if (type < 1 || type > 5 || !out || capacity <= 0) return 0;
    const WORD id = kSettings[type - 1];
    Text value;
    UINT64 current = 0;
    if (!valueText(event, id, &value) || !readValue(event, id, &current)) return 0;
    WCHAR* first = nullptr;
    WCHAR* second = nullptr;
    if (!SummaryValue_Names(current, event, devmode, settings, &first, &second)) return 0;
    Text one, two;
    const bool haveFirst = first != nullptr, haveSecond = second != nullptr;
    const bool firstFits = !haveFirst || piece(first, &one, 1);
    const bool secondFits = !haveSecond || piece(second, &two, 2);
    if (!firstFits || !secondFits) return 0;
    if (haveFirst || haveSecond) {
        value += WCHAR(' ');
        value += WCHAR('(');
        value += one;
        if (haveFirst && haveSecond) value += kComma;
        value += two;
        value += WCHAR(')');
    }
    if (value.size() + 1 > size_t(capacity)) return 0;
    lstrcpynW(out, value.c_str(), capacity);
    return 1;
}

int SummaryLine_Build(int type, CtlEvent* event, DrvDevmode* devmode, PrinterDataBlock* settings, WCHAR** text,
                      int withHeader) {
    static const WORD kHeaderSettings[] = {0, kFidFrontCover, kFidBackCover, kFidInserts, kFidBanner};
    if (!text || type < 1 || type > 5 || !event) return 0;
    *text = nullptr;
    Text header;
    if (withHeader) {
        if (type == 1) {
            if (!loadString(kStrDetailHeader, &header)) return 0;
        } else {
            if (!piece(CtlEvent_GetListLabel(event, kHeaderSettings[type - 1]), &header)) return 0;
            header += WCHAR(':');
            header += WCHAR(' ');
            if (header.size() >= size_t(kSummaryPieceChars)) return 0;
        }
    }
    Text parts[4];
    if (type == 1 && !valueText(event, kFidPaperSize, &parts[0], PaperList_Has(event->description) ? -1 : 1)) return 0;
    UINT64 flag = 0;
    if ((type == 2 && readValue(event, kFidPrintedCover, &flag) && flag != 0) ||
        (type == 5 && readValue(event, kFidBanner, &flag) && flag == 1))
        if (!loadString(kStrPrinted, &parts[1])) return 0;
    WCHAR value[kSummaryPieceChars] = {};
    if (!SummaryValue_Format(type, event, devmode, settings, value, kSummaryPieceChars)) return 0;
    parts[2] = value;
    if (type == 4) {
        WORD places[kNumberListPlaces] = {};
        for (int i = 0; i < kNumberListPlaces; ++i) {
            UINT64 v = 0;
            if (!readValue(event, WORD(kFidNumbers + i), &v)) return 0;
            places[i] = WORD(v);
        }
        WCHAR numbers[kStringChars] = {};
        NumberList_Format(places, numbers, kStringChars);
        if (numbers[0]) {
            parts[3] = Text(1, WCHAR('(')) + numbers + Text(1, WCHAR(')'));
            if (parts[3].size() > size_t(kSummaryPieceChars - 1)) return 0;
        }
    }
    Text line = header;
    bool any = false;
    for (const Text& part : parts) {
        if (part.empty()) continue;
        if (any) line += kComma;
        line += part;
        any = true;
    }
    *text = Mem_DupText(line.c_str());
    return *text ? 1 : 0;
}

int DetailSummary_Fill(CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!dialog || !state) return 0;
    int types[3] = {};
    int count = 0;
    if (SheetState_TestCapability(state, kCapCoverLines)) {
        const WORD covers[] = {kFidFrontCover, kFidBackCover, kFidInserts};
        for (int i = 0; i < 3; ++i) {
            UINT64 v = 0;
            if (readValue(event, covers[i], &v) && v == 1) types[count++] = 2 + i;
        }
    } else {
        UINT64 v = 0;
        if (readValue(event, kFidBanner, &v) && v != 0) types[count++] = 5;
    }
    Text whole;
    WCHAR* line = nullptr;
    if (!SummaryLine_Build(1, event, event->devmode, event->printerSettings, &line, count > 0)) return 0;
    whole = line;
    Mem_Free(line);
    for (int i = 0; i < count; ++i) {
        if (!SummaryLine_Build(types[i], event, event->devmode, event->printerSettings, &line, 1)) return 0;
        whole += kLineBreak;
        whole += line;
        Mem_Free(line);
    }
    return SetDlgItemTextW(dialog, kDetailSummaryControl, whole.c_str()) ? 1 : 0;
}

int SettingsSummary_Build(CtlEvent* event, WCHAR* buffer, DWORD bytes) {
    if (!event || !buffer || bytes < sizeof(WCHAR)) return 0;
    Bounded out{Text(), (bytes < kSettingsSummaryBytes ? bytes : kSettingsSummaryBytes) / sizeof(WCHAR)};
    // The snapshot, read in its order; any failed read ends the summary.
    const WORD snapshotIds[] = {kFidColor,
                                kFidStaple,
                                kFidPunch,
                                kFidPaperSize,
                                kFidOrientation,
                                kFidBookletPaper,
                                kFidBookletOrientation,
                                kFidBookletOption,
                                kFidBookletMark};
    UINT64 snap[9] = {};
    for (int i = 0; i < 9; ++i)
        if (!readValue(event, snapshotIds[i], &snap[i])) return 0;
    const UINT64 colour = snap[0], layout = WORD(snap[1]), binding = WORD(snap[2]), bookletMark = snap[8],
                 fold = BYTE(snap[7]);
    Text s;
    if (!loadString(colour == 0 ? kStrMono : kStrColour, &s) || !out.add(s)) return 0;
    if (layout != 0) {
        if (!valueText(event, kFidStaple, &s)) return 0;
        const size_t comma = s.rfind(WCHAR(','));
        if (comma != Text::npos) s.erase(comma, 1);
        if (!out.add(kComma) || !out.add(s)) return 0;
    }
    if (binding != 0) {
        UINT64 margin = 0;
        WORD type = 0;
        SheetState* state = Dlg_GetSheetState(CtlEvent_GetDialog(event));
        if (!readValue(event, kFidPunchKind, &margin, &type)) return 0;
        ConflictText record{};
        const WORD judged =
            Constraint_Resolve(0, state ? state->printer : nullptr, event->description, event->devmode,
                               event->printerSettings, nullptr, kFidPunchKind, type, &margin, &record, nullptr, 0);
        const WORD kind = record.kind;
        (void)ConflictText_Free(&record);
        if (judged != 0) return 0;
        if (kind == kKindNoRule ? !loadString(kStrNoMarginRule, &s) : !valueText(event, kFidPunchKind, &s)) return 0;
        if (!out.add(kComma) || !out.add(s)) return 0;
        if (!valueText(event, kFidPunch, &s)) return 0;
        if (binding == 5) {
            const size_t open = s.rfind(WCHAR('('));
            if (open != Text::npos) s = s.substr(open);
        }
        if (!out.add(Text(1, WCHAR(' '))) || !out.add(s)) return 0;
    }
    if (layout == 9 || layout == 10 || binding == 5) {
        bool markFirst = false, markSecond = false;
        if (bookletMark != 0) {
            WORD first = 0, second = 0;
            if (!paperWidth(event->description, snap[3], &first) || !paperWidth(event->description, snap[5], &second))
                return 0;
            markFirst = second < first;
            markSecond = !markFirst;
        }
        const int trim = PaperList_Has(event->description) ? -1 : 1;
        auto pair = [&](WORD paper, WORD orientation, bool marked, Text* result) {
            Text a, b, mark;
            if (!valueText(event, paper, &a, trim) || !valueText(event, orientation, &b)) return false;
            if (marked && !loadString(kStrBookletMark, &mark)) return false;
            *result = a + Text(1, WCHAR(' ')) + b + mark;
            return true;
        };
        Text one, two;
        if (!loadString(kStrBooklet, &s) || !pair(kFidPaperSize, kFidOrientation, markFirst, &one) ||
            !pair(kFidBookletPaper, kFidBookletOrientation, markSecond, &two))
            return 0;
        if (!out.add(kLineBreak) || !out.add(s) || !out.add(one) || !out.add(kComma) || !out.add(two)) return 0;
    }
    if (fold != 0) {
        if (!valueText(event, kFidBookletOption, &s) || !out.add(kLineBreak) || !out.add(s)) return 0;
        const WORD detail = fold == 1 ? kFidFoldSingle : fold <= 4 ? kFidFoldMulti : 0;
        if (detail) {
            if (!valueText(event, detail, &s)) return 0;
            if (!out.add(Text(1, WCHAR(' '))) || !out.add(Text(1, WCHAR('(')) + s + Text(1, WCHAR(')')))) return 0;
        }
    }
    lstrcpynW(buffer, out.text.c_str(), int(out.room));
    return 1;
}

int SettingsSummary_Show(CtlEvent* event) {
    HWND dialog = CtlEvent_GetDialog(event);
    if (!dialog) return 0;
    WCHAR text[kSettingsSummaryBytes / sizeof(WCHAR)] = {};
    const int built = SettingsSummary_Build(event, text, sizeof text);
    if (built) (void)SetDlgItemTextW(dialog, kSettingsSummaryControl, text);
    UINT64 jobKind = 0;
    const bool fax = readValue(event, kFidJobType, &jobKind) && jobKind == kJobKindFax;
    // A fax job has no settings summary: the controls are disabled, not just left as they were.
    for (INT32 id : {kSettingsSummaryControl, kSettingsSummaryButton})
        if (HWND c = GetDlgItem(dialog, id)) (void)EnableWindow(c, fax ? FALSE : TRUE);
    return built;
}
