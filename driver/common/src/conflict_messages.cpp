// Conflict messages and setting display texts: numbers by divisor, setting names and values,
// the lines of a message, the framing strings and the message boxes.
#include "conflict_messages.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include "constraint_ids.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "module_paths.h"
#include "paper_checks.h"
#include "paper_list.h"
#include "setting_ids.h"
#include "text_format_args.h"
#include "winuser.h"
#include "wtext.h"

namespace {

constexpr WORD kCidDuplexFirst = 0x510;
constexpr WORD kCidDuplexLast = 0x515;
constexpr WORD kCidPunchKind = 0x11E;
constexpr WORD kCidSuffixA = 0x147;
constexpr WORD kCidSuffixB = 0x148;
constexpr WORD kCidUserText = 0x1409;
constexpr WORD kCidUserPaperName = 0x1729;  // + the user size's index
constexpr WORD kCidColorMode = 0x10E;
constexpr WORD kCidColorHidden = 0x1452;    // printer-wide: 1 leaves the colour mode unnamed
constexpr WORD kCidTrayPosition = 0x10B;
constexpr WORD kCidStaple = 0x140;
constexpr int kMaxNamed = 20;

bool isDuplex(WORD id) { return id >= kCidDuplexFirst && id <= kCidDuplexLast; }

// A stored value as the formatting reads it: numbers in `number`, texts by address.
struct Stored {
    WORD kind = 0;
    UINT64 number = 0;
    const void* pointer() const {
        return kind == 6 ? reinterpret_cast<const void*>(UINT_PTR(number)) : static_cast<const void*>(&number);
    }
};
bool readStored(const SettingContext* ctx, WORD id, Stored* out) {
    return SettingCtx_Read(ctx, id, &out->kind, &out->number) == 0;
}

void appendAscii(WString& s, const std::string& a) {
    for (char c : a) s.push_back(WCHAR(c));
}

// The number of `type` at `value` as a magnitude and a sign.
bool loadNumber(WORD type, const void* value, UINT64* magnitude, bool* negative) {
    const int width = TypedValue_Width(type);
    if (!width || type == 1 || !value) return false;
    const DWORD raw = TypedValue_LoadUnsigned(value, width);
    LONG s = 0;
    bool isSigned = type == 2 || type == 4 || type == 10;
    if (type == 2) s = SHORT(WORD(raw));
    else s = LONG(raw);
    if (isSigned && s < 0) {
        *negative = true;
        *magnitude = UINT64(-INT64(s));
    } else {
        *negative = false;
        *magnitude = isSigned ? UINT64(s) : UINT64(raw);
    }
    return true;
}

int formatNumber(WCHAR* out, int capacity, WORD type, const void* value, LONG divisor, int whole, bool padded) {
    if (!out || capacity <= 0) return 0;
    out[0] = 0;
    WString s;
    if (type == 6) {
        if (!value) return 0;
        s = static_cast<const WCHAR*>(value);
    } else {
        UINT64 m = 0;
        bool negative = false;
        if (!loadNumber(type, value, &m, &negative)) return 0;
        if (divisor <= 0) divisor = 1;
        const UINT64 d = UINT64(divisor);
        // The sign stays with a value whose integer part is 0 (-0.5).
        if (negative && (d == 1 || !whole || m / d)) s.push_back(WTEXT('-'));
        appendAscii(s, std::to_string(m / d));
        if (d > 1 && !whole) {
            std::string fraction = std::to_string(m % d);
            if (padded) {
                size_t digits = 0;
                for (UINT64 x = d; x > 1; x /= 10) ++digits;
                while (fraction.size() < digits) fraction.insert(fraction.begin(), '0');
            }
            s.push_back(WTEXT('.'));
            appendAscii(s, fraction);
        }
    }
    if (s.size() + 1 > size_t(capacity)) return 0;
    std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
    return 1;
}

int loadFormatV(HMODULE module, WCHAR** text, int maximum, UINT id, va_list args) {
    if (!text) return 0;
    *text = nullptr;
    if (maximum <= 0) maximum = 1024;
    if (!module) module = ResModule_Get();
    if (!module) return 0;
    auto* format = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(maximum) * sizeof(WCHAR)));
    auto* out = static_cast<WCHAR*>(Mem_Alloc(SIZE_T(maximum) * sizeof(WCHAR)));
    if (!format || !out || LoadStringW(module, id, format, maximum) <= 0) {
        Mem_Free(format);
        Mem_Free(out);
        return 0;
    }
    const int length = Text_FormatArgsV(out, DWORD(maximum), format, args);
    Mem_Free(format);
    // A result that reaches the last two places may have been cut.
    if (length >= maximum - 1) {
        Mem_Free(out);
        return 0;
    }
    *text = out;
    return 1;
}

