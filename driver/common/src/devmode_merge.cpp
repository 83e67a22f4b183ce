#include "devmode_merge.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "ddd_settings.h"
#include "dme_profile.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "paper_list.h"
#include "printer_info.h"
#include "profile_rules.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "trace_dump.h"
#include "wtext.h"

namespace {

// Public function IDs (they are the fields' positions, not setting numbers).
enum : WORD {
    kIdSpecVersion = 2, kIdSize = 4, kIdDriverExtra = 5, kIdFields = 6, kIdOrientation = 7, kIdPaperSize = 8,
    kIdPaperLength = 9, kIdPaperWidth = 10, kIdScale = 11, kIdCopies = 12, kIdDefaultSource = 13,
    kIdResolutionPair = 14, kIdColor = 15, kIdDuplex = 16, kIdTTOption = 17, kIdCollate = 18, kIdFormName = 19,
    kIdPrintQuality = 20, kIdYResolution = 21, kIdIcmMethod = 22, kIdIcmIntent = 23, kIdMediaType = 24,
    kIdDitherType = 25
};
// Trace dumps of the settings the merge is most often asked about.
constexpr WORD kDumpIds[3] = {kFidColorMode, 388, 453};
constexpr WORD kSourceAny = 15, kSourceNotSet = 258;
constexpr WORD kCustomRangeRecord = 262;
constexpr int kUserPaperSlots = 20;

struct PublicField {
    DWORD bit;
    WORD id;
};
constexpr PublicField kPublicFields[] = {
    {kDmOrientation, kIdOrientation}, {kDmScale, kIdScale},       {kDmCopies, kIdCopies},
    {kDmDefaultSource, kIdDefaultSource}, {kDmDuplex, kIdDuplex}, {kDmTTOption, kIdTTOption},
    {kDmCollate, kIdCollate},         {kDmIcmIntent, kIdIcmIntent}, {kDmMediaType, kIdMediaType},
    {kDmDitherType, kIdDitherType},
};

// A number by its stored kind, sign-extended where the kind is signed.
bool getNum(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, INT64* out) {
    UINT64 raw = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (!dm || DrvDmaGetValue(id, dm, pd, &kind, &size, &raw) != kDmaOk) return false;
    switch (kind) {
        case 2: *out = SHORT(WORD(raw)); break;
        case 3: *out = WORD(raw); break;
        case 8: *out = BYTE(raw); break;
        case 1: case 4: case 10: *out = LONG(DWORD(raw)); break;
        case 5: *out = DWORD(raw); break;
        default: return false;
    }
    return true;
}

// Writes a number at the setting's own kind and width.
bool setNum(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, INT64 value) {
    UINT64 old = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (!dm || DrvDmaGetValue(id, dm, pd, &kind, &size, &old) != kDmaOk) return false;
    UINT64 v = UINT64(value);
    return DrvDmaSetValue(id, dm, pd, kind, size, &v) == kDmaOk;
}

bool setWord(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, WORD value) {
    return DrvDmaSetValue(id, dm, pd, 3, 2, &value) == kDmaOk;
}

// Copies one setting of any kind from one device mode to the other.
bool copySetting(WORD id, DrvDevmode* from, DrvDevmode* to, PrinterDataBlock* pd) {
    UINT64 v = 0;
    WORD kind = 0;
    INT32 size = 0;
    if (DrvDmaGetValue(id, from, pd, &kind, &size, &v) != kDmaOk) return false;
    return DrvDmaSetValue(id, to, pd, kind, size, &v) == kDmaOk;
}

bool getFields(DrvDevmode* dm, PrinterDataBlock* pd, DWORD* fields) {
    INT64 v = 0;
    if (!getNum(kIdFields, dm, pd, &v)) return false;
    *fields = DWORD(v);
    return true;
}

bool changeFields(DrvDevmode* dm, PrinterDataBlock* pd, DWORD add, DWORD remove) {
    DWORD f = 0;
    return getFields(dm, pd, &f) && setNum(kIdFields, dm, pd, INT64((f | add) & ~remove));
}

struct FormList {
    FORM_INFO_1W* forms = nullptr;
    DWORD count = 0;
    ~FormList() { Mem_Free(forms); }
    bool load(HANDLE printer) {
        DWORD needed = 0;
        return Forms_Enum(printer, &forms, &needed, &count) == 1;
    }
    WORD width(DWORD i) const { return WORD(forms[i].Size.cx / 100); }
    WORD height(DWORD i) const { return WORD(forms[i].Size.cy / 100); }
};

bool sameText(const WCHAR* a, const WCHAR* b) {
    if (!a || !b) return false;
    size_t n = wcslen(a);
    return n == wcslen(b) && !std::memcmp(a, b, n * sizeof(WCHAR));
}

void setName(PaperDesc* p, const WCHAR* name) {
    std::memset(p->name, 0, sizeof p->name);
    p->named = name && *name;
    if (p->named) std::memcpy(p->name, name, std::min<size_t>(wcslen(name), 31) * sizeof(WCHAR));
}

void fromForm(const FormList& list, DWORD i, PaperDesc* result) {
    result->code = WORD(i + 1);
    result->width = list.width(i);
    result->height = list.height(i);
    setName(result, list.forms[i].pName);
}

bool descriptionHas(DddHandle* handle, int mode, const PaperDesc& paper) {
    PaperInfo query{paper.code, paper.width, paper.height, const_cast<WCHAR*>(paper.name)};
    if (mode == 3 && !paper.named) return false;
    PaperInfo found{};
    int err = 0;
    int r = Paper_FindOption(handle, kIdPaperSize, mode, &query, &found, &err);
    PaperInfo_Free(&found);
    return r == 1;
}

// The user-defined size when the paper lies within the description's custom range.
bool customFits(DddHandle* handle, const PaperDesc& paper, PaperDesc* result) {
    LONG minW = 0, minH = 0, maxW = 0, maxH = 0;
    if (!Paper_GetCustomRange(handle, kCustomRangeRecord, &minW, &minH, &maxW, &maxH)) return false;
    if (paper.width < minW || paper.width > maxW || paper.height < minH || paper.height > maxH) return false;
    result->code = kPaperUserDefined;
    result->width = paper.width;
    result->height = paper.height;
    setName(result, nullptr);
    return true;
}

bool matchBySize(DddHandle* handle, HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* pd,
                 const PaperDesc& paper, bool byCode, bool byName, PaperDesc* result) {
    FormList list;
    if (!list.load(printer)) return false;
    auto matches = [&](DWORD i) { return Size_Match(list.width(i), list.height(i), paper.width, paper.height) == 1; };
    auto described = [&](DWORD i) {
        PaperDesc candidate{};
        setName(&candidate, list.forms[i].pName);
        return descriptionHas(handle, 3, candidate);
    };
    DWORD winner = list.count;
    if (byCode)
        for (DWORD i = 0; i < list.count && winner == list.count; ++i)
            if (matches(i) && i + 1 == paper.code && described(i)) winner = i;
    if (winner == list.count && byName && paper.named && !UserPaper_NameUsed(devmode, pd, paper.name))
        for (DWORD i = 0; i < list.count && winner == list.count; ++i)
            if (matches(i) && sameText(list.forms[i].pName, paper.name) && described(i)) winner = i;
    for (DWORD i = 0; i < list.count && winner == list.count; ++i)
        if (matches(i) && described(i)) winner = i;
    if (winner == list.count) return customFits(handle, paper, result);
    fromForm(list, winner, result);
    return true;
}

// A spooler form found by name or code is taken when user forms are listed, when it is built
// in or a paper of the description, or, through a description paper of its size, as the form
// of that paper's name.
bool matchForm(DddHandle* handle, HANDLE printer, PrinterDataBlock* pd, const PaperDesc& paper, bool byName,
               PaperDesc* result) {
    if (byName && !paper.named) return false;
    FormList list;
    if (!list.load(printer)) return false;
    DWORD at = list.count;
    for (DWORD i = 0; i < list.count && at == list.count; ++i)
        if (byName ? sameText(list.forms[i].pName, paper.name) : i + 1 == paper.code) at = i;
    if (at == list.count) return false;
    PaperDesc candidate{};
    fromForm(list, at, &candidate);
    bool accepted = PaperList_UserFormsEnabled(handle, pd) || FormList_IsEnabled(printer, candidate.code) == 1 ||
                    descriptionHas(handle, 3, candidate);
    if (!accepted) {
        PaperInfo query{candidate.code, candidate.width, candidate.height, nullptr};
        PaperInfo found{};
        int err = 0;
        if (Paper_FindOption(handle, kIdPaperSize, 2, &query, &found, &err) == 1 && found.name)
            for (DWORD i = 0; i < list.count && !accepted; ++i)
                if (sameText(list.forms[i].pName, found.name)) {
                    fromForm(list, i, &candidate);
                    accepted = true;
                }
        PaperInfo_Free(&found);
    }
    if (accepted) {
        *result = candidate;
        return true;
    }
    return customFits(handle, candidate, result);
}

bool readPaper(DrvDevmode* dm, PrinterDataBlock* pd, PaperDesc* paper) {
    INT64 length = 0, width = 0, size = 0;
    if (!getNum(kIdPaperLength, dm, pd, &length) || !getNum(kIdPaperWidth, dm, pd, &width) ||
        !getNum(kIdPaperSize, dm, pd, &size))
        return false;
    UINT64 text = 0;
    WORD kind = 0;
    INT32 bytes = 0;
    if (DrvDmaGetValue(kIdFormName, dm, pd, &kind, &bytes, &text) != kDmaOk) return false;
    paper->code = WORD(size);
    paper->height = WORD(length);
    paper->width = WORD(width);
    setName(paper, reinterpret_cast<const WCHAR*>(text));
    return true;
}

bool writeName(DrvDevmode* dm, PrinterDataBlock* pd, const WCHAR* name) {
    const WCHAR* p = name;
    INT32 bytes = INT32((wcslen(name) + 1) * sizeof(WCHAR));
    return DrvDmaSetValue(kIdFormName, dm, pd, 6, bytes, &p) == kDmaOk;
}

int mergeDependent(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* pd, HANDLE printer,
                   DWORD allowed, DWORD candidates, WORD request, bool useProfile) {
    const DWORD m = allowed & candidates;
    if ((m & kDmAnyPaper) && !Paper_Merge(handle, out, in, pd, printer, candidates)) return 0;
    if (m & (kDmPrintQuality | kDmYResolution)) {
        WORD r = request;
        INT16 merge = 0, mode = 0;
        if (useProfile && DmeProfile_GetMerge(handle->dmeProfile, kDmeResolution, &merge) == 1 && merge == 1 &&
            DmeProfile_GetMode(handle->dmeProfile, kDmeResolution, &mode) == 1 && mode == 1)
            r = kReqMerge;
        if (!Resolution_Merge(handle, out, in, pd, r)) return 0;
    }
    if (!TTOption_Sync(out, pd, kIdTTOption)) return 0;
    if (useProfile && !Color_MergeByRule(handle, out, in, pd)) return 0;
    if ((m & kDmColor) && !Color_MergePublic(handle, out, in, pd, request)) return 0;
    if (!Color_SyncPublic(out, pd) || !Setting_SyncPair52C(out, pd)) return 0;
    if (!Source_SyncPair(out, pd, kSourceAny, kIdDefaultSource, kFidSourcePrivate)) return 0;
    if (!Icm_SyncMethod(out, pd)) return 0;
    if (useProfile && (m & kDmMediaType) && !Media_MergeByRule(handle, out, pd)) return 0;
    return 1;
}

// The incoming record as far as it really goes, in a working device mode: its public part up
// to the smaller of its dmSize and the bytes given, and the private part only when a whole one
// of this driver's length follows within them.
WORD takeIncoming(const void* in, DWORD inBytes, DrvDevmode* scratch) {
    std::memset(scratch, 0, sizeof *scratch);
    if (inBytes < offsetof(DrvPublicMode, dmFields)) return 0;
    const BYTE* src = static_cast<const BYTE*>(in);
    WORD size = 0, extra = 0;
    std::memcpy(&size, src + offsetof(DrvPublicMode, dmSize), 2);
    std::memcpy(&extra, src + offsetof(DrvPublicMode, dmDriverExtra), 2);
    const DWORD publicHeld = std::min<DWORD>({size, inBytes, DWORD(kDrvPublicSize)});
    std::memcpy(scratch, src, publicHeld);
    if (size == kDrvPublicSize && extra >= kDrvShortSize - kDrvPublicSize &&
        inBytes >= DWORD(kDrvShortSize))
        std::memcpy(scratch->priv, src + kDrvPublicSize, sizeof scratch->priv);
    return WORD(publicHeld);
}

int mergeCore(DddHandle* handle, DrvDevmode* out, const void* inRaw, DWORD inBytes, PrinterDataBlock* pd,
              HANDLE printer, WORD request, bool useProfile, DrvDevmode* in) {
    if (!out || !pd || !handle) return 0;
    if (!inRaw) return 1;
    const WORD held = takeIncoming(inRaw, inBytes, in);
    int result = 1;
    INT64 dmSize = 0;
    if (held >= kMergeMinPublic && getNum(kIdSize, in, pd, &dmSize) && dmSize >= kMergeMinPublic) [&] {
        const bool own = Devmode_IsOwn(handle, in, pd) == 1;
        if (own) std::memcpy(out->priv, in->priv, sizeof out->priv);
        DWORD candidates = 0, outFields = 0;
        if (!getFields(in, pd, &candidates) || !getFields(out, pd, &outFields)) return void(result = 0);
        if (useProfile) {
            INT64 collate = 0;
            DWORD computed = 0;
            if (!getNum(kIdCollate, in, pd, &collate) ||
                DmeProfile_ComputeFields(handle->dmeProfile, candidates, INT32(collate), &computed) != 1)
                return void(result = 0);
            candidates = computed;
        }
        DWORD allowed = 0;
        if (Devmode_ComputeFields(handle, &allowed, 2) != 1) return void(result = 0);
        if (own) {
            INT64 scaleOn = 0;
            if (!getNum(kFidScaleOn, in, pd, &scaleOn)) return void(result = 0);
            if (!scaleOn) allowed &= ~kDmScale;
        }
        DWORD taken = 0;
        for (const PublicField& f : kPublicFields) {
            if (!(allowed & candidates & f.bit)) continue;
            if (!Devmode_CheckPublicField(handle, in, held, pd, f.id, request)) continue;
            if (!copySetting(f.id, in, out, pd)) return void(result = 0);
            taken |= f.bit;
        }
        if (!setNum(kIdFields, out, pd, INT64(outFields | taken))) return void(result = 0);
        result = mergeDependent(handle, out, in, pd, printer, allowed, candidates, request, useProfile);
    }();
    (void)Profile_ApplyRules(handle->cfgProfile, out, pd, 1);  // none: the merged values stand
    return result;
}

int mergeWith(DddHandle* handle, DrvDevmode* out, const void* in, DWORD inBytes, PrinterDataBlock* pd,
              HANDLE printer, WORD request, bool rules) {
    auto scratch = std::make_unique<DrvDevmode>();
    if (!rules) return mergeCore(handle, out, in, inBytes, pd, printer, request, false, scratch.get());
    if (!out || !pd || !handle) return 0;
    if (in) {
        DrvDevmode view{};
        (void)takeIncoming(in, inBytes, &view);
        Trace_DumpPublic(WTEXT("\nInput DEVMODE(Public)"), &view);
        Trace_DumpFields(WTEXT("\nInput DEVMODE(dmFields)"), &view);
        for (int i = 0; i < 3; ++i)
            Trace_DumpSetting(i ? WTEXT("Input DEVMODE(Private)") : WTEXT("\nInput DEVMODE(Private)"), &view, kDumpIds[i]);
    }
    INT64 userForms = 0;
    const bool profile = handle->dmeProfile && handle->dmeProfile->sectionFound &&
                         getNum(kFidUserFormsInList, out, pd, &userForms) && userForms != 0;
    int result;
    if (profile && in) {
        // The profile maps the incoming values in a copy: the caller's record stays as given.
        const DWORD keep = std::min<DWORD>(inBytes, DWORD(kDrvWorkingSize));
        auto mapped = std::make_unique<DrvDevmode>();
        std::memcpy(mapped.get(), in, keep);
        if (DmeProfile_MapDevmode(handle->dmeProfile, mapped.get()) != 1) return 0;
        result = mergeCore(handle, out, mapped.get(), keep, pd, printer, request, true, scratch.get());
    } else {
        result = mergeCore(handle, out, in, inBytes, pd, printer, request, profile, scratch.get());
    }
    Trace_DumpPublic(WTEXT("\nOutput DEVMODE(Public)"), out);
    Trace_DumpFields(WTEXT("\nOutput DEVMODE(dmFields)"), out);
    for (int i = 0; i < 3; ++i)
        Trace_DumpSetting(i ? WTEXT("Output DEVMODE(Private)") : WTEXT("\nOutput DEVMODE(Private)"), out, kDumpIds[i]);
    return result;
}

}  // namespace

