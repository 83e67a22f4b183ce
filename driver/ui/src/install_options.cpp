// The installable-options query. Everything the device says is mapped through the
// description's tables; the printer's answers come from the network or from another
// component's printer data, so counts and texts are bounded before they size anything.
#include "install_options.h"

#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "feature_defaults.h"
#include "printer_info.h"
#include "sheet_state.h"
#include "stamp_defaults.h"
#include "ui_text.h"
#include "wtext.h"

#include <cstring>
#include <vector>

namespace {

// Query records are in descriptions of this format version on.
constexpr DWORD kQueryFormatVersion = 0x1000;
constexpr WORD kGroupRuleInput = 3;
constexpr WORD kReadMapped = 129;
enum QueryFlag : WORD {
    kFlagIndexed = 0x001,
    kFlagDiscard = 0x008,
    kMapVersion = 0x040,
    kMapExact = 0x080,
    kMapThreshold = 0x100,
    kMapExactByte = 0x200,
    kMapBooleans = 0x400,
    kMapTyped = 0x800,
};
constexpr WORD kMaxBooleanNames = 32;
// The description's capability: the SNMP community is a setting of the printer.
constexpr DWORD kCapCommunitySetting = 49;
// Bit 31 of description number 26: the device's feed direction reads the other way round.
constexpr DWORD kEntry26Reversed = 0x80000000;
constexpr WORD kEntryCapabilities = 26;
// Tray settings per device tray: paper, orientation, media, width, length and a media name.
constexpr WORD kSettingsPerTray = 6;
constexpr WORD kTypeWord = 3, kTypeText = 6;
constexpr LONG kNameTolerance = 1000;
constexpr WORD kFirstUserMedia = 13, kLastUserMedia = 17;
constexpr WORD kFirstUserMediaName = 6401;

// A typed value of the description as a 64-bit number (texts: 0); false without a value.
bool typedNumber(const DddTypedValue& v, INT64* out) {
    if (!v.count) return false;
    void* block = DddTypedValue_CopyOut(&v);
    if (!block) return false;
    INT64 n = 0;
    switch (v.kind) {
    case 1: n = *static_cast<const INT32*>(block) != 0; break;
    case 2: n = *static_cast<const SHORT*>(block); break;
    case 3: n = *static_cast<const WORD*>(block); break;
    case 4:
    case 10: n = *static_cast<const INT32*>(block); break;
    case 5: n = *static_cast<const DWORD*>(block); break;
    case 8: n = *static_cast<const BYTE*>(block); break;
    default: Mem_Free(block); return false;
    }
    Mem_Free(block);
    *out = n;
    return true;
}

LONG readIndex(const DddStringList* r) { return (r->attribute & kFlagIndexed) ? r->more : 0; }

bool readLong(const DddStringList* r, WORD name, HANDLE printer, TZZADC_HANDLE device, LONG* value) {
    return DevConfig_GetOptionValue(kReadInteger, printer, device, r->strings.items[name], WORD(readIndex(r)), value);
}

// The table's key/result pairs; false for an empty or odd table.
bool pairs(const DddStringList* r) { return r->values.count > 0 && r->values.count % 2 == 0; }
const DddTypedValue& key(const DddStringList* r, WORD k) { return r->values.items[2 * k]; }
const DddTypedValue& result(const DddStringList* r, WORD k) { return r->values.items[2 * k + 1]; }
WORD entries(const DddStringList* r) { return WORD(r->values.count / 2); }

void setNumber(OptionSetting* s, const DddStringList* r, UINT64 value) {
    s->functionId = r->b;
    s->valueType = r->elementKind;
    s->size = r->width;
    s->value = value;
}

// The whole typed result of an entry as the setting's value.
bool setTypedResult(OptionSetting* s, const DddStringList* r, const DddTypedValue& v) {
    if (v.kind == kTypeText) {
        const auto* text = static_cast<const WCHAR*>(v.data);
        if (!OptionSetting_SetText(s, r->b, text ? text : WTEXT(""))) return false;
        return true;
    }
    INT64 n = 0;
    if (!typedNumber(v, &n)) return false;
    setNumber(s, r, UINT64(n));
    return true;
}

int readPlain(const DddStringList* r, HANDLE printer, TZZADC_HANDLE device, OptionSetting* s) {
    if (r->strings.count != 1) return 0;
    const bool keep = !(r->attribute & kFlagDiscard);
    if (r->flag == kReadText) {
        WCHAR text[kOptionTextChars] = {};
        if (!DevConfig_GetOptionValue(kReadText, printer, device, r->strings.items[0], WORD(readIndex(r)), text))
            return 0;
        if (!OptionSetting_SetText(s, r->b, keep ? text : WTEXT(""))) return 0;
        s->valueType = r->elementKind;
        return 1;
    }
    union {
        SHORT b;
        LONG l;
        DWORD u;
    } v{};
    if (!DevConfig_GetOptionValue(r->flag, printer, device, r->strings.items[0], WORD(readIndex(r)), &v)) return 0;
    UINT64 value = 0;
    if (r->flag == kReadBoolean) value = UINT64(INT64(v.b));
    else if (r->flag == kReadInteger) value = UINT64(INT64(v.l));
    else value = v.u;
    setNumber(s, r, keep ? value : 0);
    return 1;
}

int readMapped(const DddStringList* r, HANDLE printer, TZZADC_HANDLE device, OptionSetting* s) {
    if (!pairs(r)) return 0;
    const WORD flags = r->attribute;
    const WORD n = entries(r);
    INT64 k = 0, res = 0;
    if (flags & kMapVersion) {
        if (r->strings.count != 3) return 0;
        LONG part[3] = {};
        for (WORD i = 0; i < 3; ++i)
            if (!readLong(r, i, printer, device, &part[i])) return 0;
        const INT64 version = INT64(LONG((DWORD(part[0]) << 16) | (DWORD(part[1]) << 8) | DWORD(part[2])));
        WORD chosen = WORD(n - 1);
        for (WORD i = 0; i < n; ++i)
            if (typedNumber(key(r, i), &k) && k > version) {
                chosen = i;
                break;
            }
        if (!typedNumber(result(r, chosen), &res)) return 0;
        setNumber(s, r, WORD(res));
        return 1;
    }
    if (flags & (kMapExact | kMapThreshold)) {
        if (r->strings.count != 1) return 0;
        LONG value = 0;
        if (!readLong(r, 0, printer, device, &value)) return 0;
        const bool threshold = !(flags & kMapExact);
        int chosen = threshold ? n - 1 : -1;
        for (WORD i = 0; i < n; ++i)
            if (typedNumber(key(r, i), &k) && (threshold ? k >= value : k == value)) {
                chosen = i;
                break;
            }
        if (chosen < 0 || !typedNumber(result(r, WORD(chosen)), &res)) return 0;
        setNumber(s, r, WORD(res));
        return 1;
    }
    if (flags & kMapBooleans) {
        if (r->strings.count == 0 || r->strings.count > kMaxBooleanNames) return 0;
        DWORD bits = 0;
        for (WORD i = 0; i < r->strings.count; ++i) {
            SHORT b = 0;
            if (!DevConfig_GetOptionValue(kReadBoolean, printer, device, r->strings.items[i], WORD(readIndex(r)), &b))
                return 0;
            if (b) bits |= 1u << i;
        }
        BYTE value = 0;
        for (WORD i = 0; i < n; ++i)
            if (typedNumber(key(r, i), &k) && k == INT64(bits)) {
                if (typedNumber(result(r, i), &res)) value = BYTE(res);
                break;
            }
        setNumber(s, r, value);
        return 1;
    }
    if (flags & kMapExactByte) {
        if (r->strings.count != 1) return 0;
        LONG value = 0;
        if (!readLong(r, 0, printer, device, &value)) return 0;
        for (WORD i = 0; i < n; ++i)
            if (typedNumber(key(r, i), &k) && k == value) {
                if (!typedNumber(result(r, i), &res)) return 0;
                setNumber(s, r, BYTE(res));
                return 1;
            }
        return 0;
    }
    if (flags & kMapTyped) {
        if (r->strings.count != 1) return 0;
        const BYTE type = key(r, 0).kind;
        INT64 value = 0;
        if (type == kReadBoolean) {
            SHORT b = 0;
            if (!DevConfig_GetOptionValue(kReadBoolean, printer, device, r->strings.items[0], WORD(readIndex(r)), &b))
                return 0;
            value = b != 0;
        } else if (type == kReadInteger) {
            LONG l = 0;
            if (!readLong(r, 0, printer, device, &l)) return 0;
            value = l;
        } else if (type == kReadUInteger) {
            DWORD u = 0;
            if (!DevConfig_GetOptionValue(kReadUInteger, printer, device, r->strings.items[0], WORD(readIndex(r)), &u))
                return 0;
            value = u;
        } else {
            return 0;
        }
        for (WORD i = 0; i < n; ++i)
            if (key(r, i).kind == type && typedNumber(key(r, i), &k) && k == value)
                return setTypedResult(s, r, result(r, i)) ? 1 : 0;
        return 0;
    }
    return 0;
}

bool appendSetting(OptionSettingList* list, const OptionSetting& s) {
    auto* grown = static_cast<OptionSetting*>(Mem_Alloc(sizeof(OptionSetting) * (SIZE_T(list->count) + 1)));
    if (!grown) return false;
    if (list->count) std::memcpy(grown, list->items, sizeof(OptionSetting) * list->count);
    Mem_Free(list->items);
    list->items = grown;
    list->items[list->count++] = s;
    return true;
}

void clearList(OptionSettingList* list) {
    for (WORD i = 0; i < list->count; ++i) OptionSetting_Clear(&list->items[i]);
    Mem_Free(list->items);
    *list = OptionSettingList{};
}

const OptionSetting* findInput(const OptionSettingList* inputs, WORD id) {
    for (WORD i = 0; inputs && i < inputs->count; ++i)
        if (inputs->items[i].functionId == id) return &inputs->items[i];
    return nullptr;
}

// The size a setting of the type must have; 0 for a type without comparison.
DWORD sizeOfType(WORD t) {
    switch (t) {
    case 1: case 4: case 5: case 10: return 4;
    case 2: case 3: return 2;
    case 8: return 1;
    default: return 0;
    }
}

enum class Compared { True, False, Error };

// A condition's value C against the setting's S.
Compared compare(const DddItem& item, const OptionSetting& s) {
    const WORD type = item.value.kind;
    if (type != s.valueType) return Compared::Error;
    const BYTE op = item.op;
    if (type == kTypeText) {
        if (op != 1 && op != 2) return Compared::Error;
        const auto* c = static_cast<const WCHAR*>(item.value.data);
        const auto* v = reinterpret_cast<const WCHAR*>(UINT_PTR(s.value));
        if (!c || !v) return Compared::Error;
        const bool equal = lstrcmpW(c, v) == 0;
        return (op == 1) == equal ? Compared::True : Compared::False;
    }
    const DWORD size = sizeOfType(type);
    if (!size || s.size != size) return Compared::Error;
    if (type == 1 && op != 1 && op != 2) return Compared::Error;
    INT64 c = 0;
    if (!typedNumber(item.value, &c)) return Compared::Error;
    INT64 v = 0;
    switch (type) {
    case 1: v = UINT32(s.value) != 0; break;
    case 2: v = SHORT(WORD(s.value)); break;
    case 3: v = WORD(s.value); break;
    case 4: case 10: v = LONG(DWORD(s.value)); break;
    case 5: v = DWORD(s.value); break;
    case 8: v = BYTE(s.value); break;
    default: return Compared::Error;
    }
    bool holds = false;
    switch (op) {
    case 1: case 7: case 8: case 10: case 11: case 12: holds = c == v; break;
    case 2: holds = c != v; break;
    case 3: holds = c > v; break;
    case 4: holds = c >= v; break;
    case 5: holds = c < v; break;
    case 6: holds = c <= v; break;
    default: return Compared::Error;
    }
    return holds ? Compared::True : Compared::False;
}

struct Paper {
    WORD code;
    LONG width, length;
};
struct Media {
    WORD code;
    std::vector<WCHAR> name;  // terminated
};
struct Definition {
    WORD code;
    LONG minWidth, minLength, maxWidth, maxLength;
    std::vector<WORD> accepted;
    WORD deviceIndex;
};

bool skippedPaper(WORD code) { return (code >= 262 && code <= 266) || (code >= 287 && code <= 301); }

LONG within(INT64 a, INT64 b) { return a > b ? LONG(a - b > 0x7FFFFFFF ? 0x7FFFFFFF : a - b) : LONG(b - a > 0x7FFFFFFF ? 0x7FFFFFFF : b - a); }

WORD readCount(DddHandle* d, WORD kind) { return Ddd_GetCount(d->main, kind); }

template <class R> R* readRecord(DddHandle* d, WORD kind, WORD index) {
    DddValue* v = nullptr;
    if (Ddd_ReadRecordByIndex(0, d->main, d->secondary, kind, index, &v) != kDddOk || !v) return nullptr;
    return reinterpret_cast<R*>(v);
}
template <class R> void release(R* r) {
    DddValue* v = &r->head;
    (void)DddValue_Free(&v, -1);
}

}  // namespace

