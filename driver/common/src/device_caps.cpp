// Device capabilities: a table of handlers, one per capability index, each answering from the
// description, the working device mode, the printer-wide block and the spooler's forms.
#include "device_caps.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "constraint_resolve.h"
#include "ddd_settings.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "module_paths.h"
#include "paper_list.h"
#include "setting_ids.h"
#include "setting_names.h"
#include "text_format_args.h"
#include "wtext.h"

namespace {

constexpr WORD kUserPaperSlots = 20;
constexpr WORD kPaperUserDefined = 256;
constexpr WORD kCustomRangeRecord = 262;
constexpr UINT kStrUserPaperFormat = 5174;
constexpr WORD kEntryMaxCopies = 4;
constexpr WORD kEntryColor = 5;
constexpr WORD kEntryPrintRate = 16;
constexpr LONG kFail = -1;

constexpr DWORD kNeedAll = kCapsHaveDescription | kCapsHaveDevmode | kCapsHavePrinterData;

bool has(DWORD flags, DWORD need) { return (flags & need) == need; }

bool readNumber(WORD id, DrvDevmode* dm, PrinterDataBlock* pd, LONG* out) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (DrvDmaGetValue(id, dm, pd, &kind, &size, &v) != 0) return false;
    if (kind == 2) *out = SHORT(WORD(v));
    else if (kind == 3) *out = WORD(v);
    else if (kind == 8) *out = BYTE(v);
    else *out = LONG(DWORD(v));
    return true;
}

const WCHAR* readText(WORD id, DrvDevmode* dm, PrinterDataBlock* pd) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (DrvDmaGetValue(id, dm, pd, &kind, &size, &v) != 0 || kind != 6) return nullptr;
    return reinterpret_cast<const WCHAR*>(v);
}

// An option's value, read at its own width.
LONG typedNumber(BYTE type, const void* value) {
    switch (TypedValue_Size(type, value)) {
        case 1: return *static_cast<const BYTE*>(value);
        case 2: {
            WORD w = 0;
            std::memcpy(&w, value, 2);
            return type == 2 ? LONG(SHORT(w)) : LONG(w);
        }
        case 4: {
            DWORD d = 0;
            std::memcpy(&d, value, 4);
            return LONG(d);
        }
        default: return 0;
    }
}

void copyName(WCHAR* out, WORD units, const WCHAR* text) {
    std::memset(out, 0, units * sizeof(WCHAR));
    if (text) std::memcpy(out, text, std::min<size_t>(wcslen(text), units - 1) * sizeof(WCHAR));
}

void freeRecord(DddValue* v) {
    if (v) (void)DddValue_Free(&v, -1);  // a release: nothing to report
}

// The spooler's forms for one enumeration.
struct Forms {
    explicit Forms(HANDLE printer) {
        DWORD needed = 0;
        if (Forms_Enum(printer, &list, &needed, &count) != 1) {
            list = nullptr;
            count = 0;
        }
    }
    ~Forms() { Mem_Free(list); }
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;
    // Position + 1 of the form of that name, 0 when none has it.
    WORD find(const WCHAR* name) const {
        if (!name) return 0;
        for (DWORD i = 0; i < count; ++i)
            if (list[i].pName && !wcscmp(list[i].pName, name)) return WORD(i + 1);
        return 0;
    }
    FORM_INFO_1W* list = nullptr;
    DWORD count = 0;
};