int Devmode_Merge(DddHandle* handle, DrvDevmode* out, const void* in, DWORD inBytes, PrinterDataBlock* printerData,
                  HANDLE printer, WORD request) {
    return mergeWith(handle, out, in, inBytes, printerData, printer, request, false);
}

int Devmode_MergeWithRules(DddHandle* handle, DrvDevmode* out, const void* in, DWORD inBytes,
                           PrinterDataBlock* printerData, HANDLE printer, WORD request) {
    return mergeWith(handle, out, in, inBytes, printerData, printer, request, true);
}

int Devmode_IsOwn(DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    for (WORD id : {WORD(kIdSpecVersion), WORD(kIdSize), WORD(kIdDriverExtra), kFidDevmodeRevision, kFidModelName})
        if (Setting_IsApplicable(handle, id, devmode, printerData, kReqValid) != 1) return 0;
    return 1;
}

int Devmode_CheckPublicField(DddHandle* handle, DrvDevmode* in, WORD publicSize, PrinterDataBlock* printerData,
                             WORD id, WORD request) {
    if (id >= kIdIcmMethod && id <= kIdDitherType && publicSize < 212) return 0;
    switch (id) {
        case kIdOrientation: case kIdScale: case kIdCopies: case kIdDefaultSource: case kIdColor: case kIdDuplex:
        case kIdTTOption: case kIdCollate: case kIdIcmMethod: case kIdIcmIntent:
            return Setting_IsApplicable(handle, id, in, printerData, request) == 1;
        default: return 1;
    }
}