struct TrayFacts {
    std::vector<Paper> papers;
    std::vector<Media> media;
    std::vector<Definition> definitions;
};

int OptionQuery_Read(const DddStringList* record, HANDLE printer, TZZADC_HANDLE device, OptionSetting* setting) {
    if (!record || !setting) return 0;
    *setting = OptionSetting{};
    return record->flag == kReadMapped ? readMapped(record, printer, device, setting)
                                       : readPlain(record, printer, device, setting);
}

int OptionQuery_ReadAll(DddHandle* description, HANDLE printer, TZZADC_HANDLE device, OptionSettingList* ruleInputs,
                        OptionSettingList* others) {
    if (!description || !ruleInputs || !others) return 0;
    *ruleInputs = OptionSettingList{};
    *others = OptionSettingList{};
    if (description->main->formatVersion < kQueryFormatVersion) return 1;
    const WORD count = readCount(description, kDddKindStringList);
    for (WORD i = 1; i <= count; ++i) {
        auto* r = readRecord<DddStringList>(description, kDddKindStringList, i);
        if (!r) continue;
        OptionSetting s{};
        if (OptionQuery_Read(r, printer, device, &s)) {
            OptionSettingList* list = r->a == kGroupRuleInput ? ruleInputs : others;
            if (!appendSetting(list, s)) {
                OptionSetting_Clear(&s);
                release(r);
                clearList(ruleInputs);
                clearList(others);
                return 0;
            }
        }
        release(r);
    }
    return 1;
}

