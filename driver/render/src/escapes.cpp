// The escape receiver: standard escapes, and the private codes of the user-interface half.
#include "escapes.h"

#include <cstring>
#include <utility>

#include "app_escape.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "doc_control.h"
#include "draw_modes.h"
#include "fax_job.h"
#include "drvdevmode.h"
#include "drvhelpers.h"
#include "drvhelpers.h"
#include "drvmem.h"
#include "drvpdev.h"
#include "drvservices.h"
#include "page_forms.h"
#include "page_settings.h"
#include "page_transform.h"
#include "priv_blocks.h"
#include "rd_settings.h"
#include "render_services.h"
#include "sheets.h"

namespace {

inline constexpr ULONG kFailed = 0xFFFFFFFFu;
inline constexpr WORD kEntryCopyLimit = 4;
inline constexpr WORD kLockBit = 0x10;
inline constexpr ULONG kAppControl = 4209, kAppBand = 4210, kAppColour = 4211, kAppLayout = 4212, kAppBlock = 4216;
inline constexpr DWORD kJobOpenBits = kJobDocStarted | kJobBegun | kJobSideOpen;

bool locked(const DrvPdev* p) { return (p->jobLayout.jobBlockLock & kLockBit) != 0; }

DWORD readU32(const void* p) {
    DWORD v;
    std::memcpy(&v, p, 4);
    return v;
}
void writeU32(void* p, DWORD v) { std::memcpy(p, &v, 4); }

// A text from an application that reaches the job header keeps no character that could end a
// job-control line or its quoted value.
void cleanWide(WCHAR* text, size_t units) {
    size_t o = 0;
    for (size_t i = 0; i < units && text[i]; ++i)
        if (text[i] >= 0x20 && text[i] != 0x7F && text[i] != WCHAR('"')) text[o++] = text[i];
    for (; o < units; ++o) text[o] = 0;
}

// A per-copy header: job-control lines and nothing that could smuggle a line of its own in
// but their line ends and the universal exit that opens them.
bool headerTextOk(const BYTE* text, DWORD length) {
    static const char kUel[] = "\x1B%-12345X";
    for (DWORD i = 0; i < length; ++i) {
        const BYTE b = text[i];
        if (b == 0x1B) {
            if (length - i < sizeof kUel - 1 || std::memcmp(text + i, kUel, sizeof kUel - 1) != 0) return false;
            i += sizeof kUel - 2;
        } else if ((b < 0x20 && b != '\r' && b != '\n') || b == 0x7F) {
            return false;
        }
    }
    return true;
}

ULONG replaceBlock(PrivateBlock* block, ULONG size, const void* in) {
    if (block->data) GlobalFree(block->data);
    block->data = nullptr;
    block->size = 0;
    auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, size ? size : 1));
    if (!copy) return kFailed;
    std::memcpy(copy, in, size);
    block->data = copy;
    block->size = size;
    return 1;
}

float dots(LONG master, LONG dpi) { return float(Units_XlToDots(master, dpi)); }
LONG tenthsToXl(LONG tenths) { return Units_MicronsToXl(tenths * 100); }