int UserPaper_NameUsed(DrvDevmode* devmode, PrinterDataBlock* printerData, const WCHAR* text) {
    if (!text || !printerData) return 0;
    const size_t textLength = wcslen(text);
    for (int i = 0; i < kUserPaperSlots; ++i) {
        UINT64 p = 0;
        WORD kind = 0;
        INT32 size = 0;
        if (DrvDmaGetValue(WORD(kFidUserPaperName + i), devmode, printerData, &kind, &size, &p) != kDmaOk) continue;
        const WCHAR* name = reinterpret_cast<const WCHAR*>(p);
        if (!name || !*name) continue;
        const size_t n = wcslen(name);
        if (n <= textLength && !std::memcmp(name, text, n * sizeof(WCHAR))) return 1;
    }
    return 0;
}

int Paper_Resolve(DddHandle* handle, PrinterDataBlock* printerData, HANDLE printer, const PaperDesc* paper,
                  PaperDesc* result, DWORD fields, int flag, DrvDevmode* devmode) {
    if (!paper || !result || !(fields & kDmAnyPaper)) return 0;
    *result = *paper;
    const bool bothDims = paper->width && paper->height;
    bool byCode = fields & kDmPaperSize, byName = fields & kDmFormName;
    bool bySize = (fields & (kDmPaperLength | kDmPaperWidth)) && bothDims;
    bool orderB = false, keepOnCodeMiss = false;
    if (paper->code == kPaperUserDefined) {
        const DWORD mode = PrinterData_GetSetting1450(devmode, printerData);
        if (!mode) {
            byCode = byName = false;
        } else {
            if ((fields & kDmPaperLength) && (fields & kDmPaperWidth)) return bothDims ? 1 : 0;
            byName = bySize = false;
            keepOnCodeMiss = true;
        }
    } else {
        orderB = flag != 0;
    }
    enum Criterion { kSize, kCode, kName };
    const Criterion orderA[3] = {kSize, kCode, kName}, orderBList[3] = {kCode, kName, kSize};
    for (Criterion c : orderB ? orderBList : orderA) {
        if (c == kSize && bySize) return matchBySize(handle, printer, devmode, printerData, *paper, byCode, byName, result);
        if (c == kCode && byCode) {
            if (matchForm(handle, printer, printerData, *paper, false, result)) return 1;
            if (keepOnCodeMiss) {
                *result = *paper;
                return bothDims ? 1 : 0;
            }
        }
        if (c == kName && byName && matchForm(handle, printer, printerData, *paper, true, result)) return 1;
    }
    return 0;
}

