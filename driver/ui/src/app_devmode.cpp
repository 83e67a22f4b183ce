// Device modes an application hands the driver.
#include "app_devmode.h"

#include <wingdi.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

#include "devmode_convert.h"
#include "devmode_merge.h"
#include "devmode_upgrade.h"
#include "drvdma.h"
#include "drvmem.h"
#include "drvservices.h"
#include "feature_defaults.h"
#include "paper_list.h"
#include "paper_margins.h"
#include "profile_rules.h"
#include "setting_names.h"
#include "trace_dump.h"
#include "wtext.h"

namespace {

constexpr DWORD kModeOutDefault = 1, kModeOutBuffer = 2, kModeUserDefault = 0x40;
constexpr WORD kCheckKindMerge = 2, kMergeRequest = 2;
constexpr DWORD kTraceMerge = 0x40000, kTraceJob = 0x30000;
constexpr size_t kDriverExtraEnd = offsetof(DrvPublicMode, dmDriverExtra) + sizeof(WORD);

// A setting as a signed number by its own width; false when it cannot be read.
bool readNumber(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64* value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &v) != 0) return false;
    switch (kind) {
        case 2: *value = SHORT(WORD(v)); break;
        case 3: *value = WORD(v); break;
        case 8: *value = BYTE(v); break;
        case 6: *value = v && *reinterpret_cast<const WCHAR*>(UINT_PTR(v)) ? 1 : 0; break;  // a text: set or empty
        default: *value = LONG(DWORD(v)); break;
    }
    return true;
}

INT64 numberOr(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64 otherwise) {
    INT64 v = 0;
    return readNumber(devmode, printerData, id, &v) ? v : otherwise;
}

bool writeNumber(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64 value) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 old = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &old) != 0) return false;
    const UINT64 v = UINT64(value);
    return DrvDmaSetValue(id, devmode, printerData, kind, size, &v) == 0;
}

bool applicable(DddHandle* description, WORD id, const DEVMODEW* devmode, PrinterDataBlock* printerData) {
    return Setting_IsApplicable(description, id, reinterpret_cast<DrvDevmode*>(const_cast<DEVMODEW*>(devmode)),
                                printerData, kCheckKindMerge) != 0;
}

DWORD bytesOf(const DEVMODEW* devmode) { return DWORD(devmode->dmSize) + devmode->dmDriverExtra; }

void dumpPair(DWORD category, DrvDevmode* in, DrvDevmode* out, PrinterDataBlock* printerData) {
    if (in) (void)Trace_DumpSeparator(category, WTEXT("<INPUT  DEVMODE>"), in, printerData);
    (void)Trace_DumpSeparator(category, WTEXT("<OUTPUT DEVMODE>"), out, printerData);
}

// An application's device mode is taken as already spooled only when it is whole in every part
// the renderer reads: its public size, the spooled extra, the tail and the job check.
bool isSpooled(const DEVMODEW* devmode) {
    if (devmode->dmSize != kDrvPublicSize || devmode->dmDriverExtra != kJobDriverExtra) return false;
    const auto* spooled = reinterpret_cast<const DrvSpooledDevmode*>(devmode);
    return spooled->tailLength == kJobTailBytes && DevQuery_CheckJob(&spooled->dm);
}

}  // namespace