// String `id` into a display buffer.
bool loadInto(HMODULE module, UINT id, WCHAR* out) {
    if (!module) module = ResModule_Get();
    out[0] = 0;
    return module && LoadStringW(module, id, out, kDisplayUnits) > 0;
}

bool copyCut(WString text, const WString& tail, WCHAR* out) {
    const size_t cut = text.find_first_of(WTEXT("\r\n"));
    if (cut != WString::npos) text.resize(cut);
    text += tail;
    if (text.size() + 1 > size_t(kDisplayUnits)) text.resize(kDisplayUnits - 1);
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return true;
}

// The description's text for the setting (no value: its name) or one of its values.
bool descriptionText(const SettingContext* ctx, WORD id, const void* value, WString* out) {
    WCHAR* t = nullptr;
    if (Ddd_GetSettingText(ctx->description->main, ctx->description->secondary, id, value, &t) != kDddOk || !t)
        return false;
    *out = t;
    Mem_Free(t);
    return true;
}

// A size in tenths of a millimetre as the unit preferences show it.
bool sizeText(LONG tenths, const DWORD* units, WCHAR* out, int capacity) {
    LONG v = tenths;
    LONG divisor = 10;
    int whole = 1;
    if (units && units[0]) {
        v = Units_MmTenthsToInchHundredths(tenths);
        divisor = 100;
        whole = 0;
        if (units[1]) v /= 10, divisor = 10;
    }
    return formatNumber(out, capacity, 4, &v, divisor, whole, true) == 1;
}

UINT sizeString(const DWORD* units) { return units && units[0] ? kMsgUserSizeInch : kMsgUserSizeMm; }

WString joined(const std::vector<WString>& lines) {
    WString s;
    for (const WString& line : lines) {
        if (line.empty()) continue;
        if (!s.empty()) s.push_back(WTEXT('\n'));
        s += line;
    }
    return s;
}

// One setting line; false when it cannot be made. An empty line for hidden names.
bool settingLine(HMODULE module, const SettingContext* ctx, WORD id, const void* value, const DWORD* units,
                 WString* out) {
    WCHAR* t = nullptr;
    if (!Text_SettingLine(1, module, ctx, &t, id, value, units)) return false;
    *out = t;
    Mem_Free(t);
    return true;
}

// The names already in a message, with the rule of the six duplex settings.
struct Named {
    std::vector<WORD> ids;
    bool duplexSeen = false;
    bool full() const { return ids.size() >= size_t(kMaxNamed); }
    bool has(WORD id) const {
        for (WORD x : ids)
            if (x == id) return true;
        return false;
    }
    // True when `id` may be named now (and notes it).
    bool take(WORD id) {
        if (has(id) || full()) return false;
        if (isDuplex(id)) {
            if (duplexSeen) return false;
            duplexSeen = true;
        }
        ids.push_back(id);
        return true;
    }
};

DddRule* readRule(const SettingContext* ctx, WORD number) {
    DddValue* v = nullptr;
    if (Ddd_GetRecord(0, ctx->description->main, ctx->description->secondary, kDddKindRule, number, 0, &v) != kDddOk)
        return nullptr;
    return reinterpret_cast<DddRule*>(v);
}
void releaseRule(DddRule* r) {
    DddValue* v = &r->head;
    (void)DddValue_Free(&v, -1);  // a release
}

// The conflict lines: the held conditions of the listed rules, named with their values.
bool ruleLines(HMODULE module, const SettingContext* ctx, const SettingChange* change, const ConflictText* record,
               const DWORD* units, Named* named, std::vector<WString>* lines) {
    for (WORD i = 0; i < record->countA && !named->full(); ++i) {
        DddRule* rule = readRule(ctx, record->listA[i]);
        if (!rule) return false;
        bool ok = true;
        if ((rule->flags & kRuleTypeMask) != 4) {
            for (WORD c = 0; c < rule->conditions.count && ok && !named->full(); ++c) {
                DddItem* item = &rule->conditions.items[c].item;
                const WORD id = item->functionId;
                if (item->op == 9 || id == change->id || named->has(id) || Text_IsSkipped(2, id, ctx->printerData))
                    continue;
                WORD bits = 0;
                if (Rule_EvalCondition(ctx, change, item, nullptr, &bits) != 1) continue;
                if (!named->take(id)) continue;
                Stored s;
                WString line;
                ok = readStored(ctx, id, &s) && settingLine(module, ctx, id, s.pointer(), units, &line);
                if (ok) lines->push_back(line);
            }
        }
        releaseRule(rule);
        if (!ok) return false;
    }
    return true;
}