int Paper_Merge(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData, HANDLE printer,
                DWORD inputFields) {
    if (!in || !printerData) return 0;
    PaperDesc paper{};
    if (!readPaper(in, printerData, &paper)) return 0;
    DrvDevmode* decider = Devmode_IsOwn(handle, in, printerData) == 1 ? in
                          : out && Devmode_IsOwn(handle, out, printerData) == 1 ? out : nullptr;
    int flag = 0;
    INT64 v = 0;
    if (decider) {
        if (getNum(kFidOwnCustomSize, decider, printerData, &v) && v) flag = 1;
        else if (getNum(kFidCustomSizeOn, decider, printerData, &v)) flag = v != 0;
    }
    PaperDesc result{};
    DrvDevmode* dst = out ? out : in;
    if (!Paper_Resolve(handle, printerData, printer, &paper, &result, inputFields, flag, in))
        return out ? 1 : Paper_ResetFromPrinter(handle, in, printerData, printer);
    if (!setNum(kIdPaperLength, dst, printerData, result.height) || !setNum(kIdPaperWidth, dst, printerData, result.width) ||
        !setNum(kIdPaperSize, dst, printerData, result.code))
        return 0;
    if (result.named && !writeName(dst, printerData, result.name)) return 0;
    DWORD add = inputFields & (kDmPaperSize | kDmFormName), remove = 0;
    if (flag) add |= kDmPaperLength | kDmPaperWidth;
    if (result.code == kPaperUserDefined) {
        add = (add & ~kDmFormName) | kDmPaperLength | kDmPaperWidth;
        remove = kDmFormName;
    }
    return changeFields(dst, printerData, add, remove) ? 1 : 0;
}