ULONG overlayQuery(DrvPdev* pdev, ULONG inSize, const void* in, ULONG outSize, void* out) {
    if (!out || outSize != kOverlayQuerySize) return kFailed;
    DWORD flags[3] = {};
    float area[8] = {};
    const DWORD event = inSize == 4 && in ? readU32(in) : 0;
    if ((pdev->jobFlags & kJobOpenBits) == kJobOpenBits) {
        const JobLayout& l = pdev->jobLayout;
        const DWORD n = pdev->pageState.pagesPerSheet;
        if (n == 0) return kFailed;
        const DWORD count = pdev->counters.pageCount, side = pdev->counters.physicalPages;
        const DWORD ready = !l.skipBlankBack || (pdev->jobFlags & kJobPageOpen) ? 1 : 0;
        DWORD countUsed, sideUsed, page, back;
        if (event == 0) {
            countUsed = count + 1;
            page = 1;
            if (countUsed % n == 0) sideUsed = side + 1, back = ready;
            else sideUsed = side, back = 0;
        } else {
            countUsed = count;
            page = 0;
            if (count % n == 0) sideUsed = side, back = !ready;
            else sideUsed = side + 1, back = 1;
        }
        page = page && l.stampOnPages && (!l.stampFirstPageOnly || countUsed == 1);
        DWORD jobData = 0;
        if (back) {
            jobData = l.jobDataWanted;
            back = l.stampOnBacks && (!l.stampFirstPageOnly || sideUsed == 1);
        }
        flags[0] = back;
        flags[1] = page;
        flags[2] = jobData;
        const PageForm& d = pdev->documentForm;
        LONG left = d.left, top = d.top, right = d.right, bottom = d.bottom;
        if (page) {
            const SheetLayout& s = pdev->pageState.document;
            const LONG ml = s.marginLeft - s.offsetX, mr = s.marginRight - s.offsetX;
            const LONG mt = s.marginTop - s.offsetY, mb = s.marginBottom - s.offsetY;
            if (!pdev->pageState.landscape) {
                left += tenthsToXl(ml), right -= tenthsToXl(mr), top += tenthsToXl(mt), bottom -= tenthsToXl(mb);
            } else {
                left += tenthsToXl(mb), right -= tenthsToXl(mt), top += tenthsToXl(ml), bottom -= tenthsToXl(mr);
            }
        }
        const LONG dpi = Pdev_GetSetting16(pdev, kSetResolution);
        const PageForm& o = pdev->outputForm;
        const float a[8] = {dots(left, dpi),   dots(top, dpi),   dots(right, dpi),   dots(bottom, dpi),
                            dots(o.left, dpi), dots(o.top, dpi), dots(o.right, dpi), dots(o.bottom, dpi)};
        std::memcpy(area, a, sizeof area);
        // A sheet that lies turned has the output area's axes exchanged.
        if (Sheet_IsRotated(pdev)) {
            std::swap(area[4], area[5]);
            std::swap(area[6], area[7]);
        }
    }
    BYTE* o = static_cast<BYTE*>(out);
    std::memcpy(o, flags, sizeof flags);
    std::memcpy(o + 12, area, sizeof area);
    return 1;
}

ULONG origin(DrvPdev* pdev, ULONG inSize, const void* in) {
    if (inSize != 8 || !in) return 1;
    INT32 xy[2];
    std::memcpy(xy, in, sizeof xy);
    if (!(pdev->jobFlags & kJobPageOpen) && Doc_BeginPage(pdev)) return kFailed;
    if (PageOut_FlushImages(pdev, 0)) return kFailed;
    PageMatrix m{};
    if (Matrix_ForOrigin(pdev, &m, xy[0], xy[1], Sheet_IsRotated(pdev))) return kFailed;
    if (!pdev->drawState || GState_SetTransform(pdev->drawState, m.m)) return kFailed;
    return GState_ResetClip(pdev->drawState) ? kFailed : 1;
}

inline constexpr DWORD kPartSizes[5] = {128, 64, 522, 22, 12};
inline constexpr DWORD kPartOffsets[5] = {16, 144, 208, 732, 754};

ULONG readJobData(DrvPdev* pdev, ULONG outSize, void* out) {
    if (!out || outSize != kPrintInfoSize) return kFailed;
    BYTE* o = static_cast<BYTE*>(out);
    std::memset(o, 0, kPrintInfoSize);
    auto* data = static_cast<JobDataRecord*>(pdev->jobData);
    const JobLayout& l = pdev->jobLayout;
    if (!data) {
        const WORD side = pdev->counters.physicalPages;
        std::memcpy(o + 730, &side, 2);
        return kFailed;
    }
    writeU32(o, l.jobDataWanted);
    std::memcpy(o + 4, l.jobDataValues, sizeof l.jobDataValues);
    static constexpr int kValueOfPart[5] = {0, 1, 2, 4, 5};
    for (int i = 0; i < 5; ++i) {
        if (l.jobDataValues[kValueOfPart[i]] == -1) continue;
        if (i == 2) {
            std::memcpy(o + kPartOffsets[i], l.documentName, 520);
        } else if (data->parts[i]) {
            std::memcpy(o + kPartOffsets[i], data->parts[i], kPartSizes[i]);
        }
    }
    const WORD side = WORD(pdev->counters.physicalPages + 1);
    std::memcpy(o + 730, &side, 2);
    return 1;
}