int TrayRule_Evaluate(const DddConditionList* conditions, const OptionSettingList* inputs, int* holds) {
    if (!conditions || !holds) return 0;
    const WORD n = conditions->count;
    if (n == 0) {
        *holds = 1;
        return 1;
    }
    int count = 0;
    WORD i = 0;
    while (i < n) {
        const DddCondition& c = conditions->items[i];
        Compared r = Compared::False;
        if (c.item.value.count) {
            const OptionSetting* s = findInput(inputs, c.item.functionId);
            if (!s || (c.item.value.kind != kTypeText && !sizeOfType(c.item.value.kind))) return 0;
            r = compare(c.item, *s);
            if (r == Compared::Error) return 0;
        }
        if (r == Compared::True) {
            ++count;
            if (c.connector == 3 || c.connector == 4) break;
            if (c.connector == 2) {
                WORD j = WORD(i + 1);
                while (j < n && conditions->items[j].connector == 2) ++j;
                // The last term of the alternatives decides whether the rule ends here.
                if (j < n && (conditions->items[j].connector == 3 || conditions->items[j].connector == 4)) break;
                i = WORD(j + 1);
                continue;
            }
            ++i;
            continue;
        }
        if (c.connector == 2) {
            ++i;
            continue;
        }
        count = 0;
        WORD j = i;
        while (j < n && conditions->items[j].connector != 3 && conditions->items[j].connector != 4) ++j;
        i = j < n ? WORD(j + 1) : WORD(i + 1);
    }
    *holds = count > 0;
    return 1;
}