int Paper_ResetFromPrinter(DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData, HANDLE printer) {
    (void)handle;
    if (!devmode) return 0;
    for (WORD id : {WORD(kIdPaperSize), WORD(kIdPaperLength), WORD(kIdPaperWidth), WORD(kIdFormName)}) {
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(Printer_GetInfo(printer, 2));
        if (!info) return 0;
        DrvDevmode current{};
        bool ok = false;
        if (info->pDevMode) {
            const SIZE_T block = Mem_GetSize(info);
            const SIZE_T at = SIZE_T(reinterpret_cast<BYTE*>(info->pDevMode) - reinterpret_cast<BYTE*>(info));
            if (at < block) {
                std::memcpy(&current, info->pDevMode, std::min<SIZE_T>(block - at, sizeof current));
                ok = copySetting(id, &current, devmode, printerData);
            }
        }
        Mem_Free(info);
        if (!ok) return 0;
    }
    return 1;
}

int Paper_Normalize(DddHandle* handle, HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    INT64 code = 0;
    if (!devmode || !getNum(kIdPaperSize, devmode, printerData, &code)) return 0;
    if (code == kPaperUserDefined) {
        DWORD fields = 0;
        return getFields(devmode, printerData, &fields) && Paper_Merge(handle, nullptr, devmode, printerData, printer, fields);
    }
    WCHAR name[64] = {};
    bool haveName = false;
    const WORD slot = Setting_PaperIdIndex(WORD(code));
    if (slot != 0xFFFF && slot < kUserPaperSlots) {
        UINT64 p = 0;
        WORD kind = 0;
        INT32 size = 0;
        if (DrvDmaGetValue(WORD(kFidUserPaperName + slot), devmode, printerData, &kind, &size, &p) == kDmaOk && p &&
            *reinterpret_cast<const WCHAR*>(p)) {
            std::memcpy(name, reinterpret_cast<const WCHAR*>(p),
                        std::min<size_t>(wcslen(reinterpret_cast<const WCHAR*>(p)), 63) * sizeof(WCHAR));
            haveName = true;
        }
    }
    if (!haveName && PaperList_Has(handle)) {
        const WCHAR* listed = nullptr;
        const WORD key = WORD(code);
        if (PaperList_GetItem(handle, 1, &key, 3, &listed) != 1 || !listed) return 0;
        std::memcpy(name, listed, std::min<size_t>(wcslen(listed), 63) * sizeof(WCHAR));
        haveName = true;
    }
    if (!haveName && FormList_IsEnabled(printer, WORD(code)) == 1)
        return Paper_Merge(handle, nullptr, devmode, printerData, printer, kDmPaperSize);
    if (!haveName) {
        PaperInfo query{WORD(code), 0, 0, nullptr};
        PaperInfo found{};
        int err = 0;
        const bool ok = Paper_FindOption(handle, kIdPaperSize, 1, &query, &found, &err) == 1 && found.name;
        if (ok) std::memcpy(name, found.name, std::min<size_t>(wcslen(found.name), 63) * sizeof(WCHAR));
        PaperInfo_Free(&found);
        if (!ok) return 0;
    }
    if (!writeName(devmode, printerData, name)) return 0;
    return Paper_Merge(handle, nullptr, devmode, printerData, printer, kDmFormName);
}