// The owner text of a job-data record: the sender's, or one the printer's settings name.
const WCHAR* ownerChoice(DrvPdev* pdev, const WCHAR* input) {
    DrvDevmode* dm = &pdev->devmode;
    PrinterDataBlock* pd = pdev->printerData;
    auto eff = [&](WORD id) { return Setting_GetEffective(dm, pd, id); };
    // A name the settings do not hold reads as empty: the sender's name stands for it.
    auto text = [&](WORD id) {
        const WCHAR* t = Pdev_GetSettingText(pdev, id);
        return t && t[0] ? t : input;
    };
    const bool capability = Ddd_HasCapability(pdev->ddd, CapBit(kCapOwnerFromSetting)) != 0;
    const INT64 sw = eff(kSetOwnerSwitch);
    if (!capability) {
        if (eff(sw ? kSetOwnerKindB : kSetOwnerKindA) != 7) return input;
        if (sw == 0) return text(kSetOwnerNameA);
        if (sw == 1) return text(kSetOwnerNameB);
        return input;
    }
    if (sw) {
        if (eff(kSetOwnerForcedB) == 1) return text(kSetOwnerNameForced);
        if (eff(kSetOwnerKindB) == 7) return text(kSetOwnerNameB);
        return input;
    }
    if (eff(kSetOwnerForcedA) == 1) return text(kSetOwnerNameForced);
    if (eff(kSetOwnerKindA) == 7) return text(kSetOwnerNameA);
    return input;
}

ULONG writeJobData(DrvPdev* pdev, ULONG inSize, const void* in) {
    if (!in || inSize != kPrintInfoSize) return kFailed;
    if (locked(pdev)) return 1;
    auto* data = static_cast<JobDataRecord*>(pdev->jobData);
    if (!data) {
        data = static_cast<JobDataRecord*>(GlobalAlloc(GPTR, sizeof(JobDataRecord)));
        if (!data) return kFailed;
        pdev->jobData = data;
    }
    const BYTE* b = static_cast<const BYTE*>(in);
    for (int i = 0; i < 5; ++i) {
        WORD first;
        std::memcpy(&first, b + kPartOffsets[i], 2);
        if (!first) continue;
        if (!data->parts[i]) data->parts[i] = static_cast<BYTE*>(GlobalAlloc(GPTR, kPartSizes[i]));
        if (!data->parts[i]) return kFailed;
        if (i == 1) {
            WCHAR sent[33] = {};
            std::memcpy(sent, b + kPartOffsets[i], 64);
            const WCHAR* chosen = ownerChoice(pdev, sent);
            WCHAR name[32] = {};
            for (size_t k = 0; k < 31 && chosen[k]; ++k) name[k] = chosen[k];
            std::memcpy(data->parts[i], name, 64);
        } else {
            std::memcpy(data->parts[i], b + kPartOffsets[i], kPartSizes[i]);
        }
        // Texts that the job header may carry: the user name and the document name.
        if (i == 1 || i == 2) cleanWide(reinterpret_cast<WCHAR*>(data->parts[i]), kPartSizes[i] / sizeof(WCHAR));
    }
    return 1;
}