LONG Devmode_MergeForCaller(DocumentSheetHeader* header) {
    if (!header) return -1;
    header->cbOut = DWORD(kDrvShortSize);
    const DWORD mode = header->fMode;
    if (mode == 0 || !header->pdmOut) return LONG(kDrvShortSize);
    if (!(mode & (kModeOutDefault | kModeOutBuffer))) return 1;
    DddHandle* description = Ddd_Open(header->hPrinter);
    DrvDevmode* work = Devmode_Alloc(kDevmodeFullKind);
    auto* settings = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    LONG result = -1;
    int made = 0;
    WORD size = WORD(header->cbOut);
    if (description && work && settings) Mem_Free(Devmode_ForPrinter(header->hPrinter, description, work, &size, &made));
    const DEVMODEW* in = header->pdmIn;
    if (made && PrinterData_GetUpgraded(header->hPrinter, settings, description)) {
        bool ok = true;
        // An input that fails the size check is ignored: the caller gets the printer's default.
        if (in && !(mode & kModeUserDefault) && applicable(description, kFidPublicSize, in, settings))
            ok = Devmode_Merge(description, work, in, bytesOf(in), settings, header->hPrinter, kMergeRequest) == 1;
        if (ok) {
            size_t length = kDrvShortSize;
            const HGLOBAL block = GlobalHandle(header->pdmOut);
            const SIZE_T known = block ? GlobalSize(block) : 0;
            if (numberOr(work, settings, kFidFullOutput, 0) && known) {
                // Never past the block: one too small for the driver's part gets the public part.
                length = known >= kDrvShortSize ? kDrvShortSize : kDrvPublicSize;
            } else if (in && applicable(description, kFidSpecVersion, in, settings) &&
                       applicable(description, kFidPublicSize, in, settings) &&
                       (in->dmSize < kDriverExtraEnd || in->dmDriverExtra == 0)) {
                length = kDrvPublicSize;
            }
            std::memcpy(header->pdmOut, work, length);
            if (length < kDrvShortSize) header->pdmOut->dmDriverExtra = 0;
            dumpPair(kTraceMerge, in ? reinterpret_cast<DrvDevmode*>(const_cast<DEVMODEW*>(in)) : nullptr,
                     reinterpret_cast<DrvDevmode*>(header->pdmOut), settings);
            result = 1;
        }
    }
    Mem_Free(work);
    Mem_Free(settings);
    if (description) (void)Ddd_Close(description);
    return result;
}

int Devmode_BuildForJob(HANDLE printer, DddHandle* description, PrinterDataBlock* printerData,
                        const DEVMODEW* application, DrvDevmode* output) {
    int made = 0;
    WORD size = WORD(kDrvShortSize);
    Mem_Free(Devmode_ForPrinter(printer, description, output, &size, &made));
    if (!made) return -1;
    if (application && Devmode_MergeWithRules(description, output, application, bytesOf(application), printerData,
                                              printer, kMergeRequest) != 1)
        return -1;
    if (Devmode_ClampResolution(output)) {
        (void)Job_AdjustSettings(description, output, printerData);
        dumpPair(kTraceJob, application ? reinterpret_cast<DrvDevmode*>(const_cast<DEVMODEW*>(application)) : nullptr,
                 output, printerData);
    }
    return 1;
}

int PageRecord_Fill(HANDLE printer, DrvDevmode* devmode, PrinterDataBlock* printerData, WORD record[6]) {
    if (!numberOr(devmode, printerData, kFidOwnMargins, 0)) return 1;
    const WORD paper = WORD(numberOr(devmode, printerData, kFidPaperSize, 0));
    WORD form = 0;
    if (FormList_FindUsable(printer, paper, &form) != 1) return 1;
    WORD margins[4] = {};
    (void)PaperMargin_GetForForm(printer, form, numberOr(devmode, printerData, kFidStoredMargins, 0) ? 1 : 0, margins);
    record[0] = paper;
    record[1] = form;
    std::memcpy(record + 2, margins, sizeof margins);
    return 1;
}

int Job_AdjustSettings(DddHandle* description, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if (!numberOr(devmode, printerData, kFidJournalOn, 0)) return 1;
    const CfgProfile* profile = description ? description->cfgProfile : nullptr;
    auto is = [&](WORD id, INT64 value) { return numberOr(devmode, printerData, id, 0) == value; };
    auto nonZero = [&](WORD id) { return numberOr(devmode, printerData, id, 0) != 0; };
    bool noWrapper = nonZero(334) || nonZero(5203) || is(406, 1) || is(286, 2) || is(1332, 1) || nonZero(336) ||
                     nonZero(339);
    for (WORD id = 1296; id <= 1301 && !noWrapper; ++id) noWrapper = is(id, 1);
    if (!noWrapper) {
        if (is(kFidHoldCheck, 1) && !Profile_ItemFlagBit1(kFidHoldCheck, profile))
            (void)writeNumber(devmode, printerData, kFidHoldCheck, 0);
        WORD kind = 0;
        INT32 size = 0;
        UINT64 text = 0, image = 0;
        const bool stampEmpty = DrvDmaGetValue(kFidStampText, devmode, printerData, &kind, &size, &text) == 0 &&
                                (!text || !*reinterpret_cast<const WCHAR*>(UINT_PTR(text)));
        if (stampEmpty && DrvDmaGetValue(kFidStampImage, devmode, printerData, &kind, &size, &image) == 0 && image &&
            *reinterpret_cast<const WCHAR*>(UINT_PTR(image))) {
            static constexpr WCHAR kEmpty[] = WTEXT("");
            const WCHAR* empty = kEmpty;
            (void)DrvDmaSetValue(kFidStampImage, devmode, printerData, kind, INT32(sizeof kEmpty), &empty);
        }
    }
    // A locked wrapper setting is the configuration's to decide, not the job's.
    if (noWrapper && !Profile_ItemFlagBit1(kFidJournalOn, profile))
        (void)writeNumber(devmode, printerData, kFidJournalOn, 0);
    return 1;
}