int Resolution_Merge(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData, WORD request) {
    if (request == kReqValid) {
        UINT64 pair = 0;
        WORD kind = 0;
        INT32 size = 0;
        if (DrvDmaGetValue(kIdResolutionPair, in, printerData, &kind, &size, &pair) != kDmaOk) return 0;
        if (Feature_IsChoice(handle, kIdResolutionPair, &pair) != 1) return 1;
        if (DrvDmaSetValue(kIdResolutionPair, out, printerData, kind, size, &pair) != kDmaOk) return 0;
    } else if (request == kReqMerge) {
        INT64 quality = 0;
        if (!getNum(kIdPrintQuality, in, printerData, &quality)) return 0;
        if (quality <= 0) return 1;
        if (!setNum(kIdPrintQuality, out, printerData, quality) || !setNum(kIdYResolution, out, printerData, quality))
            return 0;
    } else {
        return 0;
    }
    return changeFields(out, printerData, kDmPrintQuality | kDmYResolution, 0) ? 1 : 0;
}

int TTOption_Sync(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD which) {
    INT64 tt = 0, subst = 0;
    if (!getNum(kIdTTOption, devmode, printerData, &tt) || !getNum(kFidFontSubst, devmode, printerData, &subst)) return 0;
    if (which == kIdTTOption) return setNum(kFidFontSubst, devmode, printerData, tt == 1 ? 1 : subst ? 2 : 0) ? 1 : 0;
    return setNum(kIdTTOption, devmode, printerData, subst == 1 ? 1 : 3) ? 1 : 0;
}