ULONG copyRecords(DrvPdev* pdev, ULONG inSize, const void* in) {
    if (!in || inSize < 16) return kFailed;
    if (locked(pdev)) return 1;
    const BYTE* b = static_cast<const BYTE*>(in);
    const DWORD count = readU32(b), width = readU32(b + 4);
    // The block comes from any application: its slots and offsets must lie inside it.
    const UINT64 need = 16 + UINT64(count) * width + UINT64(count) * 4;
    if (width < 4 || need > inSize) return kFailed;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* slot = b + 16 + size_t(i) * width;
        const DWORD length = readU32(slot);
        if (length > width - 4 || !headerTextOk(slot + 4, length)) return kFailed;
    }
    const size_t bytes = sizeof(JobHeaderTable) + size_t(count) * width + size_t(count) * 4;
    auto* table = static_cast<JobHeaderTable*>(GlobalAlloc(GPTR, bytes));
    if (!table) return kFailed;
    table->count = count;
    table->width = width;
    table->entries = reinterpret_cast<BYTE*>(table + 1);
    table->values = reinterpret_cast<DWORD*>(table->entries + size_t(count) * width);
    std::memcpy(table->entries, b + 16, size_t(count) * width);
    std::memcpy(table->values, b + 16 + size_t(count) * width, size_t(count) * 4);
    if (pdev->jobHeaderTable) GlobalFree(pdev->jobHeaderTable);
    pdev->jobHeaderTable = table;
    return 1;
}

ULONG faxData(DrvPdev* pdev, ULONG inSize, const void* in) {
    if (!in) return 0;
    if (locked(pdev)) return 1;
    return Fax_SetDestinations(pdev, inSize, in) ? kFailed : 1;
}

ULONG standardOrQuery(DrvPdev* pdev, ULONG code, bool query) {
    switch (code) {
    case SETCOPYCOUNT: return pdev && Setting_GetEffective(&pdev->devmode, pdev->printerData, kSetCopyCountLocked) ? 0 : 999;
    case GETTECHNOLOGY: return kAppControl;
    case kAppControl: return 1;
    case kAppBand: return ULONG(AppEscape_Band(pdev, 0, nullptr, true));
    case kAppColour: return ULONG(AppEscape_ColourMode(pdev, 0, nullptr, true));
    case kAppLayout: return ULONG(AppEscape_Layout(pdev, 0, nullptr, 0, nullptr, true));
    case kAppBlock: return ULONG(AppEscape_StoreBlock(pdev, 0, nullptr, true));
    default: break;
    }
    (void)query;
    return (code >= kEscOverlayQuery && code <= kEscBlock31) || code == kEscPaperRegion ? 1 : 0;
}

bool isPrivate(ULONG code) {
    switch (code) {
    case kEscOverlayQuery: case kEscReadDevmode: case kEscStampBracket: case kEscOrigin: case kEscWriteDevmode:
    case kEscReadJobData: case kEscWriteJobData: case kEscInfoBracket: case kEscFaxFlag: case kEscPageCounter:
    case kEscWritePrinterData: case kEscPageRecord: case kEscUiStarted: case kEscBlockBracket:
    case kEscDocumentName: case kEscFaxData: case kEscCopyRecords: case kEscReadExtState: case kEscWriteExtState:
    case kEscJobActive: case kEscSharedWarning: case kEscDocRecord: case kEscBlockD: case kEscReadBlock:
    case kEscBlockF: case kEscValue8: case kEscBlock31: case kEscPaperRegion: return true;
    default: return false;
    }
}

}  // namespace