WORD TrayRules_DeviceIndex(DddHandle* description, WORD trayCode, const OptionSettingList* inputs) {
    if (!description) return 0;
    const WORD count = readCount(description, kDddKindTable23);
    for (WORD i = 1; i <= count; ++i) {
        auto* rule = readRecord<DddTable23>(description, kDddKindTable23, i);
        if (!rule) return 0;
        int holds = 0;
        if (!TrayRule_Evaluate(&rule->conditions, inputs, &holds)) {
            release(rule);
            return 0;
        }
        if (holds)
            for (WORD k = 0; k < rule->triples.count; ++k)
                if (rule->triples.items[k].a == trayCode) {
                    const WORD index = rule->triples.items[k].b;
                    release(rule);
                    return index;
                }
        release(rule);
    }
    return 0;
}

TrayFacts* TrayFacts_Read(DddHandle* description, const OptionSettingList* inputs) {
    if (!description) return nullptr;
    auto* facts = new TrayFacts;
    bool ok = true;
    const WORD papers = readCount(description, kDddKindPaper), media = readCount(description, kDddKindFlagged),
               trays = readCount(description, kDddKindSizeRanges);
    ok = papers && media && trays;
    for (WORD i = 1; ok && i <= papers; ++i) {
        auto* p = readRecord<DddPaper>(description, kDddKindPaper, i);
        if (!(ok = p != nullptr)) break;
        facts->papers.push_back({p->head.id, p->slots[0][0].a, p->slots[0][0].b});
        release(p);
    }
    for (WORD i = 1; ok && i <= media; ++i) {
        auto* m = readRecord<DddFlagged>(description, kDddKindFlagged, i);
        if (!(ok = m != nullptr)) break;
        Media entry{m->head.id, {}};
        const WCHAR* name = m->name ? m->name : WTEXT("");
        const int length = lstrlenW(name);
        ok = length < kOptionTextChars;
        entry.name.assign(name, name + length + (ok ? 1 : 0));
        facts->media.push_back(std::move(entry));
        release(m);
    }
    for (WORD i = 1; ok && i <= trays; ++i) {
        auto* t = readRecord<DddSizeRanges>(description, kDddKindSizeRanges, i);
        if (!(ok = t != nullptr)) break;
        Definition d{t->head.id, t->range[0].a, t->range[0].b, t->range[1].a, t->range[1].b, {}, 0};
        d.accepted.assign(t->items.items, t->items.items + t->items.count);
        release(t);
        d.deviceIndex = TrayRules_DeviceIndex(description, d.code, inputs);
        facts->definitions.push_back(std::move(d));
    }
    if (ok) return facts;
    delete facts;
    return nullptr;
}

