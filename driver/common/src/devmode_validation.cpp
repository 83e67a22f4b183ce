// Whole device-mode validation: the paper check, the rules applied to the stored values, the
// job type, the output bin the finishing settings decide, and the layout check.
#include "devmode_validation.h"

#include <cstring>
#include <vector>

#include "cfg_profile.h"
#include "conflict_messages.h"
#include "constraint_ids.h"
#include "ddd_facts.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "paper_checks.h"
#include "paper_list.h"
#include "position_codes.h"
#include "profile_rules.h"
#include "wtext.h"

namespace {

constexpr WORD kCidFields = 0x006;
constexpr WORD kCidOrientation = 0x007;
constexpr WORD kCidCopies = 0x00C;
constexpr DWORD kDmPaperLength = 4;
constexpr DWORD kDmPaperWidth = 8;
constexpr WORD kCidUserText = 0x1409;
constexpr WORD kCidTrayPosition = 0x10B;
constexpr WORD kCidStaple = 0x140;
constexpr WORD kCidPunch = 0x155;
constexpr WORD kCidPositionClass = 0x127;
constexpr WORD kCidTrayCode = 0x145;
constexpr WORD kCidStapleCode = 0x146;
constexpr WORD kCidPunchCode = 0x158;
constexpr WORD kCidFinisher = 0x1107;
constexpr WORD kCidSorter = 0x1BC;
constexpr WORD kCidOct = 0x1002;
constexpr WORD kCidBooklet = 0x14B;
constexpr WORD kCidFoldKind = 0x1D1;
constexpr WORD kCidFold = 0x530;
constexpr WORD kCidZFold = 0x1C0;
constexpr WORD kCidExit2 = 0x101E;
constexpr DWORD kCapNoJobTypeCheck = 46;
constexpr DWORD kCapOutputFollowsFinishing = 40;
constexpr DWORD kCapFoldBySetting = 45;
constexpr WORD kProfileEnforced = 0x2;

// check-driver-numbers: table begin (the settings each export table carries)
const IdRange kTableOne[] = {{0x9029, 0x9029}, {0x1001, 0x110A}, {0x1401, 0x1453}, {0, 0}};
const IdRange kTableTwo[] = {{0x008, 0x008}, {0x010, 0x010}, {0x00D, 0x00D}, {0x007, 0x007}, {0x00C, 0x00C},
                             {0x106, 0x106}, {0x109, 0x109}, {0x00E, 0x00E}, {0x012, 0x012}, {0, 0}};
// check-driver-numbers: table end

bool read(const SettingContext* ctx, WORD id, DWORD* out) { return SettingCtx_Number(ctx, nullptr, id, out); }

bool write(const SettingContext* ctx, WORD id, WORD type, const void* value) {
    const SettingChange change{id, type, value};
    return SettingCtx_SetValue(ctx, &change) == 0;
}

// Writes a number at the setting's own kind.
bool writeNumber(const SettingContext* ctx, WORD id, DWORD value) {
    WORD kind = 0;
    UINT64 old = 0;
    if (SettingCtx_Read(ctx, id, &kind, &old) != 0 || !TypedValue_Width(kind)) return false;
    return write(ctx, id, kind, &value);
}

bool bothDimensions(const SettingContext* ctx) {
    DWORD fields = 0;
    return read(ctx, kCidFields, &fields) && (fields & kDmPaperLength) && (fields & kDmPaperWidth);
}

// The description's default paper written and listed.
WORD resetPaper(const SettingContext* ctx, WORD** list, WORD* count) {
    void* value = nullptr;
    BYTE type = 0;
    if (Ddd_GetSettingValue(ctx->description->main, ctx->description->secondary, kCidPublicPaper, &value, &type) !=
            kDddOk ||
        !value)
        return 1;
    WORD code = 0;
    std::memcpy(&code, value, 2);
    Mem_Free(value);
    if (!writeNumber(ctx, kCidPublicPaper, code)) return 1;
    return IdList_Add(kCidPublicPaper, kRoomApplied, list, count) ? 1 : 0;
}

bool isSettingRecord(WORD kind) {
    return kind == kDddKindSetting || kind == kDddKindRangeSetting || kind == kDddKindOption ||
           kind == kDddKindOption2;
}

// The rules of one stored value: 0 done or nothing to walk, 1 error.
WORD validateOne(HANDLE printer, const SettingContext* ctx, WORD id, WORD kind, UINT64 stored, WORD** list,
                 WORD* count) {
    const void* value = kind == 6 ? reinterpret_cast<const void*>(UINT_PTR(stored)) : &stored;
    DddValue* record = nullptr;
    WORD recordKind = 0;
    const WORD q = Ddd_QuerySetting(0, ctx->description->main, ctx->description->secondary, id,
                                    id == kCidCopies ? nullptr : value, &recordKind, &record);
    if (q == kDddNotFound) return 0;
    if (q != kDddOk) return 1;
    WORD r = 0;
    if (isSettingRecord(record->kind)) {
        const SettingChange change{id, kind, value};
        r = RuleWalk(kWalkApply, 0, 0, printer, ctx, &change, nullptr, record, list, count, nullptr, nullptr);
        if (r == 0) {
            const SettingChange bare{id, kind, nullptr};
            r = RuleWalk(kWalkApply, 0, 1, printer, ctx, &bare, nullptr, record, list, count, nullptr, nullptr);
        }
    }
    (void)DddValue_Free(&record, -1);  // a release
    return r ? 1 : 0;
}

// Brings one position setting up to date with its request.
bool updatePosition(const SettingContext* ctx, WORD id, WORD codeId, WORD** list, WORD* count) {
    DWORD side = 0, cls = 0, code = 0, stored = 0;
    if (!read(ctx, kCidOrientation, &side) || !read(ctx, kCidPositionClass, &cls) || !read(ctx, codeId, &code) ||
        !read(ctx, id, &stored))
        return false;
    const PositionRequest request{WORD(side), WORD(cls), WORD(code)};
    SHORT value = 0;
    const int r = id == kCidTrayPosition ? PosTable_Build(&request, &value) : PosTable_BuildFor(id, &request, &value);
    if (r != 0) return false;
    if (WORD(value) == WORD(stored)) return true;
    const WORD w = WORD(value);
    return write(ctx, id, 3, &w) && IdList_Add(id, kRoomApplied, list, count) == 0;
}

}  // namespace