// The paper group lines of the record's paper bits.
bool groupLines(HMODULE module, const SettingContext* ctx, const SettingChange* change, const ConflictText* record,
                const DWORD* units, Named* named, std::vector<WString>* lines) {
    static const WORD kIds[] = {kCidPublicPaper, kCidPaper,         kCidPublicSource,  kCidSource,
                                kCidPaperType,   kCidOutputBin,     kCidSecondPaper,   kCidThirdPaper,
                                kCidFixedSource1, kCidFixedSource2, kCidFixedSource3,  kCidBannerSource};
    for (int b = 0; b < 12; ++b) {
        const WORD id = kIds[b];
        if (!(record->paperBits & (1u << b)) || id == change->id || named->has(id)) continue;
        named->ids.push_back(id);
        Stored s;
        WString line;
        if (!readStored(ctx, id, &s) || !settingLine(module, ctx, id, s.pointer(), units, &line)) return false;
        lines->push_back(line);
    }
    return true;
}

// One action's value as it will be written, the special values resolved.
bool actionValue(const SettingContext* ctx, const DddItem& action, Stored* out) {
    const DddTypedValue& v = action.value;
    if (!v.count) return false;
    out->kind = v.kind;
    out->number = 0;
    if (v.kind == 6) {
        out->number = UINT64(UINT_PTR(v.data));
        return v.data != nullptr;
    }
    if (v.kind == 1 || v.kind == 10 || !v.data) {
        out->number = v.number;
    } else {
        const int width = TypedValue_Width(v.kind);
        if (!width || v.length < width) return false;
        out->number = TypedValue_LoadUnsigned(v.data, width);
    }
    if ((v.kind == 2 || v.kind == 3) && (out->number == 0x8000 || out->number == 0x8001)) {
        void* def = nullptr;
        BYTE type = 0;
        const WORD of = out->number == 0x8000 ? action.functionId : kCidPublicPaper;
        if (Ddd_GetSettingValue(ctx->description->main, ctx->description->secondary, of, &def, &type) != kDddOk ||
            !def)
            return false;
        WORD w = 0;
        std::memcpy(&w, def, 2);
        Mem_Free(def);
        out->number = w;
    }
    return true;
}

// The lines of what will change: the actions of the listed rules (only those of `type` when
// it is not 0xFFFF), each setting once with the value a later type-4 rule gives it.
bool actionLines(HMODULE module, const SettingContext* ctx, const ConflictText* record, WORD onlyType,
                 const DWORD* units, std::vector<WString>* lines, bool* any) {
    std::vector<WORD> ids;
    std::vector<Stored> values;
    bool duplexSeen = false;
    for (WORD i = 0; i < record->countA; ++i) {
        DddRule* rule = readRule(ctx, record->listA[i]);
        if (!rule) return false;
        const WORD type = rule->flags & kRuleTypeMask;
        bool ok = true;
        if (onlyType == 0xFFFF || type == onlyType) {
            for (WORD a = 0; a < rule->actions.count && ok; ++a) {
                const DddItem& action = rule->actions.items[a];
                const WORD id = action.functionId;
                if (Text_IsSkipped(0, id, ctx->printerData)) continue;
                size_t at = ids.size();
                for (size_t k = 0; k < ids.size(); ++k)
                    if (ids[k] == id) at = k;
                if (at < ids.size()) {
                    if (type != 4) continue;
                    Stored s;
                    ok = actionValue(ctx, action, &s) && s.kind == values[at].kind;  // a type change fails
                    if (ok) values[at] = s;
                    continue;
                }
                if (ids.size() >= size_t(kMaxNamed)) continue;
                if (isDuplex(id)) {
                    if (duplexSeen) continue;
                    duplexSeen = true;
                }
                Stored s;
                ok = actionValue(ctx, action, &s);
                if (ok) ids.push_back(id), values.push_back(s);
            }
        }
        releaseRule(rule);
        if (!ok) return false;
        if (onlyType != 0xFFFF && type == onlyType) *any = true;
    }
    for (size_t k = 0; k < ids.size(); ++k) {
        WString line;
        if (!settingLine(module, ctx, ids[k], values[k].pointer(), units, &line)) return false;
        lines->push_back(line);
    }
    if (onlyType == 0xFFFF) *any = !ids.empty();
    return true;
}

// The changed lines of a zero-terminated ID list.
bool changedLines(HMODULE module, const SettingContext* ctx, const WORD* ids, const DWORD* units,
                  std::vector<WString>* lines) {
    std::vector<WORD> seen;
    for (const WORD* p = ids; p && *p; ++p) {
        bool dup = false;
        for (WORD s : seen) dup = dup || s == *p;
        if (dup || Text_IsSkipped(1, *p, ctx->printerData)) continue;
        seen.push_back(*p);
        Stored s;
        WString line;
        if (!readStored(ctx, *p, &s) || !settingLine(module, ctx, *p, s.pointer(), units, &line)) return false;
        lines->push_back(line);
    }
    return true;
}