int Color_FromPair(INT64 value345, INT64 value270) { return value270 == 1 && value345 == 1 ? 1 : 2; }

int Color_SyncPublic(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    INT64 mono = 0, color = 0, kind = 0;
    if (!getNum(kFidMonoEnforced, devmode, printerData, &mono) || !getNum(kFidColorMode, devmode, printerData, &color))
        return 0;
    if (mono == 1 && color != 1) {
        if (!setWord(kFidColorMode, devmode, printerData, 1)) return 0;
        color = 1;
    }
    if (!getNum(kFidColorPairSecond, devmode, printerData, &kind)) return 0;
    if (!setNum(kIdColor, devmode, printerData, Color_FromPair(kind, color))) return 0;
    return changeFields(devmode, printerData, kDmColor, 0) ? 1 : 0;
}

int Setting_SyncPair52C(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    INT64 on = 0;
    if (!getNum(kFidScaleOn, devmode, printerData, &on)) return 0;
    return changeFields(devmode, printerData, on == 1 ? kDmScale : 0, on == 1 ? 0 : kDmScale) ? 1 : 0;
}

int Setting_SyncPair533(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    INT64 on = 0;
    if (!getNum(kFidCustomSizeOn, devmode, printerData, &on)) return 0;
    const DWORD both = kDmPaperLength | kDmPaperWidth;
    return changeFields(devmode, printerData, on == 1 ? both : 0, on == 1 ? 0 : both) ? 1 : 0;
}

int Source_SyncPair(DrvDevmode* devmode, PrinterDataBlock* printerData, INT64 except, WORD from, WORD to) {
    INT64 sync = 0, value = 0;
    if (!getNum(kFidSourceSync, devmode, printerData, &sync)) return 0;
    if (sync == 0 || sync == 2) return 1;
    if (!getNum(from, devmode, printerData, &value)) return 0;
    if (value == except) return 1;
    return setNum(to, devmode, printerData, value) ? 1 : 0;
}