void TrayFacts_Free(TrayFacts* facts) { delete facts; }

WORD TrayPaper_Code(const TrayFacts* facts, WORD trayCode, const DeviceTray* tray, WORD rowCount, const TrayRow* rows,
                    WORD* customWidth, WORD* customLength) {
    *customWidth = *customLength = 0;
    if (tray->feed < 0 || tray->crossFeed < 0) return kPaperCodeNone;
    const INT64 s = tray->feed < tray->crossFeed ? tray->feed : tray->crossFeed;
    const INT64 l = tray->feed < tray->crossFeed ? tray->crossFeed : tray->feed;
    *customWidth = WORD(s / 100);
    *customLength = WORD(l / 100);
    const Definition* def = nullptr;
    for (const Definition& d : facts->definitions)
        if (d.code == trayCode) {
            def = &d;
            break;
        }
    if (!def) return kPaperCodeNone;
    for (LONG tolerance : {LONG(0), kNameTolerance}) {
        for (const Paper& p : facts->papers) {
            if (skippedPaper(p.code)) continue;
            if (within(INT64(p.width) * 100, s) > tolerance || within(INT64(p.length) * 100, l) > tolerance) continue;
            for (WORD code : def->accepted)
                if (code == p.code) return p.code;
            break;
        }
    }
    for (WORD i = 0; rows && i < rowCount; ++i)
        if (within(INT64(rows[i].size1) * 100, s) <= kNameTolerance &&
            within(INT64(rows[i].size2) * 100, l) <= kNameTolerance)
            return rows[i].trayCode;
    const INT64 sw = s / 100, ll = l / 100;
    return sw >= def->minWidth && sw <= def->maxWidth && ll >= def->minLength && ll <= def->maxLength
               ? kPaperCodeCustom
               : kPaperCodeNone;
}