// One paper entry of option n of the paper size; false when the option cannot be read.
bool paperEntry(HANDLE printer, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle* handle, const Forms& forms, WORD n,
                WORD code, const WCHAR* displayName, CapsPaper* e) {
    *e = CapsPaper{};
    const WORD slot = Setting_PaperIdIndex(code);
    if (slot != 0xFFFF && slot < kUserPaperSlots) {
        const WCHAR* slotName = readText(WORD(kFidUserPaperName + slot), dm, pd);
        const WORD form = forms.find(slotName);
        if (form) {
            e->code = form;
            e->width = forms.list[form - 1].Size.cx / 100;
            e->height = forms.list[form - 1].Size.cy / 100;
        }
        WCHAR format[128] = {};
        HMODULE res = ResModule_Get();
        if (res && LoadStringW(res, kStrUserPaperFormat, format, 128) > 0) {
            WCHAR text[256] = {};
            (void)Text_FormatArgs(text, 256, format, slotName ? slotName : WTEXT(""), int(e->width / 10),
                                  int(e->height / 10));  // the length; the text is cut to fit
            copyName(e->name, kCapsPaperNameUnits, text);
        } else {
            copyName(e->name, kCapsPaperNameUnits, slotName);
        }
        return true;
    }
    DddValue* option = nullptr;
    DddValue* linked = nullptr;
    WORD r = Ddd_QuerySettingOption(0, handle->main, handle->secondary, kFidPaperSize, n, nullptr, &option);
    if (!r) r = Ddd_GetLinkedRecord(0, handle->main, handle->secondary, option, nullptr, &linked);
    freeRecord(option);
    const DddPaper* paper = (!r && linked && linked->kind == 10) ? reinterpret_cast<const DddPaper*>(linked) : nullptr;
    if (paper) {
        e->width = paper->slots[0][0].a;
        e->height = paper->slots[0][0].b;
    }
    if (code == kPaperUserDefined) {
        LONG w = 0, h = 0;
        int err = 0;
        if (Feature_GetDefaultPaperSize(handle, kFidPaperSize, &w, &h, &err) == 1) e->width = w, e->height = h;
    }
    copyName(e->name, kCapsPaperNameUnits, displayName);
    if (code == kPaperUserDefined || FormList_IsEnabled(printer, code) == 1) e->code = code;
    else e->code = forms.find(paper ? paper->name : nullptr);
    freeRecord(linked);
    return true;
}

// The papers of the answers: the paper list's when the description holds one, else the
// options of the paper size. A new array (Mem_Free) or null.
CapsPaper* collectPapers(HANDLE printer, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle* handle, int withCustom,
                         WORD* count) {
    *count = 0;
    if (!PaperList_Has(handle)) {
        const WORD n = Paper_EnumForCaps(printer, dm, pd, handle, nullptr, withCustom);
        if (!n) return nullptr;
        auto* papers = static_cast<CapsPaper*>(Mem_Alloc(n * sizeof(CapsPaper)));
        if (!papers) return nullptr;
        *count = Paper_EnumForCaps(printer, dm, pd, handle, papers, withCustom);
        if (*count != n) {
            Mem_Free(papers);
            *count = 0;
            return nullptr;
        }
        return papers;
    }
    WORD n = 0;
    if (PaperList_Count(handle, &n, withCustom ? 3 : 4) != 1 || !n) return nullptr;
    void* codes = nullptr;
    void* names = nullptr;
    void* sizes = nullptr;
    void* customCode = nullptr;
    WORD bytes = 0;
    CapsPaper* papers = nullptr;
    if (PaperList_GetArray(handle, 1, &codes, &bytes, withCustom, &customCode) == 1 &&
        PaperList_GetArray(handle, 3, &names, &bytes, withCustom, nullptr) == 1 &&
        PaperList_GetArray(handle, 4, &sizes, &bytes, withCustom, nullptr) == 1 &&
        (papers = static_cast<CapsPaper*>(Mem_Alloc(n * sizeof(CapsPaper)))) != nullptr) {
        for (WORD i = 0; i < n; ++i) {
            std::memcpy(&papers[i].code, static_cast<BYTE*>(codes) + i * sizeof(WORD), sizeof(WORD));
            if (customCode == static_cast<BYTE*>(codes) + i * sizeof(WORD)) papers[i].code = kPaperUserDefined;
            std::memcpy(papers[i].name, static_cast<BYTE*>(names) + i * kCapsPaperNameUnits * sizeof(WCHAR),
                        kCapsPaperNameUnits * sizeof(WCHAR));
            papers[i].name[kCapsPaperNameUnits - 1] = 0;
            INT32 size[2] = {};
            std::memcpy(size, static_cast<BYTE*>(sizes) + i * sizeof(size), sizeof(size));
            papers[i].width = size[0];
            papers[i].height = size[1];
        }
        *count = n;
    }
    Mem_Free(codes);
    Mem_Free(names);
    Mem_Free(sizes);
    return papers;
}

using Handler = LONG (*)(HANDLE, WORD, void*, DWORD, DrvDevmode*, PrinterDataBlock*, DddHandle*);