ULONG Drv_Escape(SURFOBJ* surface, ULONG escape, ULONG inSize, PVOID in, ULONG outSize, PVOID out) {
    if (!surface) return kFailed;
    auto* pdev = reinterpret_cast<DrvPdev*>(surface->dhpdev);
    if (escape == QUERYESCSUPPORT) {
        if (!in || inSize < 2) return kFailed;
        WORD queried;
        std::memcpy(&queried, in, 2);
        if (isPrivate(queried)) return 1;
        switch (queried) {
        case SETCOPYCOUNT: case GETTECHNOLOGY: case kAppControl: case kAppBand: case kAppColour: case kAppLayout:
        case kAppBlock: return standardOrQuery(Pdev_IsValid(pdev) ? pdev : nullptr, queried, true);
        default: return 0;
        }
    }
    if (!Pdev_IsValid(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const ULONG code = escape & 0xFFFF;
    const BYTE* input = static_cast<const BYTE*>(in);
    switch (code) {
    case SETCOPYCOUNT: {
        if (Setting_GetEffective(&pdev->devmode, pdev->printerData, kSetCopyCountLocked)) return kFailed;
        if (!in || inSize < 4) return kFailed;
        const DWORD wanted = readU32(in);
        const WORD limit = WORD(Ddd_GetNumber(pdev->dddMain, kEntryCopyLimit, 2, 0));
        if (limit) pdev->copies = wanted > limit ? limit : wanted;
        if (pdev->copies < 1) pdev->copies = 1;
        if (out && outSize >= 4) writeU32(out, pdev->copies);
        (void)Pdev_SetSetting16(pdev, kSetCopies, SHORT(pdev->copies));  // the count stands either way
        return 1;
    }
    case GETTECHNOLOGY:
        if (!in || !out) return 0;
        if (outSize <= 4) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        std::memcpy(out, "PCL6", 5);
        return 1;
    case kAppControl: return ULONG(AppEscape_Control(pdev, inSize, in, outSize, out));
    case kAppBand: return ULONG(AppEscape_Band(pdev, inSize, in, false));
    case kAppColour: return ULONG(AppEscape_ColourMode(pdev, inSize, in, false));
    case kAppLayout: return ULONG(AppEscape_Layout(pdev, inSize, in, outSize, out, false));
    case kAppBlock: return ULONG(AppEscape_StoreBlock(pdev, inSize, in, false));
    case kEscOverlayQuery: return overlayQuery(pdev, inSize, in, outSize, out);
    case kEscReadDevmode:
        if (!out || outSize != sizeof(DrvDevmode)) return kFailed;
        std::memcpy(out, &pdev->devmode, sizeof(DrvDevmode));
        return 1;
    case kEscStampBracket:
    case kEscInfoBracket: {
        const bool stamp = code == kEscStampBracket;
        if (out && outSize == 4) writeU32(out, stamp ? DWORD(Draw_IsSuppressed(pdev)) : pdev->jobDataDrawing);
        if (in && inSize == 4) {
            const DWORD on = readU32(in) == 1;
            if (Draw_SetModes(pdev, stamp ? on : 0, stamp ? 0 : on)) return kFailed;
        }
        return 1;
    }
    case kEscOrigin: return origin(pdev, inSize, in);
    case kEscWriteDevmode:
        if (!in || inSize != sizeof(DrvDevmode)) return kFailed;
        if (!locked(pdev)) {
            std::memcpy(&pdev->devmode, in, sizeof(DrvDevmode));
            (void)PageSettings_Read(pdev);  // the next pages read the device mode given
        }
        return 1;
    case kEscReadJobData: return readJobData(pdev, outSize, out);
    case kEscWriteJobData: return writeJobData(pdev, inSize, in);
    case kEscFaxFlag:
        if (!out || outSize < 4) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        writeU32(out, pdev->jobLanguageFlag);
        return 1;
    case kEscPageCounter:
        if (out && outSize >= 4) writeU32(out, pdev->counters.physicalPages);
        return 1;
    case kEscWritePrinterData:
        if (!in || inSize != sizeof(PrinterDataBlock)) return kFailed;
        if (!locked(pdev) && pdev->printerData) {
            std::memcpy(pdev->printerData, in, sizeof(PrinterDataBlock));
            (void)PageSettings_Read(pdev);  // the tray selection in effect follows the printer's
        }
        return 1;
    case kEscPageRecord: {
        if (!in || inSize != kPageRecordSize) return kFailed;
        WORD r[5];
        std::memcpy(r, in, sizeof r);
        if (r[0] == pdev->tail.formCode)
            pdev->pageMargins = PageMargins{pdev->tail.left, pdev->tail.right, pdev->tail.top, pdev->tail.bottom,
                                            pdev->tail.formCode};
        else
            pdev->pageMargins = PageMargins{r[1], r[2], r[3], r[4], r[0]};
        return 1;
    }
    case kEscUiStarted:
        pdev->resetDuringJob = 1;
        return 1;
    case kEscBlockBracket: {
        if (!in || inSize < 2) return kFailed;
        WORD v;
        std::memcpy(&v, in, 2);
        if (v == 0) {
            const bool open = (pdev->jobFlags & kJobDocStarted) && !(pdev->jobFlags & kJobBegun);
            if (!open) pdev->jobLayout.jobBlockLock |= kLockBit;
        } else if (v == 1) {
            pdev->jobLayout.jobBlockLock &= WORD(~kLockBit);
            pdev->jobSettingsWord |= 1;
        }
        return 1;
    }
    case kEscDocumentName:
        if (!in || inSize < 2 || (input[0] == 0 && input[1] == 0)) return kFailed;
        if (locked(pdev)) return 1;
        {
            WCHAR* name = pdev->jobLayout.documentName;
            const size_t units = inSize / sizeof(WCHAR) < kDocNameMax ? inSize / sizeof(WCHAR) : kDocNameMax;
            std::memset(name, 0, sizeof pdev->jobLayout.documentName);
            std::memcpy(name, in, units * sizeof(WCHAR));
            cleanWide(name, kDocNameMax + 1);
        }
        return 1;
    case kEscFaxData: return faxData(pdev, inSize, in);
    case kEscCopyRecords: return copyRecords(pdev, inSize, in);
    case kEscReadExtState: {
        if (!out || outSize != 12) return kFailed;
        BYTE* o = static_cast<BYTE*>(out);
        writeU32(o, pdev->extState.extEnabled);
        writeU32(o + 4, pdev->extState.colourModeActive);
        std::memcpy(o + 8, &pdev->extState.colourMode, 2);
        o[10] = o[11] = 0;
        return 1;
    }
    case kEscWriteExtState:
        if (!in || inSize != 12) return kFailed;
        pdev->extState.extEnabled = readU32(input);
        pdev->extState.colourModeActive = readU32(input + 4);
        std::memcpy(&pdev->extState.colourMode, input + 8, 2);
        return 1;
    case kEscJobActive: {
        if (!out || outSize != 4) return kFailed;
        const bool open = (pdev->jobFlags & kJobDocStarted) != 0;
        if (pdev->resetDuringJob) {
            writeU32(out, open ? 0 : 1);
            return 1;
        }
        writeU32(out, open ? 1 : 0);
        return open ? 1 : kFailed;
    }
    case kEscSharedWarning:
        if (!in || inSize != 4) return kFailed;
        pdev->jobLayout.value502B = readU32(in);
        return 1;
    case kEscDocRecord:
        if (!in || inSize != kDocRecordSize) return kFailed;
        std::memcpy(pdev->block502C, in, kDocRecordSize);
        return 1;
    case kEscBlockD:
    case kEscBlockF:
    case kEscBlock31: {
        if (!in) return kFailed;
        if (locked(pdev)) return 1;  // the sender counts on locked blocks answering success
        PrivateBlock* block = code == kEscBlockD ? &pdev->block502D : code == kEscBlockF ? &pdev->block502F
                                                                                           : &pdev->block5031;
        return replaceBlock(block, inSize, in);
    }
    case kEscReadBlock: {
        if (!in || inSize != 2 || !out) return kFailed;
        WORD selector;
        std::memcpy(&selector, in, 2);
        if (selector == 0 && outSize == 4) {
            writeU32(out, pdev->block5031.size);
            return 1;
        }
        if (selector == 1 && pdev->block5031.data && outSize == pdev->block5031.size) {
            std::memcpy(out, pdev->block5031.data, outSize);
            return 1;
        }
        return kFailed;
    }
    case kEscValue8:
        if (!in || inSize != 8) return kFailed;
        std::memcpy(pdev->jobLayout.value5030, in, 8);
        return 1;
    case kEscPaperRegion: {
        if (!in || inSize < 1) return kFailed;
        const BYTE region = input[0];
        const bool byCountry = Ddd_HasCapability(pdev->ddd, CapBit(kCapCountryPaper)) != 0;
        const DWORD own = DWORD(Locale_GetPaperRegion(byCountry ? 1 : 0));
        if (region == 1 || region == 2) pdev->paperRegion = region;
        // An output paper that is only the description's default is built again when the
        // sender's region is not the renderer's; one the user or the document named stays.
        if (pdev->outputForm.fromDefault == 1 && own != region)
            return Form_RebuildDefaultOutput(pdev) ? kFailed : 1;
        return 1;
    }
    default: return 0;
    }
}