int Setting_CopyGroup748(int direction, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    // The custom-size group (0x747 width, 0x748 length) and the public size fields are one
    // pair: direction 1 takes the public fields into the group.
    return Devmode_SyncCustomSize(direction == 1 ? 1 : 0, devmode, printerData);
}

WORD Paper_CheckAndFix(HANDLE printer, const SettingContext* ctx) {
    if (!ctx || !ctx->description) return 1;
    DWORD c = 0;
    if (!read(ctx, kCidPublicPaper, &c)) return 1;
    if (FormList_IsEnabled(printer, WORD(c)) == 1 && FormList_InDescription(printer, WORD(c)) == 1) return 0;
    if (c == kPaperCustom && bothDimensions(ctx) && PrinterData_GetSetting1450(ctx->devmode, ctx->printerData))
        return 0;
    if (PaperList_Has(ctx->description)) {
        const WORD form = WORD(c);
        WORD code = 0;
        if (PaperList_GetItem(ctx->description, 2, &form, 1, &code) != 1) return 1;
        return writeNumber(ctx, kCidPublicPaper, code) ? 0 : 1;
    }
    WCHAR* name = nullptr;
    if (Forms_GetName(printer, WORD(c), &name) != 1 || !name) return 2;
    WORD result = 0;
    for (WORD n = 1;; ++n) {
        DddValue* option = nullptr;
        WORD kind = 0;
        const WORD q = Ddd_QuerySettingOption(0, ctx->description->main, ctx->description->secondary,
                                              kCidPublicPaper, n, &kind, &option);
        if (q != kDddOk) {
            result = q;
            break;
        }
        DddValue* paper = nullptr;
        bool match = false;
        if (Ddd_GetLinkedRecord(0, ctx->description->main, ctx->description->secondary, option, &kind, &paper) ==
                kDddOk &&
            paper) {
            const WCHAR* paperName = DddValue_GetText(paper);
            match = paperName && WString(paperName) == WString(name);
            (void)DddValue_Free(&paper, -1);  // a release
        }
        LONG value = 0;
        if (match) {
            const DddTypedValue& v = reinterpret_cast<const DddOption*>(option)->value;
            value = LONG(v.kind == 1 || v.kind == 10 || !v.data ? v.number : TypedValue_LoadUnsigned(v.data, 2));
        }
        (void)DddValue_Free(&option, -1);
        if (match) {
            result = writeNumber(ctx, kCidPublicPaper, DWORD(value)) ? 0 : 1;
            break;
        }
    }
    Mem_Free(name);
    return result;
}