// The change's name and value texts; the value of a change without one is its stored value.
bool changeTexts(HMODULE module, const SettingContext* ctx, const SettingChange* change, const DWORD* units,
                 WCHAR* name, WCHAR* value) {
    if (!Setting_FormatDisplay(1, module, ctx, name, change->id, nullptr, units)) return false;
    if (change->value) return Setting_FormatDisplay(1, module, ctx, value, change->id, change->value, units) == 1;
    Stored s;
    return readStored(ctx, change->id, &s) &&
           Setting_FormatDisplay(1, module, ctx, value, change->id, s.pointer(), units) == 1;
}

int loadFormat(HMODULE module, WCHAR** text, UINT id, ...) {
    va_list args;
    va_start(args, id);
    const int r = loadFormatV(module, text, 0, id, args);
    va_end(args);
    return r;
}

std::atomic<const ConflictPresenter*> g_presenter{nullptr};

// The sheet's unit preferences of a box's window; false without a sheet.
bool unitsOf(HWND window, DWORD units[2]) {
    const ConflictPresenter* presenter = g_presenter.load();
    return presenter && presenter->unitsOf && presenter->unitsOf(window, units);
}

// Shows a made text and frees it: the box's answer, or -1 when there was no text or nobody to
// show it.
int show(HWND window, WCHAR* text, UINT style) {
    if (!text) return -1;
    const ConflictPresenter* presenter = g_presenter.load();
    const int answer = presenter && presenter->show ? presenter->show(window, text, style) : -1;
    Mem_Free(text);
    return answer;
}
constexpr UINT kStyleWarning = MB_OK | MB_ICONWARNING;
constexpr UINT kStyleConfirm = MB_OKCANCEL | MB_ICONINFORMATION;

int warningBox(HWND window, WCHAR* text) { return show(window, text, kStyleWarning) > 0 ? 0 : 1; }
int confirmBox(HWND window, WCHAR* text) { return show(window, text, kStyleConfirm) == IDOK ? 0 : 1; }

}  // namespace

void ConflictMessages_SetPresenter(const ConflictPresenter* presenter) { g_presenter.store(presenter); }

const ConflictPresenter* ConflictMessages_GetPresenter() { return g_presenter.load(); }

int Text_FormatNumber(WCHAR* out, int capacity, WORD type, const void* value, LONG divisor, int wholeNumbers) {
    return formatNumber(out, capacity, type, value, divisor, wholeNumbers, true);
}

int Text_FormatValue(WCHAR* out, int capacity, WORD type, const void* value, LONG divisor, int wholeNumbers) {
    return formatNumber(out, capacity, type, value, divisor, wholeNumbers, false);
}

int Text_LoadFormat(HMODULE module, WCHAR** text, int maximum, UINT id, ...) {
    va_list args;
    va_start(args, id);
    const int r = loadFormatV(module, text, maximum, id, args);
    va_end(args);
    return r;
}

bool Text_IsHiddenName(const WCHAR* name) { return name && name[0] == WTEXT('!'); }

bool Text_IsSkipped(int lineKind, WORD id, const PrinterDataBlock* printerData) {
    // check-driver-numbers: table begin (the settings each kind of line passes over)
    static const WORD kActions[] = {0x15A, 0x15C, 0x200D, 0x187, 0x156, 0x157};
    static const WORD kChanged[] = {0x15A, 0x15C, 0x200D, 0x1BB, 0x156, 0x157};
    static const WORD kConditions[] = {0x156, 0x157};
    // check-driver-numbers: table end
    const WORD* list = lineKind == 0 ? kActions : lineKind == 1 ? kChanged : kConditions;
    const size_t n = lineKind == 2 ? 2 : 6;
    for (size_t i = 0; i < n; ++i)
        if (list[i] == id) return true;
    if (lineKind == 1 && id == kCidColorMode && printerData) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 v = 0;
        if (DrvDmaGetValue(kCidColorHidden, nullptr, const_cast<PrinterDataBlock*>(printerData), &kind, &size, &v) ==
                0 &&
            v == 1)
            return true;
    }
    return false;
}

void Text_AppendId(WORD value, WORD* list, int capacity) {
    if (!list) return;
    int used = 0;
    for (; list[used]; ++used)
        if (list[used] == value) return;
    if (used >= capacity - 1) return;
    list[used] = value;
    list[used + 1] = 0;
}