LONG papersAnswer(HANDLE printer, WORD index, void* out, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd,
                  DddHandle* handle) {
    if (!has(flags, kNeedAll)) return kFail;
    const int withCustom = PrinterData_GetSetting1450(dm, pd) != 0;
    if (PaperList_Load(printer, handle, pd) != 1) return kFail;
    WORD count = 0;
    CapsPaper* papers = collectPapers(printer, dm, pd, handle, withCustom, &count);
    if (papers && out) {
        LONG minW = 0, minH = 0, maxW = 0, maxH = 0;
        LONG paper = 0, width = 0, length = 0;
        const bool customNow = index == kCapPaperSize && readNumber(kFidPaperSize, dm, pd, &paper) &&
                               paper == kPaperUserDefined && readNumber(kFidPaperWidth, dm, pd, &width) &&
                               readNumber(kFidPaperLength, dm, pd, &length) &&
                               Paper_GetCustomRange(handle, kCustomRangeRecord, &minW, &minH, &maxW, &maxH) == 1 &&
                               width >= minW && width <= maxW && length >= minH && length <= maxH;
        for (WORD i = 0; i < count; ++i) {
            const CapsPaper& p = papers[i];
            if (index == kCapPapers) {
                std::memcpy(static_cast<BYTE*>(out) + i * sizeof(WORD), &p.code, sizeof(WORD));
            } else if (index == kCapPaperNames) {
                std::memcpy(static_cast<WCHAR*>(out) + i * kCapsPaperNameUnits, p.name, sizeof(p.name));
            } else {
                POINT size{p.width, p.height};
                if (customNow && p.code == kPaperUserDefined) size = POINT{width, length};
                const LONG pair[2] = {size.x, size.y};
                std::memcpy(static_cast<BYTE*>(out) + i * sizeof(pair), pair, sizeof(pair));
            }
        }
    }
    Mem_Free(papers);
    (void)PaperList_Free(handle);  // a release: the answer stands
    return count ? LONG(count) : kFail;
}

LONG extentAnswer(HANDLE printer, WORD index, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd,
                  DddHandle* handle) {
    if (!has(flags, kNeedAll)) return kFail;
    if (PaperList_Load(printer, handle, pd) != 1) return kFail;
    WORD count = 0;
    CapsPaper* papers = collectPapers(printer, dm, pd, handle, 0, &count);
    (void)PaperList_Free(handle);  // a release: the papers are copied out
    if (!papers || !count) {
        Mem_Free(papers);
        return kFail;
    }
    LONG w = papers[0].width, h = papers[0].height;
    for (WORD i = 1; i < count; ++i) {
        if (index == kCapMinExtent) {
            w = std::min(w, papers[i].width);
            h = std::min(h, papers[i].height);
        } else {
            w = std::max(w, papers[i].width);
            h = std::max(h, papers[i].height);
        }
    }
    Mem_Free(papers);
    return LONG((DWORD(WORD(h)) << 16) | WORD(w));
}

LONG binsAnswer(HANDLE printer, WORD index, void* out, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd,
                DddHandle* handle) {
    if (!has(flags, kNeedAll)) return kFail;
    WORD count = 0;
    CapsBin* bins = nullptr;
    if (Bins_Enum(printer, handle, dm, pd, &count, &bins) != 1) return kFail;
    if (out)
        for (WORD i = 0; i < count; ++i) {
            if (index == kCapBins) std::memcpy(static_cast<BYTE*>(out) + i * sizeof(WORD), &bins[i].value, sizeof(WORD));
            else std::memcpy(static_cast<WCHAR*>(out) + i * kCapsBinNameUnits, bins[i].name, sizeof(bins[i].name));
        }
    Mem_Free(bins);
    return count;
}

LONG resolutionsAnswer(HANDLE, WORD, void* out, DWORD flags, DrvDevmode*, PrinterDataBlock*, DddHandle* handle) {
    if (!has(flags, kCapsHaveDescription)) return kFail;
    const WORD n = Resolutions_Enum(handle, nullptr);
    if (!n) return kFail;
    if (out) {
        auto* pairs = static_cast<WORD(*)[2]>(Mem_Alloc(n * sizeof(WORD[2])));
        if (!pairs) return kFail;
        const WORD got = Resolutions_Enum(handle, pairs);
        for (WORD i = 0; i < got; ++i) {
            const LONG pair[2] = {pairs[i][0], pairs[i][1]};
            std::memcpy(static_cast<BYTE*>(out) + i * sizeof(pair), pair, sizeof(pair));
        }
        Mem_Free(pairs);
        if (got != n) return kFail;
    }
    return n;
}