WORD TrayOrientation(const DeviceTray* tray, bool reversed) {
    if (tray->direction == 1)
        return (reversed ? tray->feed >= tray->crossFeed : tray->feed <= tray->crossFeed) ? kOrientationLandscape
                                                                                          : kOrientationPortrait;
    return tray->direction == (reversed ? 3 : 2) ? kOrientationLandscape : kOrientationPortrait;
}

WORD TrayMedia_Code(const TrayFacts* facts, LPCWSTR mediaName, WCHAR customName[kOptionTextChars]) {
    customName[0] = 0;
    for (const Media& m : facts->media) {
        const WCHAR* name = m.name.data();
        if (m.code < kFirstUserMedia || m.code > kLastUserMedia) {
            if (lstrcmpW(name, mediaName) == 0) return m.code;
            continue;
        }
        const int n = lstrlenW(name);
        if (lstrlenW(mediaName) <= n || std::memcmp(mediaName, name, SIZE_T(n) * sizeof(WCHAR)) != 0 ||
            mediaName[n] != WCHAR('('))
            continue;
        const WCHAR* start = mediaName + n + 1;
        const WCHAR* end = start;
        while (*end && *end != WCHAR(')')) ++end;
        if (!*end) return kMediaCodeDefault;
        const SIZE_T length = SIZE_T(end - start);
        if (length < kOptionTextChars) {
            std::memcpy(customName, start, length * sizeof(WCHAR));
            customName[length] = 0;
        }
        return m.code;
    }
    return kMediaCodeDefault;
}

int TraySettings_Build(const TrayFacts* facts, bool reversed, const DeviceTray* trays, WORD trayCount, WORD rowCount,
                       const TrayRow* rows, OptionSettingList* out) {
    *out = OptionSettingList{};
    if (!trayCount) return 1;
    out->items = static_cast<OptionSetting*>(Mem_Alloc(sizeof(OptionSetting) * kSettingsPerTray * trayCount));
    if (!out->items) return 0;
    out->count = WORD(kSettingsPerTray * trayCount);
    for (WORD t = 0; t < trayCount; ++t) {
        const DeviceTray& tray = trays[t];
        const Definition* def = nullptr;
        WORD ids[5] = {};
        for (const Definition& d : facts->definitions)
            if (LONG(d.deviceIndex) == tray.index && Paper_MapToIds(d.code, ids)) {
                def = &d;
                break;
            }
        if (!def) continue;
        WORD width = 0, length = 0;
        WCHAR custom[kOptionTextChars] = {};
        const WORD values[5] = {TrayPaper_Code(facts, def->code, &tray, rowCount, rows, &width, &length),
                                TrayOrientation(&tray, reversed), TrayMedia_Code(facts, tray.mediaName, custom), width,
                                length};
        OptionSetting* s = &out->items[t * kSettingsPerTray];
        for (int k = 0; k < 5; ++k) s[k] = OptionSetting{ids[k], kTypeWord, sizeof(WORD), values[k]};
        WORD nameId = 0;
        if (custom[0] && TrayIndex_GetStringId(values[2], &nameId) && !OptionSetting_SetText(&s[5], nameId, custom)) {
            clearList(out);
            return 0;
        }
    }
    return 1;
}