int Setting_FormatSize(HMODULE module, const SettingContext* ctx, WORD code, WCHAR* out, const DWORD* units) {
    if (!out) return 0;
    out[0] = 0;
    WORD w = 0, h = 0;
    if (!Setting_GetUserSize(ctx, code, &w, &h)) return 0;
    WCHAR tw[32], th[32];
    if (!sizeText(w, units, tw, 32) || !sizeText(h, units, th, 32)) return 0;
    WCHAR* t = nullptr;
    if (!Text_LoadFormat(module, &t, kDisplayUnits, sizeString(units), tw, th)) return 0;
    std::memcpy(out, t, (WString(t).size() + 1) * sizeof(WCHAR));
    Mem_Free(t);
    return 1;
}

int Setting_FormatRange(HMODULE module, DddHandle* description, WORD kind, WORD id, WCHAR* out, const DWORD* units) {
    if (!out) return 0;
    out[0] = 0;
    WORD minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (Setting_GetRangeOfRecord(description, kind, id, &minW, &minH, &maxW, &maxH) != 0) return 0;
    WCHAR t[4][32];
    if (!sizeText(minW, units, t[0], 32) || !sizeText(maxW, units, t[1], 32) || !sizeText(minH, units, t[2], 32) ||
        !sizeText(maxH, units, t[3], 32))
        return 0;
    WCHAR* made = nullptr;
    if (!Text_LoadFormat(module, &made, kDisplayUnits, kMsgSizeRange, t[0], t[1], t[2], t[3])) return 0;
    std::memcpy(out, made, (WString(made).size() + 1) * sizeof(WCHAR));
    Mem_Free(made);
    return 1;
}

int Setting_FormatDisplay(int withRange, HMODULE module, const SettingContext* ctx, WCHAR* out, WORD id,
                          const void* value, const DWORD* units) {
    if (!out || !ctx || !ctx->description) return 0;
    out[0] = 0;
    if (isDuplex(id)) {
        const UINT s = !value ? kMsgDuplexName : *static_cast<const BYTE*>(value) == 1 ? kMsgDuplexOn : kMsgDuplexOther;
        return loadInto(module, s, out) ? 1 : 0;
    }
    if (id == kCidPunchKind && !value) return loadInto(module, kMsgPunchName, out) ? 1 : 0;
    if (id == kCidStampName) {
        if (!value) return loadInto(module, kMsgStampName, out) ? 1 : 0;
        return copyCut(static_cast<const WCHAR*>(value), WString(), out) ? 1 : 0;
    }
    WString text;
    WString tail;
    if (!value) {
        if (!descriptionText(ctx, id, nullptr, &text)) return 0;
        if (id == kCidSuffixA || id == kCidSuffixB) {
            WCHAR suffix[kDisplayUnits];
            if (loadInto(module, kMsgSuffix, suffix)) tail = suffix;
        }
        return copyCut(text, tail, out) ? 1 : 0;
    }
    Stored stored;
    switch (id) {
        // check-driver-numbers: table begin (the settings shown as stored numbers)
        case 0x00C: case kCidLayout: case 0x10C: case 0x10D: case 0x143:
        case 0x112: case 0x113: case 0x114: case 0x115: case 0x116: case 0x117: case 0x118:
        case 0x119: case 0x11A: case 0x11B: case 0x11C: case 0x11D: {
            if (!readStored(ctx, id, &stored)) return 0;
            const bool offset = id == 0x10C || id == 0x10D;
            // check-driver-numbers: table end
            // The margin offsets are stored as 16-bit words but run both ways from the edge.
            const WORD type = offset && stored.kind == 3 ? 2 : stored.kind;
            WCHAR n[32];
            if (!Text_FormatValue(n, 32, type, value, offset ? 10 : 1, 0)) return 0;
            text = n;
            break;
        }
        case kCidPublicPaper:
            if (PaperList_Has(ctx->description) == 1) {
                const WORD code = WORD(TypedValue_LoadUnsigned(value, 2));
                const WCHAR* name = nullptr;
                if (PaperList_GetItem(ctx->description, 1, &code, 3, &name) != 1 || !name) return 0;
                text = name;
                break;
            }
            [[fallthrough]];
        case kCidPaper: {
            const WORD code = WORD(TypedValue_LoadUnsigned(value, 2));
            if (code != kPaperSameAsPublic && Setting_IsPaperSizeId(code)) {
                Stored name;
                const WORD index = Setting_PaperIdIndex(code);
                if (!readStored(ctx, WORD(kCidUserPaperName + index), &name) || name.kind != 6 || !name.number)
                    return 0;
                text = static_cast<const WCHAR*>(name.pointer());
                WCHAR size[kDisplayUnits];
                if (Setting_FormatSize(module, ctx, code, size, units)) tail = size;  // else left out
                break;
            }
            if (!descriptionText(ctx, id, value, &text)) return 0;
            break;
        }
        case kCidPublicSource: case kCidSource: case kCidOutputBin: case kCidPaperType: {
            if (!descriptionText(ctx, id, value, &text)) return 0;
            const WORD code = WORD(TypedValue_LoadUnsigned(value, 2));
            const bool ranged = id == kCidOutputBin || id == kCidPaperType ||
                                (withRange && code != (id == kCidPublicSource ? 15 : kSourceSameAsPublic));
            if (ranged) {
                WCHAR range[kDisplayUnits];
                if (Setting_FormatRange(module, ctx->description, id == kCidOutputBin ? 6 : 5, code, range, units))
                    tail = range;
            }
            break;
        }
        case kCidUserText: {
            const auto* t = static_cast<const WCHAR*>(value);
            if (t[0]) {
                text = t;
            } else {
                WCHAR s[kDisplayUnits];
                if (!loadInto(module, kMsgEmptyUserText, s)) return 0;
                text = s;
            }
            break;
        }
        default:
            if (!descriptionText(ctx, id, value, &text)) {
                // A value the description lists no option for (a derived position code, say)
                // shows as its number rather than losing the whole message.
                if (!readStored(ctx, id, &stored) || stored.kind == 6) return 0;
                WCHAR n[32];
                if (!Text_FormatValue(n, 32, stored.kind, value, 1, 1)) return 0;
                text = n;
            }
            break;
    }
    return copyCut(text, tail, out) ? 1 : 0;
}