int PaperMargin_GetForForm(HANDLE printer, WORD form, int useStored, WORD margins[4]) {
    for (int i = 0; i < 4; ++i) margins[i] = WORD(kMarginDefault);
    DddHandle* description = Ddd_Open(printer);
    if (!description) return -1;
    PaperMargin entry{};
    bool found = false;
    if (useStored) {
        WCHAR* path = nullptr;
        if (Ddd_GetRegistryPath(description->main, 0, &path) == 0 && path)
            found = PaperMargin_ReadValue(printer, description, path, form, &entry) == kMarginOk;
        Mem_Free(path);
    }
    if (!found) {
        MarginTable* table = PaperMargin_Load(printer);
        found = table && PaperMargin_Find(printer, table, form, &entry) == kMarginOk;
        (void)PaperMargin_Free(table);
        if (!found) found = PaperMargin_Default(&entry) == kMarginOk;
    }
    (void)Ddd_Close(description);
    if (!found) return -1;
    // The entry's order is its own: the third, fourth, first and second value.
    const int order[4] = {2, 3, 0, 1};
    for (int i = 0; i < 4; ++i) margins[i] = WORD(entry.v[order[i]]);
    return 0;
}

int DocEvent_OnCreateDc(HANDLE printer, const DEVMODEW* application, DEVMODEW** out) {
    if (!out) return -1;
    if (application && isSpooled(application)) return 1;  // the spooler keeps it
    auto* settings = static_cast<PrinterDataBlock*>(Mem_Alloc(sizeof(PrinterDataBlock)));
    DddHandle* description = settings ? Ddd_Open(printer) : nullptr;
    auto* output = description ? static_cast<DrvSpooledDevmode*>(Mem_Alloc(sizeof(DrvSpooledDevmode))) : nullptr;
    int result = -1;
    if (output && PrinterData_GetUpgraded(printer, settings, description) &&
        Devmode_BuildForJob(printer, description, settings, application, &output->dm) == 1) {
        (void)PageRecord_Fill(printer, &output->dm, settings, output->paper);
        output->userFormsInList = PaperList_UserFormsEnabled(description, settings);
        output->enforces270 = DWORD(Profile_ItemFlagBit1(kFidColorMode, description->cfgProfile));
        output->tailLength = kJobTailBytes;
        if (writeNumber(&output->dm, settings, kFidPrivateSize, kJobDriverExtra) &&
            output->dm.pub.dmDriverExtra == kJobDriverExtra) {
            *out = reinterpret_cast<DEVMODEW*>(output);
            output = nullptr;
            result = 1;
        }
    }
    Mem_Free(output);
    if (description) (void)Ddd_Close(description);
    Mem_Free(settings);
    return result;
}

INT64 JobSetting_Number(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64 otherwise) {
    return numberOr(devmode, printerData, id, otherwise);
}

bool JobSetting_Write(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id, INT64 value) {
    return writeNumber(devmode, printerData, id, value);
}

const WCHAR* JobSetting_Text(DrvDevmode* devmode, PrinterDataBlock* printerData, WORD id) {
    constexpr WORD kKindText = 6;
    WORD kind = 0;
    INT32 size = 0;
    UINT64 v = 0;
    if (DrvDmaGetValue(id, devmode, printerData, &kind, &size, &v) != 0 || kind != kKindText) return nullptr;
    return reinterpret_cast<const WCHAR*>(UINT_PTR(v));
}