// The answers read from the device mode when it is valid, else a fixed value.
LONG devmodeNumber(WORD id, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, LONG fixed) {
    if (!has(flags, kCapsHaveDevmode)) return fixed;
    LONG v = 0;
    return readNumber(id, dm, pd, &v) ? v : kFail;
}

LONG trueTypeAnswer(HANDLE, WORD, void*, DWORD, DrvDevmode*, PrinterDataBlock*, DddHandle*) { return 6; }
LONG versionAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle*) {
    return devmodeNumber(kFidSpecVersion, flags, dm, pd, 1280);
}
LONG driverAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle*) {
    return devmodeNumber(kFidDevmodeRevision, flags, dm, pd, 4098);
}
LONG sizeAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle*) {
    return devmodeNumber(kFidPublicSize, flags, dm, pd, 220);
}
LONG extraAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle*) {
    return devmodeNumber(kFidPrivateSize, flags, dm, pd, 1328);
}
LONG fieldsAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock*, DddHandle* handle) {
    if (has(flags, kCapsHaveDevmode)) return LONG(dm->pub.dmFields);
    if (!has(flags, kCapsHaveDescription)) return 0x1FF13;
    DWORD fields = 0;
    return Devmode_ComputeFields(handle, &fields, 2) == 1 ? LONG(fields) : kFail;
}
LONG copiesAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode*, PrinterDataBlock*, DddHandle* handle) {
    return has(flags, kCapsHaveDescription) ? LONG(Ddd_GetNumber(handle->main, kEntryMaxCopies, 2, 0)) : 999;
}
LONG duplexAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle*) {
    LONG v = 0;
    if (!has(flags, kCapsHaveDevmode | kCapsHavePrinterData) || !readNumber(kFidOptionDuplex, dm, pd, &v)) return kFail;
    return v ? 1 : 0;
}
LONG orientationAnswer(HANDLE, WORD, void*, DWORD, DrvDevmode*, PrinterDataBlock*, DddHandle*) { return 90; }
LONG dependenciesAnswer(HANDLE, WORD, void* out, DWORD, DrvDevmode*, PrinterDataBlock*, DddHandle*) {
    if (out) *static_cast<WCHAR*>(out) = 0;
    return 0;
}
LONG colorAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode*, PrinterDataBlock*, DddHandle* handle) {
    BYTE kind = 0;
    if (!has(flags, kCapsHaveDescription) || Ddd_ReadEntry(handle->main, kEntryColor, 1, 0, &kind)) return kFail;
    return kind == 1 ? 0 : (kind == 2 || kind == 18) ? 1 : kFail;
}
LONG mediaReadyAnswer(HANDLE, WORD, void* out, DWORD flags, DrvDevmode*, PrinterDataBlock*, DddHandle* handle) {
    if (!has(flags, kCapsHaveDescription)) return kFail;
    BYTE control = 0;
    WORD count = 0;
    DddValue* record = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(handle, kFidPaperSize, &control, &count, nullptr, &record, &err) != 1) return kFail;
    Feature_ReleaseDescriptor(record);
    for (WORD n = 1; out && n <= count; ++n) {
        WCHAR* name = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        if (Ddd_GetOptionValue(handle->main, handle->secondary, kFidPaperSize, n, &name, &value, &type) != kDddOk)
            return kFail;
        copyName(static_cast<WCHAR*>(out) + (n - 1) * kCapsPaperNameUnits, kCapsPaperNameUnits, name);
        Mem_Free(name);
        Mem_Free(value);
    }
    return count;
}
LONG printRateAnswer(HANDLE, WORD index, void*, DWORD flags, DrvDevmode*, PrinterDataBlock*, DddHandle* handle) {
    if (index == kCapPrintRateUnit) return 1;
    return has(flags, kCapsHaveDescription) ? LONG(Ddd_GetNumber(handle->main, kEntryPrintRate, 2, 0)) : kFail;
}
LONG stapleAnswer(HANDLE, WORD, void*, DWORD flags, DrvDevmode* dm, PrinterDataBlock* pd, DddHandle*) {
    LONG unit = 0, mode = 0;
    if (!has(flags, kCapsHaveDescription | kCapsHavePrinterData) || !readNumber(kFidOptionFinisherOld, dm, pd, &unit) ||
        !readNumber(kFidStapleMode, dm, pd, &mode))
        return kFail;
    return unit == 1 && WORD(mode) == 1 ? 1 : 0;
}
LONG collateAnswer(HANDLE, WORD, void*, DWORD, DrvDevmode*, PrinterDataBlock*, DddHandle*) {
    return Env_GetCachedFlag() ? 1 : kFail;
}