int Setting_FormatChange(WCHAR** text, HMODULE module, const SettingContext* ctx, WORD id, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    WCHAR name[kDisplayUnits], value[kDisplayUnits];
    Stored s;
    if (!ctx || !readStored(ctx, id, &s) || !Setting_FormatDisplay(1, module, ctx, name, id, nullptr, units) ||
        !Setting_FormatDisplay(1, module, ctx, value, id, s.pointer(), units))
        return 0;
    return Text_LoadFormat(module, text, 0, kMsgCurrentValue, name, value);
}

int Text_SettingLine(int withRange, HMODULE module, const SettingContext* ctx, WCHAR** text, WORD id,
                     const void* value, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    WCHAR name[kDisplayUnits], shown[kDisplayUnits];
    if (!Setting_FormatDisplay(withRange, module, ctx, name, id, nullptr, units)) return 0;
    if (Text_IsHiddenName(name)) {
        *text = static_cast<WCHAR*>(Mem_Alloc(sizeof(WCHAR)));
        return *text ? 1 : 0;
    }
    if (!Setting_FormatDisplay(withRange, module, ctx, shown, id, value, units)) return 0;
    return Text_LoadFormat(module, text, 0, kMsgSettingLine, name, shown);
}

int Text_RangeMessage(WCHAR** text, HMODULE module, const SettingContext* ctx, LONG divisor, int wholeNumbers,
                      WORD id, const WCHAR* name, WORD type, const void* minimum, const void* maximum) {
    if (!text) return 0;
    *text = nullptr;
    WCHAR own[kDisplayUnits], lo[32], hi[32];
    if (!name || !name[0]) {
        if (!Setting_FormatDisplay(0, module, ctx, own, id, nullptr, nullptr)) return 0;
        name = own;
    }
    if (!Text_FormatNumber(lo, 32, type, minimum, divisor, wholeNumbers) ||
        !Text_FormatNumber(hi, 32, type, maximum, divisor, wholeNumbers))
        return 0;
    return loadFormat(module, text, kMsgRange, name, lo, hi);
}

int Text_ConflictMessage(WCHAR** text, int confirm, HMODULE module, const SettingContext* ctx,
                         const SettingChange* change, const WCHAR* oldText, const WCHAR* newText, const WCHAR* name,
                         const WCHAR* value, const ConflictText* record, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    if (!ctx || !change || !record) return 0;
    Named named;
    std::vector<WString> conflict;
    if (!ruleLines(module, ctx, change, record, units, &named, &conflict)) return 0;
    if (oldText) conflict.emplace_back(oldText);
    if (!groupLines(module, ctx, change, record, units, &named, &conflict)) return 0;
    std::vector<WString> changes;
    bool any = false;
    if (confirm) {
        if (!actionLines(module, ctx, record, 0xFFFF, units, &changes, &any)) return 0;
        if (newText) changes.emplace_back(newText);
    }
    WCHAR ownName[kDisplayUnits], ownValue[kDisplayUnits];
    if (!name || !value) {
        if (!changeTexts(module, ctx, change, units, ownName, ownValue)) return 0;
        if (!name) name = ownName;
        if (!value) value = ownValue;
    }
    const WString a = joined(conflict), b = joined(changes);
    if (!confirm)
        return change->value ? loadFormat(module, text, kMsgConflict, name, value, a.c_str())
                             : loadFormat(module, text, kMsgConflictNoValue, name, a.c_str());
    if (change->id == kCidJournal) return loadFormat(module, text, kMsgConfirmJournal, a.c_str(), b.c_str());
    return change->value ? loadFormat(module, text, kMsgConfirm, name, value, a.c_str(), b.c_str())
                         : loadFormat(module, text, kMsgConfirmNoValue, name, a.c_str(), b.c_str());
}