namespace {

// The trays the printer reports, at most as many as the settings hold rows for.
bool readDeviceTrays(HANDLE printer, TZZADC_HANDLE device, std::vector<DeviceTray>& trays) {
    LONG count = 0;
    if (!DevConfig_GetOptionValue(kReadInteger, printer, device, WTEXT("NumberOfInputTray"), 0, &count) || count < 0)
        return false;
    if (count > LONG(kTrayRowCount)) count = kTrayRowCount;
    for (LONG i = 0; i < count; ++i) {
        DeviceTray t{};
        LONG feed = 0, cross = 0;
        const WORD index = WORD(i);
        if (!DevConfig_GetOptionValue(kReadInteger, printer, device, WTEXT("InputTrayIndex"), index, &t.index) ||
            !DevConfig_GetOptionValue(kReadInteger, printer, device, WTEXT("InputTrayMediaDirection"), index,
                                      &t.direction) ||
            !DevConfig_GetOptionValue(kReadInteger, printer, device, WTEXT("InputTrayMediaDimFeedDirChosen"), index,
                                      &feed) ||
            !DevConfig_GetOptionValue(kReadInteger, printer, device, WTEXT("InputTrayMediaDimXFeedDirChosen"), index,
                                      &cross) ||
            !DevConfig_GetOptionValue(kReadText, printer, device, WTEXT("InputTrayMediaType"), index, t.mediaName))
            return false;
        // The printer data keeps the description's unit.
        const INT64 scale = printer ? 100 : 1;
        t.feed = INT64(feed) * scale;
        t.crossFeed = INT64(cross) * scale;
        trays.push_back(t);
    }
    return true;
}

bool entry26Reversed(DddHandle* description) {
    return (Ddd_GetNumber(description->main, kEntryCapabilities, 4, 0) & kEntry26Reversed) != 0;
}

}  // namespace

int InstallOptions_QueryDevice(HWND dialog, DddHandle* description, LPCWSTR port, LPCWSTR model, LPCWSTR third,
                               WORD rowCount, const TrayRow* rows, DevConfigQuery** out) {
    if (!out || !description) return 0;
    *out = nullptr;
    SheetState* state = Dlg_GetSheetState(dialog);
    if (!state) return 0;
    const bool local = Port_IsLocalForPrinter(state->printer, description) != 0;
    HANDLE printer = local ? state->printer : nullptr;
    auto* query = static_cast<DevConfigQuery*>(Mem_Alloc(sizeof(DevConfigQuery)));
    if (!query) return 0;
    TZZADC_HANDLE device = nullptr;
    bool ok = true;
    if (!local) {
        DevConfigArgs* args = DevConfigArgs_Create(description, port, model, third);
        device = args ? DevConfig_OpenSession(dialog, args, kSessionSilent, nullptr) : nullptr;
        DevConfigArgs_Free(args);
        ok = device && DevConfig_GetNetworkAddress(device, &query->networkAddress);
    }
    ok = ok && OptionQuery_ReadAll(description, printer, device, &query->ruleInputs, &query->others);
    if (ok) {
        TrayFacts* facts = TrayFacts_Read(description, &query->ruleInputs);
        std::vector<DeviceTray> trays;
        ok = facts && readDeviceTrays(printer, device, trays) &&
             TraySettings_Build(facts, entry26Reversed(description), trays.data(), WORD(trays.size()), rowCount, rows,
                                &query->traySettings);
        TrayFacts_Free(facts);
    }
    if (ok && Ddd_HasCapability(description, CapBit(kCapCommunitySetting)))
        ok = DevConfig_GetCommunityName(printer, device, &query->community);
    if (device) (void)AdcProxy_CloseDevice(device);
    if (!ok) {
        (void)DevConfigQuery_Destroy(query);
        return 0;
    }
    *out = query;
    return 1;
}

int DevConfigQuery_Destroy(DevConfigQuery* query) {
    if (!query) return 0;
    OptionSetting_Clear(&query->networkAddress);
    OptionSetting_Clear(&query->community);
    clearList(&query->ruleInputs);
    clearList(&query->traySettings);
    clearList(&query->others);
    Mem_Free(query);
    return 1;
}