struct Row {
    WORD index;
    Handler handler;
};
constexpr Row kTable[] = {
    {kCapPaperNames, papersAnswer},
    {kCapPaperSize, papersAnswer},
    {kCapPapers, papersAnswer},
    {kCapBins, binsAnswer},
    {kCapBinNames, binsAnswer},
    {kCapEnumResolutions, resolutionsAnswer},
    {kCapTrueType, trueTypeAnswer},
    {kCapVersion, versionAnswer},
    {kCapDriver, driverAnswer},
    {kCapSize, sizeAnswer},
    {kCapExtra, extraAnswer},
    {kCapFields, fieldsAnswer},
    {kCapCopies, copiesAnswer},
    {kCapDuplex, duplexAnswer},
    {kCapOrientation, orientationAnswer},
    {kCapFileDependencies, dependenciesAnswer},
    {kCapMinExtent, extentAnswer},
    {kCapMaxExtent, extentAnswer},
    {kCapColorDevice, colorAnswer},
    {kCapMediaReady, mediaReadyAnswer},
    {kCapPrintRate, printRateAnswer},
    {kCapPrintRatePpm, printRateAnswer},
    {kCapPrintRateUnit, printRateAnswer},
    {kCapStaple, stapleAnswer},
    {kCapCollate, collateAnswer},
};
static_assert(std::size(kTable) == 25);

}  // namespace

LONG DeviceCaps_Dispatch(HANDLE printer, WORD index, void* output, DWORD flags, DrvDevmode* devmode,
                         PrinterDataBlock* printerData, DddHandle* handle) {
    // A handler never touches what its flags say is missing, so a caller's lie stays its own.
    if (!handle) flags &= ~kCapsHaveDescription;
    if (!devmode) flags &= ~kCapsHaveDevmode;
    if (!printerData) flags &= ~kCapsHavePrinterData;
    for (const Row& row : kTable)
        if (row.index == index) return row.handler(printer, index, output, flags, devmode, printerData, handle);
    return kFail;
}

WORD Paper_EnumForCaps(HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* printerData, DddHandle* handle,
                       CapsPaper* entries, int withCustom) {
    if (!handle) return 0;
    BYTE control = 0;
    WORD options = 0;
    DddValue* record = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(handle, kFidPaperSize, &control, &options, nullptr, &record, &err) != 1) return 0;
    Feature_ReleaseDescriptor(record);
    Forms forms(entries ? printer : nullptr);
    WORD count = 0;
    for (WORD n = 1; n <= options; ++n) {
        WCHAR* name = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        if (Ddd_GetOptionValue(handle->main, handle->secondary, kFidPaperSize, n, &name, &value, &type) != kDddOk)
            return 0;
        const WORD code = WORD(typedNumber(type, value));
        Mem_Free(value);
        bool ok = true;
        if (code != kPaperUserDefined || withCustom) {
            if (entries) ok = paperEntry(printer, devmode, printerData, handle, forms, n, code, name, &entries[count]);
            ++count;
        }
        Mem_Free(name);
        if (!ok) return 0;
    }
    return count;
}