int Source_SyncToPublic(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    return Source_SyncPair(devmode, printerData, kSourceNotSet, kFidSourcePrivate, kIdDefaultSource);
}

int Icm_SyncMethod(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    INT64 mode = 0;
    if (!getNum(kFidColorMatching, devmode, printerData, &mode)) return 0;
    if (!setNum(kIdIcmMethod, devmode, printerData, mode == 3 ? 2 : 1)) return 0;
    return changeFields(devmode, printerData, kDmIcmMethod, 0) ? 1 : 0;
}

int Color_MergeByRule(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData) {
    INT16 mode = 0;
    if (!handle || DmeProfile_GetMode(handle->dmeProfile, kDmeColor, &mode) != 1) return 0;
    if (mode == 0) return 1;
    INT64 color = 0;
    if (!getNum(kIdColor, in, printerData, &color)) return 0;
    const WORD value = color != 2 ? 1 : mode == 2 ? 0 : 2;
    return setWord(kFidColorMode, out, printerData, value) ? 1 : 0;
}

int Color_MergePublic(DddHandle* handle, DrvDevmode* out, DrvDevmode* in, PrinterDataBlock* printerData,
                      WORD request) {
    if (Devmode_CheckPublicField(handle, in, kDrvPublicSize, printerData, kIdColor, request) != 1) return 1;
    INT64 asked = 0, mode = 0;
    if (!getNum(kIdColor, in, printerData, &asked) || !getNum(kFidColorMode, out, printerData, &mode)) return 0;
    // The driver's own device mode says its colour mode in dmColor as the merge left it; only a
    // dmColor changed since (by the application) is a request.
    if (Devmode_IsOwn(handle, in, printerData) == 1) {
        INT64 inMode = 0, inPair = 0;
        if (!getNum(kFidColorMode, in, printerData, &inMode) || !getNum(kFidColorPairSecond, in, printerData, &inPair))
            return 0;
        if (asked == Color_FromPair(inPair, inMode)) return 1;
    }
    constexpr INT64 kAskedMonochrome = 1, kAskedColour = 2;
    constexpr WORD kModeGrey = 1, kModeColour = 2;
    // Black and white is the greyscale mode with its pair, so that dmColor reads it back.
    if (asked == kAskedMonochrome)
        return setWord(kFidColorMode, out, printerData, kModeGrey) &&
                       setWord(kFidColorPairSecond, out, printerData, kModeGrey)
                   ? 1
                   : 0;
    // Colour turns greyscale back to colour; an automatic mode already prints colour in colour.
    if (asked == kAskedColour && mode == kModeGrey) return setWord(kFidColorMode, out, printerData, kModeColour) ? 1 : 0;
    return 1;
}

int Media_MergeByRule(DddHandle* handle, DrvDevmode* out, PrinterDataBlock* printerData) {
    INT16 merge = 0;
    if (!handle || DmeProfile_GetMerge(handle->dmeProfile, kDmeMedia, &merge) != 1) return 0;
    if (merge == 0) return 1;
    INT64 media = 0;
    if (!getNum(kIdMediaType, out, printerData, &media)) return 0;
    return setWord(kFidMediaPrivate, out, printerData, WORD(media)) &&
                   setWord(kFidMediaPrivate2, out, printerData, WORD(media))
               ? 1
               : 0;
}

int TrayFlags_Summarize(DrvDevmode* devmode, PrinterDataBlock* printerData) {
    // Settings 273-285: the summary, then four per-tray flags for each of three trays.
    constexpr WORD kSummary = 273, kFirstTray = 274;
    INT64 perSource = 0;
    if (!getNum(kFidTrayPerSource, devmode, printerData, &perSource)) return 0;
    DWORD bits = 0;
    for (int tray = 0; tray < 3; ++tray)
        for (int k = 0; k < 4; ++k) {
            INT64 v = 0;
            if (!getNum(WORD(kFirstTray + tray * 4 + k), devmode, printerData, &v)) return 0;
            if (!v) continue;
            if (perSource == 1 && k > 0) bits |= DWORD(1) << (k - 1);
            if (perSource != 1 && k == 0) bits |= 7;
        }
    DWORD value = bits;
    return DrvDmaSetValue(kSummary, devmode, printerData, 5, 4, &value) == kDmaOk ? 1 : 0;
}