int InputTrayTable_Read(WORD* rowIndex, PrinterDataBlock* printerSettings, WORD* trayCode, WORD* size1, WORD* size2,
                        WCHAR** name) {
    constexpr WORD kFirstWidth = 5888, kFirstLength = 5908, kFirstName = 5928;
    if (!rowIndex) return 0;
    if (*rowIndex == 0) {
        if (trayCode || size1 || size2 || name) return 0;
        *rowIndex = kTrayRowCount;
        return 1;
    }
    const WORD n = *rowIndex;
    if (n > kTrayRowCount || !printerSettings) return 0;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 width = 0, length = 0, text = 0;
    if (DrvDmaGetValue(WORD(kFirstWidth + n), nullptr, printerSettings, &kind, &size, &width) != 0 ||
        DrvDmaGetValue(WORD(kFirstLength + n), nullptr, printerSettings, &kind, &size, &length) != 0 ||
        DrvDmaGetValue(WORD(kFirstName + n), nullptr, printerSettings, &kind, &size, &text) != 0)
        return 0;
    if (trayCode) *trayCode = WORD(n <= 5 ? 261 + n : 281 + n);
    if (size1) *size1 = WORD(width);
    if (size2) *size2 = WORD(length);
    if (name) *name = reinterpret_cast<WCHAR*>(UINT_PTR(text));
    return 1;
}

int TrayIndex_GetStringId(WORD mediaCode, WORD* id) {
    if (!id || mediaCode < kFirstUserMedia || mediaCode > kLastUserMedia) return 0;
    *id = WORD(kFirstUserMediaName + (mediaCode - kFirstUserMedia));
    return 1;
}

int TrayCode_GetSettingIds(WORD trayCode, WORD* paperId, WORD* orientationId, WORD* mediaId) {
    WORD ids[5] = {};
    if (!Paper_MapToIds(trayCode, ids)) return 0;
    if (paperId) *paperId = ids[0];
    if (orientationId) *orientationId = ids[1];
    if (mediaId) *mediaId = ids[2];
    return 1;
}

int InstallOptions_TouchesIds(const WORD* ids) {
    struct Range {
        WORD first, last;
    };
    static const Range kRanges[] = {{4097, 4362}, {6145, 6159}, {6160, 6174}, {6175, 6189}, {6401, 6410},
                                    {6220, 6234}, {6235, 6249}, {6250, 6264}, {5154, 5154}, {5158, 5158},
                                    {5125, 5125}};
    for (const WORD* p = ids; p && *p; ++p)
        for (const Range& r : kRanges)
            if (*p >= r.first && *p <= r.last) return 1;
    return 0;
}

int Port_IsLocal(DddHandle* description, const PRINTER_INFO_2W* info) {
    constexpr DWORD kCapDidivPort = 53;
    if (!info || !info->pPortName || !(info->Attributes & PRINTER_ATTRIBUTE_ENABLE_BIDI)) return 0;
    const WCHAR* port = info->pPortName;
    auto startsWith = [port](const WCHAR* prefix) {
        const int n = lstrlenW(prefix);
        return lstrlenW(port) >= n && std::memcmp(port, prefix, SIZE_T(n) * sizeof(WCHAR)) == 0;
    };
    for (const WCHAR* lpt : {WTEXT("LPT1:"), WTEXT("LPT2:"), WTEXT("LPT3:")})
        if (lstrcmpW(port, lpt) == 0) return 1;
    if (startsWith(WTEXT("USB"))) return 1;
    return startsWith(WTEXT("DIDIV")) && Ddd_HasCapability(description, CapBit(kCapDidivPort)) ? 1 : 0;
}

int Port_IsLocalForPrinter(HANDLE printer, DddHandle* description) {
    BYTE* info = Printer_GetInfo(printer, 2);
    if (!info) return 0;
    const int local = Port_IsLocal(description, reinterpret_cast<PRINTER_INFO_2W*>(info));
    Mem_Free(info);
    return local;
}

int Address_IsDottedQuad(LPCSTR text) {
    if (!text) return 0;
    for (int part = 0; part < 4; ++part) {
        if (part && *text++ != '.') return 0;
        int digits = 0, value = 0;
        while (*text >= '0' && *text <= '9' && digits < 4) value = value * 10 + (*text++ - '0'), ++digits;
        if (!digits || digits > 3 || value > 255) return 0;
    }
    return *text == 0 ? 1 : 0;
}