int Text_ConflictKindMessage(WCHAR** text, HMODULE module, const SettingContext* ctx, const SettingChange* change,
                             const ConflictText* record, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    if (!ctx || !change || !record || record->kind < 10 || record->kind > 13) return 0;
    WCHAR name[kDisplayUnits], value[kDisplayUnits];
    if (!changeTexts(module, ctx, change, units, name, value)) return 0;
    return loadFormat(module, text, record->kind <= 11 ? kMsgKindTenEleven : kMsgKindTwelveThirteen, name, value);
}

int Text_RequirementMessage(WCHAR** text, HMODULE module, const SettingContext* ctx, const SettingChange* change,
                            const ConflictText* record, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    if (!ctx || !change || !record) return 0;
    // The tray or staple setting a condition of the listed rules names.
    WORD wanted = 0;
    for (WORD i = 0; i < record->countA && !wanted; ++i) {
        DddRule* rule = readRule(ctx, record->listA[i]);
        if (!rule) return 0;
        for (WORD c = 0; c < rule->conditions.count && !wanted; ++c) {
            const WORD id = rule->conditions.items[c].item.functionId;
            if (id == kCidTrayPosition || id == kCidStaple) wanted = id;
        }
        releaseRule(rule);
    }
    if (!wanted) return 0;
    std::vector<WString> changes;
    bool any = false;
    if (!actionLines(module, ctx, record, 0xFFFF, units, &changes, &any)) return 0;
    WCHAR name[kDisplayUnits], value[kDisplayUnits], option[kDisplayUnits];
    Stored s;
    if (!changeTexts(module, ctx, change, units, name, value) || !readStored(ctx, wanted, &s) ||
        !Setting_FormatDisplay(0, module, ctx, option, wanted, s.pointer(), units))
        return 0;
    const WString b = joined(changes);
    return loadFormat(module, text, kMsgRequirement, name, value, option, b.c_str());
}

int Text_WarningMessage(WCHAR** text, HMODULE module, const SettingContext* ctx, const SettingChange* change,
                        const ConflictText* record, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    if (!ctx || !change || !record) return 0;
    Named named;
    std::vector<WString> conflict;
    WCHAR name[kDisplayUnits];
    if (!ruleLines(module, ctx, change, record, units, &named, &conflict) ||
        !Setting_FormatDisplay(1, module, ctx, name, change->id, nullptr, units))
        return 0;
    const WString a = joined(conflict);
    return loadFormat(module, text, kMsgWarning, name, a.c_str());
}

int Text_NotifyRuleNotice(WCHAR** text, HMODULE module, const SettingContext* ctx, const ConflictText* record,
                        const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    if (!ctx || !record) return 0;
    std::vector<WString> changes;
    bool any = false;
    if (!actionLines(module, ctx, record, kRuleNotify, units, &changes, &any) || !any) return 0;
    const WString b = joined(changes);
    return loadFormat(module, text, kMsgNotifyRule, b.c_str());
}

int Text_ChangedNotice(WCHAR** text, HMODULE module, const SettingContext* ctx, const WORD* ids, const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    std::vector<WString> lines;
    if (!ctx || !changedLines(module, ctx, ids, units, &lines)) return 0;
    const WString a = joined(lines);
    if (a.empty()) return 1;  // nothing to show: no text
    return loadFormat(module, text, kMsgChanged, a.c_str());
}

int Text_NoticeFromList(WCHAR** text, HMODULE module, const SettingContext* ctx, const WORD* ids, int stringId,
                        const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    std::vector<WString> lines;
    if (!ctx || !changedLines(module, ctx, ids, units, &lines)) return 0;
    const WString a = joined(lines);
    if (a.empty()) return 1;
    if (stringId == kNoticeLinesOnly) {
        auto* out = static_cast<WCHAR*>(Mem_Alloc(kNoticeLinesUnits * sizeof(WCHAR)));
        if (!out) return 0;
        const size_t n = a.size() < kNoticeLinesUnits - 1 ? a.size() : kNoticeLinesUnits - 1;
        std::memcpy(out, a.c_str(), n * sizeof(WCHAR));
        *text = out;
        return 1;
    }
    return loadFormat(module, text, UINT(stringId), a.c_str());
}