WORD Paper_CheckAndFixInner(int checkForms, HANDLE printer, const SettingContext* ctx, WORD** list, WORD* count) {
    if (!ctx || !ctx->description || !list || !count) return 1;
    DWORD c = 0;
    if (!read(ctx, kCidPublicPaper, &c)) return 1;
    bool check = checkForms != 0;
    if (c == kPaperCustom) {
        DWORD fields = 0;
        if (!read(ctx, kCidFields, &fields)) return 1;
        if ((fields & kDmPaperLength) && (fields & kDmPaperWidth) &&
            PrinterData_GetSetting1450(ctx->devmode, ctx->printerData)) {
            if (!Setting_CopyGroup748(1, ctx->devmode, ctx->printerData)) return 1;
            check = false;
        }
    }
    bool reset = false;
    if (check) {
        reset = Paper_CheckAndFix(printer, ctx) != 0 || !read(ctx, kCidPublicPaper, &c);
    }
    if (!reset) {
        const WORD code = WORD(c);
        if (PaperList_Has(ctx->description)) {
            WORD found = 0;
            if (PaperList_GetItem(ctx->description, 1, &code, 1, &found) == 1) return 0;
        } else {
            DddValue* record = nullptr;
            WORD kind = 0;
            if (Ddd_QuerySetting(0, ctx->description->main, ctx->description->secondary, kCidPublicPaper, &code,
                                 &kind, &record) == kDddOk) {
                const bool option = record->kind == kDddKindOption || record->kind == kDddKindOption2;
                (void)DddValue_Free(&record, -1);  // a release
                if (option) return 0;
            }
        }
    }
    return resetPaper(ctx, list, count);
}

WORD Devmode_ValidateRanges(HANDLE printer, const SettingContext* ctx, WORD** list, WORD* count,
                            const IdRange* ranges) {
    if (!ctx || !ctx->description || !list || !count || !ranges) return 1;
    WORD result = 0;
    for (const IdRange* range = ranges; range->first && result == 0; ++range) {
        for (DWORD id = range->first; id <= range->last && result == 0; ++id) {
            WORD kind = 0;
            UINT64 stored = 0;
            if (SettingCtx_Read(ctx, WORD(id), &kind, &stored) != 0) continue;
            if (id == kCidOrientation) {
                // The rules that react to a change of orientation must see one.
                const DWORD other = stored == 2 ? 1 : 2;
                if (!writeNumber(ctx, kCidOrientation, other)) {
                    result = 1;
                    break;
                }
                result = validateOne(printer, ctx, WORD(id), kind, stored, list, count);
                if (!write(ctx, kCidOrientation, kind, &stored)) result = 1;
                continue;
            }
            result = validateOne(printer, ctx, WORD(id), kind, stored, list, count);
        }
    }
    if (!updatePosition(ctx, kCidTrayPosition, kCidTrayCode, list, count) ||
        !updatePosition(ctx, kCidStaple, kCidStapleCode, list, count) ||
        !updatePosition(ctx, kCidPunch, kCidPunchCode, list, count))
        return 1;
    return result;
}

int Output_GatherSettings(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                          OutputInputs* in) {
    if (!description || !devmode || !printerData || !in) return 0;
    const SettingContext ctx{description, devmode, printerData};
    DWORD f = 0, s = 0, b = 0, st = 0, x = 0, p = 0, z = 0;
    if (!read(&ctx, kCidFinisher, &f) || !read(&ctx, kCidSorter, &s) || !read(&ctx, kCidOct, &in->oct) ||
        !read(&ctx, kCidBooklet, &b) || !read(&ctx, kCidStaple, &st) || !read(&ctx, kCidLayoutKind, &x) ||
        !read(&ctx, kCidPunch, &p) || !read(&ctx, kCidZFold, &z) || !read(&ctx, kCidExit2, &in->exit2))
        return 0;
    if (Ddd_HasCapability(description, CapBit(kCapFoldBySetting))) {
        DWORD kind = 0;
        if (!read(&ctx, kCidFoldKind, &kind)) return 0;
        in->fold = kind == 2 ? 1 : 0;
    } else if (!read(&ctx, kCidFold, &in->fold)) {
        return 0;
    }
    in->finisher = BYTE(f), in->sorter = BYTE(s), in->booklet = BYTE(b), in->staple = BYTE(st);
    in->layout = BYTE(x), in->punch = BYTE(p), in->zFold = BYTE(z);
    return 1;
}