WORD Resolutions_Enum(DddHandle* handle, WORD (*entries)[2]) {
    if (!handle) return 0;
    BYTE control = 0;
    WORD options = 0;
    DddValue* record = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(handle, kFidResolution, &control, &options, nullptr, &record, &err) != 1) return 0;
    Feature_ReleaseDescriptor(record);
    for (WORD n = 1; entries && n <= options; ++n) {
        WCHAR* name = nullptr;
        void* value = nullptr;
        BYTE type = 0;
        if (Ddd_GetOptionValue(handle->main, handle->secondary, kFidResolution, n, &name, &value, &type) != kDddOk)
            return 0;
        const DWORD v = DWORD(typedNumber(type, value));
        entries[n - 1][0] = WORD(v & 0xFFFF);
        entries[n - 1][1] = WORD(v >> 16);
        Mem_Free(name);
        Mem_Free(value);
    }
    return options;
}

int Bins_ReadOptions(DddHandle* handle, WORD id, WORD* count, CapsBinOption** entries) {
    if (!handle || !count || !entries || (id != kFidDefaultSource && id != kFidSourcePrivate)) return 0;
    *count = 0;
    *entries = nullptr;
    BYTE control = 0;
    WORD options = 0;
    DddValue* record = nullptr;
    int err = 0;
    if (Feature_GetDescriptor(handle, id, &control, &options, nullptr, &record, &err) != 1)
        return err == 2 ? 1 : 0;  // a setting the description lacks offers nothing
    Feature_ReleaseDescriptor(record);
    if (!options) return 1;
    auto* list = static_cast<CapsBinOption*>(Mem_Alloc(options * sizeof(CapsBinOption)));
    if (!list) return 0;
    for (WORD n = 1; n <= options; ++n) {
        void* value = nullptr;
        BYTE type = 0;
        if (Ddd_GetOptionValue(handle->main, handle->secondary, id, n, &list[n - 1].name, &value, &type) != kDddOk) {
            BinEntries_Free(n, list);
            return 0;
        }
        list[n - 1].value = WORD(typedNumber(type, value));
        Mem_Free(value);
    }
    *count = options;
    *entries = list;
    return 1;
}

void BinEntries_Free(WORD count, CapsBinOption* entries) {
    if (!entries) return;
    for (WORD i = 0; i < count; ++i) Mem_Free(entries[i].name);
    Mem_Free(entries);
}

int Bins_Enum(HANDLE printer, DddHandle* handle, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD* count,
              CapsBin** bins) {
    if (!count || !bins) return 0;
    *count = 0;
    *bins = nullptr;
    WORD publicCount = 0, privateCount = 0;
    CapsBinOption* publicBins = nullptr;
    CapsBinOption* privateBins = nullptr;
    if (Bins_ReadOptions(handle, kFidDefaultSource, &publicCount, &publicBins) != 1) return 0;
    if (Bins_ReadOptions(handle, kFidSourcePrivate, &privateCount, &privateBins) != 1) {
        BinEntries_Free(publicCount, publicBins);
        return 0;
    }
    auto* out = static_cast<CapsBin*>(Mem_Alloc((publicCount ? publicCount : 1) * sizeof(CapsBin)));
    ConflictText* record = ConflictText_Alloc();
    int ok = out && record;
    WORD usable = 0;
    for (WORD i = 0; ok && i < publicCount; ++i) {
        bool marked = false;
        for (WORD j = 0; j < privateCount; ++j) marked = marked || privateBins[j].value == publicBins[i].value;
        ConflictText_Clear(record);
        const WORD value = publicBins[i].value;
        const SHORT signedValue = SHORT(value);
        const WORD r = marked ? Constraint_Resolve(kWalkAll, printer, handle, devmode, printerData, nullptr,
                                                   kFidSourcePrivate, 3, &value, record, nullptr, 0)
                              : Constraint_Resolve(kWalkAll, printer, handle, devmode, printerData, nullptr,
                                                   kFidDefaultSource, 2, &signedValue, record, nullptr, 0);
        if (r) {
            ok = 0;
            break;
        }
        if (record->kind == 1 || record->kind == 6) continue;
        out[usable].value = value;
        copyName(out[usable].name, kCapsBinNameUnits, publicBins[i].name);
        ++usable;
    }
    ConflictText_Free(record);
    BinEntries_Free(publicCount, publicBins);
    BinEntries_Free(privateCount, privateBins);
    if (!ok) {
        Mem_Free(out);
        return 0;
    }
    *count = usable;
    *bins = out;
    return 1;
}

WORD Devmode_GetWord(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id) {
    LONG v = 0;
    return readNumber(id, devmode, printerData, &v) ? WORD(v) : 0;
}