int Text_LayoutMessage(WCHAR** text, WORD messageKind, HMODULE module, const SettingContext* ctx,
                       const SettingChange* change, const WCHAR* name, const WCHAR* value, const WORD* ids,
                       const DWORD* units) {
    if (!text) return 0;
    *text = nullptr;
    std::vector<WString> lines;
    if (!ctx || !changedLines(module, ctx, ids, units, &lines)) return 0;
    const WString a = joined(lines);
    if (a.empty()) return 0;
    WCHAR ownName[kDisplayUnits], ownValue[kDisplayUnits];
    if (!(messageKind & 0x2) && (!name || !value)) {
        if (!change || !changeTexts(module, ctx, change, units, ownName, ownValue)) return 0;
        if (!name) name = ownName;
        if (!value) value = ownValue;
    }
    switch (messageKind & 0xF) {
        case 0: return loadFormat(module, text, kMsgLayout0, name, value, a.c_str());
        case 1: return loadFormat(module, text, kMsgLayout1, name, value, a.c_str());
        case 2: return loadFormat(module, text, kMsgLayoutNotice2, a.c_str());
        case 3: return loadFormat(module, text, kMsgLayoutNotice3, a.c_str());
        default: return 0;
    }
}

int Constraint_ShowWarning(HWND window, const SettingContext* ctx, LONG divisor, int wholeNumbers, WORD id,
                           const WCHAR* label, WORD type, const void* minimum, const void* maximum,
                           const DWORD* units) {
    (void)units;  // the range's limits arrive already in display units
    WCHAR* text = nullptr;
    if (!Text_RangeMessage(&text, nullptr, ctx, divisor, wholeNumbers, id, label, type, minimum, maximum)) return 1;
    return warningBox(window, text);
}

int Msg_Conflict(HWND window, const SettingContext* ctx, const SettingChange* change, const WCHAR* oldText,
                 const ConflictText* record) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) ||
        !Text_ConflictMessage(&text, 0, nullptr, ctx, change, oldText, nullptr, nullptr, nullptr, record, units))
        return 1;
    return warningBox(window, text);
}

int Msg_ConflictConfirm(HWND window, const SettingContext* ctx, const SettingChange* change, const WCHAR* oldText,
                        const WCHAR* newText, const ConflictText* record) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) ||
        !Text_ConflictMessage(&text, 1, nullptr, ctx, change, oldText, newText, nullptr, nullptr, record, units))
        return 1;
    return confirmBox(window, text);
}

int Msg_Refused(HWND window, const SettingContext* ctx, const SettingChange* change,
                          const ConflictText* record) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) || !Text_ConflictKindMessage(&text, nullptr, ctx, change, record, units)) return 1;
    return warningBox(window, text);
}

int Msg_Requirement(HWND window, const SettingContext* ctx, const SettingChange* change, const ConflictText* record) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) || !Text_RequirementMessage(&text, nullptr, ctx, change, record, units)) return 1;
    return confirmBox(window, text);
}

int Msg_Warning(HWND window, const SettingContext* ctx, const SettingChange* change, const ConflictText* record) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) || !Text_WarningMessage(&text, nullptr, ctx, change, record, units)) return 1;
    return warningBox(window, text);
}

int Msg_ChangedNotice(HWND window, const SettingContext* ctx, const WORD* ids) {
    DWORD units[2];
    if (!unitsOf(window, units)) return 1;
    if (!ids || !ids[0]) return 0;
    WCHAR* text = nullptr;
    if (!Text_ChangedNotice(&text, nullptr, ctx, ids, units)) return 1;
    if (!text) return 0;  // every listed setting is left out
    return show(window, text, kStyleConfirm) == IDOK ? 0 : 8;
}

int Msg_Layout(HWND window, WORD messageKind, const SettingContext* ctx, const SettingChange* change,
               const WORD* ids) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) ||
        !Text_LayoutMessage(&text, messageKind, nullptr, ctx, change, nullptr, nullptr, ids, units))
        return 1;
    return (messageKind & 0x10) ? warningBox(window, text) : confirmBox(window, text);
}

int Msg_NotifyRule(HWND window, const SettingContext* ctx, const ConflictText* record) {
    DWORD units[2];
    WCHAR* text = nullptr;
    if (!unitsOf(window, units) || !Text_NotifyRuleNotice(&text, nullptr, ctx, record, units)) return 1;
    return warningBox(window, text);
}