int Output_Decide(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData,
                  const OutputInputs* in, WORD* value) {
    (void)description, (void)devmode, (void)printerData;  // the inputs carry all it needs
    if (!in || !value) return 0;
    static const WORD kBySorter[] = {0, 12, 15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    WORD r = 1;
    const BYTE s = in->sorter, f = in->finisher, st = in->staple, z = in->zFold;
    const bool folded = (in->layout == 2 && in->fold != 0) || z == 4 || z == 5;
    const bool stacked = in->booklet != 0 && in->oct == 0;
    if (s != 0) {
        if (s <= 12) r = kBySorter[s];
        else if (s == 13) r = f == 0 && in->exit2 != 0 ? 25 : 1;
        else if (s == 14) r = 23;
        else r = 1;
    } else {
        switch (f) {
            case 0: r = in->exit2 != 0 ? 26 : 1; break;
            case 1: case 2:
                r = (st != 0 && st != 11) || stacked ? 12 : (f == 1 ? 1 : 24);
                break;
            case 3:
                r = st == 11 ? 21 : st != 0 ? 12 : folded ? 21 : 23;
                break;
            case 4:
                r = st == 11 ? 21 : st != 0 ? 12 : folded ? 21 : (z == 2 || z == 3) ? 20 : stacked ? 12 : 1;
                break;
            default: r = 1; break;
        }
    }
    *value = r;
    return 1;
}

int Output_Update(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData, SettingChange* change,
                  WORD* value) {
    if (!description || !devmode || !printerData || !change || !value) return 0;
    const SettingContext ctx{description, devmode, printerData};
    WORD kind = 0;
    UINT64 current = 0;
    OutputInputs in{};
    if (SettingCtx_Read(&ctx, kCidOutputBin, &kind, &current) != 0 ||
        !Output_GatherSettings(description, devmode, printerData, &in) ||
        !Output_Decide(description, devmode, printerData, &in, value))
        return 0;
    *change = SettingChange{kCidOutputBin, kind, value};
    if (WORD(current) == *value) return 1;
    return writeNumber(&ctx, kCidOutputBin, *value) ? 1 : 0;
}

int Setting_ApplyDefaults(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if (!description || !devmode || !printerData || !description->main) return 0;
    const SettingContext ctx{description, devmode, printerData};
    DWORD finisher = 0;
    if (!Ddd_HasCapability(description, CapBit(kCapOutputFollowsFinishing))) return 1;
    if (!read(&ctx, kCidFinisher, &finisher)) return 0;
    if (finisher == 15) return 1;
    SettingChange change{};
    WORD value = 0;
    if (!Output_Update(description, devmode, printerData, &change, &value)) return 0;
    DddValue* record = nullptr;
    WORD kind = 0;
    const WORD q = Ddd_QuerySetting(0, description->main, description->secondary, kCidOutputBin, &value, &kind, &record);
    if (q == kDddNotFound) return 1;
    if (q != kDddOk) return 0;
    WORD room[kRoomApplied];
    WORD* list = room;
    WORD count = 0;
    const WORD r = RuleWalk(kWalkApply, 0, 0, nullptr, &ctx, &change, nullptr, record, &list, &count, nullptr, nullptr);
    IdList_Reset(kRoomApplied, &list, &count, room);
    (void)DddValue_Free(&record, -1);  // a release
    return r == 1 ? 0 : 1;
}

WORD Paper_CheckLayout(const SettingContext* ctx, const SettingChange* change, WORD** list) {
    if (list) *list = nullptr;
    if (!ctx || !ctx->description) return 1;
    DWORD l = 0, kind = 0, c = 0, d = 0, tray = 0, e = 0;
    if (!SettingCtx_Number(ctx, change, kCidPoster, &l) || !SettingCtx_Number(ctx, change, kCidLayoutKind, &kind) ||
        !SettingCtx_Number(ctx, change, kCidPublicPaper, &c) || !SettingCtx_Number(ctx, change, kCidPaper, &d) ||
        !read(ctx, kCidTrayBit, &tray) || !read(ctx, kCidLayout, &e))
        return 1;
    l &= 0xFFFF;
    if (kind != 1 || !tray) return 0;
    const INT64 u = INT64((l >> 8) & 0xFF) * 100, v = INT64(l & 0xFF) * 100;
    if (WORD(d) == kPaperSameAsPublic) d = c;
    WORD w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    if (Paper_GetPrintableDims(ctx, WORD(c), &w1, &h1) != 0 || Paper_GetPrintableDims(ctx, WORD(d), &w2, &h2) != 0)
        return 1;
    const INT64 ee = INT64(WORD(e));
    const bool turned = l == 258;
    const INT64 o = (turned ? INT64(h2) : INT64(w2)) * u - ee * w1;
    const INT64 r = (turned ? INT64(w2) : INT64(h2)) * v - ee * h1;
    WORD result = o < 0 || r < 0 ? 13 : 0;
    if (!turned) {
        if (!(o < INT64(w2) * 100 || r < INT64(h2) * 100)) result = 14;
    } else if (INT64(w2) * 100 < r) {
        result = 14;
    }
    if (result && list) {
        static const WORD kNamed[] = {kCidPublicPaper, kCidPaper, kCidPoster, kCidTrayBit, kCidLayout};
        auto* out = static_cast<WORD*>(Mem_Alloc(6 * sizeof(WORD)));
        if (!out) return 1;
        WORD n = 0;
        for (WORD id : kNamed)
            if (!change || id != change->id) out[n++] = id;
        *list = out;
    }
    return result;
}

WORD Setting_Export(HMODULE module, HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                    PrinterDataBlock* printerData, const DWORD* units, WCHAR** text) {
    (void)printer;  // the layout check reads the device mode alone
    if (!text) return 1;
    *text = nullptr;
    if (!description || !devmode || !printerData) return 1;
    const SettingContext ctx{description, devmode, printerData};
    const SettingChange none{0, 0, nullptr};
    WORD* list = nullptr;
    const WORD r = Paper_CheckLayout(&ctx, &none, &list);
    if (r == 0) return 12;
    if (r != 13 && r != 14) return 1;
    WCHAR* made = nullptr;
    const int ok = Text_LayoutMessage(&made, r == 13 ? 19 : 18, module, &ctx, &none, nullptr, nullptr, list, units);
    Mem_Free(list);
    if (!ok || !made) return 1;
    auto* out = static_cast<WCHAR*>(Mem_Alloc(1024));
    if (!out) {
        Mem_Free(made);
        return 1;
    }
    const size_t n = WString(made).size() < 511 ? WString(made).size() : 511;
    std::memcpy(out, made, n * sizeof(WCHAR));
    Mem_Free(made);
    *text = out;
    return 11;
}

WORD Constraint_Run(int checkForms, HMODULE module, HANDLE printer, DddHandle* description, DrvDevmode* devmode,
                    void* unused, PrinterDataBlock* printerData, int noticeId, const DWORD* units, WCHAR** notice) {
    (void)unused;
    if (notice) *notice = nullptr;
    if (!printer || !description || !devmode || !printerData || !notice) return 1;
    const SettingContext ctx{description, devmode, printerData};
    WORD room[kRoomApplied];
    WORD* list = room;
    WORD count = 0;
    auto finish = [&](WORD answer) {
        IdList_Reset(kRoomApplied, &list, &count, room);
        return answer;
    };
    if (Paper_CheckAndFixInner(checkForms, printer, &ctx, &list, &count) == 1) return finish(1);
    (void)Devmode_ValidateRanges(printer, &ctx, &list, &count, kTableOne);  // the second walk's answer counts
    if (Devmode_ValidateRanges(printer, &ctx, &list, &count, kTableTwo) == 1) return finish(1);

    if (!Ddd_HasCapability(description, CapBit(kCapNoJobTypeCheck))) {
        // A secure or sample job needs its user text; without one the job prints normally.
        WORD kind = 0;
        UINT64 raw = 0;
        DWORD jobType = 0;
        WORD flags = 0;
        if (SettingCtx_Read(&ctx, kCidUserText, &kind, &raw) == 0 && kind == 6) {
            const auto* t = reinterpret_cast<const WCHAR*>(UINT_PTR(raw));
            if ((!t || !t[0]) && read(&ctx, kCidJobType, &jobType) && (jobType == 1 || jobType == 2)) {
                const bool enforced = Profile_GetItemFlags(kCidJobType, description->cfgProfile, &flags) &&
                                      (flags & kProfileEnforced);
                if (!enforced && writeNumber(&ctx, kCidJobType, 0))
                    if (IdList_Add(kCidJobType, kRoomApplied, &list, &count)) return finish(1);
            }
        }
    }

    if (!Setting_ApplyDefaults(description, devmode, printerData)) return finish(1);
    WORD answer = 3;
    if (count) {
        std::vector<WORD> ids(list, list + count);
        ids.push_back(0);
        WCHAR* text = nullptr;
        if (!Text_NoticeFromList(&text, module, &ctx, ids.data(), noticeId, units)) {
            answer = 1;
        } else if (text && text[0]) {
            *notice = text;
            answer = 4;
        } else {
            Mem_Free(text);
        }
    }
    (void)Profile_ApplyRules(description->cfgProfile, devmode, printerData, 1);  // 0 only without a profile
    return finish(answer);
}
