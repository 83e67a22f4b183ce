// The fax job: its settings and destination list, the cover sheet page and the blocks it
// carries, and the broadcast that repeats the held document for every destination.
#include "fax_job.h"

#include <winspool.h>

#include <cstring>

#include "cover_data.h"
#include "cover_file.h"
#include "ddd_access.h"
#include "ddd_settings.h"
#include "doc_control.h"
#include "drvdma.h"
#include "drvmem.h"
#include "fax_file.h"
#include "faxlines.h"
#include "held_replay.h"
#include "job_stream.h"
#include "page_setup.h"
#include "rd_settings.h"
#include "render_services.h"
#include "sheet_layout.h"
#include "sheets.h"
#include "spool_writer.h"
#include "stream_copy.h"
#include "wtext.h"

namespace {

inline constexpr WORD kSetFaxText374 = 374;
inline constexpr WORD kSetFaxCoverOn = 376;
inline constexpr WORD kSetFaxCoverKind = 377;
inline constexpr WORD kSetFaxCoverAlternative = 379;
inline constexpr WORD kSetFaxDestinations = 380;
inline constexpr WORD kSetFaxDialOption = 4111;
inline constexpr WORD kSetFaxPrefixA = 5141, kSetFaxPrefixAFlag = 5142;
inline constexpr WORD kSetFaxPrefixB = 5143, kSetFaxPrefixBFlag = 5144, kSetFaxNoPrefixFlag = 5145;
inline constexpr WORD kSetCoverVariant = 1804, kSetCoverShortText = 1805, kSetCoverAltName = 1806;
inline constexpr WORD kSetCoverLabel1 = 1807, kSetCoverLabel2 = 1808, kSetCoverDialPrefix = 1809;
inline constexpr WORD kSetCoverText1820 = 1820, kSetCoverMessage = 1821, kSetCoverText1822 = 1822,
                      kSetCoverText1823 = 1823;
inline constexpr WORD kCoverPaperCode = 9;
inline constexpr WORD kCoverResolution = 600;
inline constexpr BYTE kCoverColourMode = 1;
inline constexpr DWORD kSenderOffset = 18, kSenderTextOffset = 100;

bool aborted(const DrvPdev* p) { return (p->jobFlags & kJobAborted) != 0; }

// A text setting into a field of `units` characters; a setting that fills the field keeps no
// terminator, as the device mode holds it.
template <size_t N>
void copySetting(DrvPdev* pdev, WORD id, WCHAR (&out)[N]) {
    std::memset(out, 0, sizeof out);
    const WCHAR* text = Pdev_GetSettingText(pdev, id);
    for (size_t i = 0; text && i < N && text[i]; ++i) out[i] = text[i];
}

// A text of the list's head, cut to its field and always terminated.
template <size_t N>
void copyHeadText(const BYTE* head, DWORD offset, WCHAR (&out)[N]) {
    std::memcpy(out, head + offset, sizeof out);
    out[N - 1] = 0;
}

}  // namespace

// --- settings and destinations ---

int Fax_ReadSettings(DrvPdev* pdev) {
    if (!pdev) return -1;
    FaxState& f = pdev->fax;
    f.coverOnly = Pdev_GetSetting16(pdev, kSetFaxCoverOnly) == 1;
    f.coverOn = Pdev_GetSetting16(pdev, kSetFaxCoverOn) == 1;
    f.coverKind = !f.coverOn ? kFaxCoverNone : Pdev_GetSetting16(pdev, kSetFaxCoverKind) == 0 ? kFaxCoverFile
                                                                                              : kFaxCoverBuilt;
    f.destinations = Pdev_GetSetting16(pdev, kSetFaxDestinations);
    f.broadcast = Pdev_GetSetting16(pdev, kSetFaxCoverAlternative) == 0 && f.destinations >= 2 && f.coverOn &&
                  !f.coverOnly;
    f.option1800 = Pdev_GetSetting16(pdev, kSetDelayedFax) == 1;
    return 0;
}

int Fax_SetDestinations(DrvPdev* pdev, DWORD size, const void* block) {
    if (!pdev || size == 0 || !block) return -1;
    return pdev->jobLanguageFlag ? Fax_LoadDestinations(pdev, size, block) : 0;
}

int Fax_LoadDestinations(DrvPdev* pdev, DWORD size, const void* block) {
    if (!pdev) return -1;
    (void)Fax_ReadSettings(pdev);
    (void)Fax_FreeDestinations(pdev);
    // Only a whole DFAX001 list is taken: its count must fit the bytes that came with it.
    HANDLE printer = pdev->spoolWriter && pdev->spoolWriter->printer ? pdev->spoolWriter->printer : pdev->printer;
    pdev->faxList = FaxSendList_Get(printer, size, static_cast<const BYTE*>(block), nullptr);
    return pdev->faxList ? 0 : -1;
}

int Fax_FreeDestinations(DrvPdev* pdev) {
    if (!pdev) return -1;
    (void)Mem_FreeIf(pdev->faxList);
    pdev->faxList = nullptr;
    return 0;
}

int Fax_GetDestination(DrvPdev* pdev, WORD index, FaxDestination* out) {
    if (!pdev || !out || !pdev->faxList) return -1;
    std::memset(out, 0, sizeof *out);
    const BYTE* list = static_cast<const BYTE*>(pdev->faxList);
    if (!DfaxBlock_CopyAddress(list, index, reinterpret_cast<BYTE*>(&out->address))) return -1;
    copyHeadText(list, kSenderOffset, out->sender);
    copyHeadText(list, kSenderTextOffset, out->senderText);
    return 0;
}

int Fax_ReadDialSettings(DrvPdev* pdev, FaxDialSettings* out) {
    if (!pdev || !out) return -1;
    std::memset(out, 0, sizeof *out);
    out->setting4111 = Pdev_GetSetting16(pdev, kSetFaxDialOption);
    copySetting(pdev, kSetFaxPrefixA, out->prefixA);
    out->prefixA[5] = 0;
    out->flagA = Pdev_GetSetting16(pdev, kSetFaxPrefixAFlag);
    copySetting(pdev, kSetFaxPrefixB, out->prefixB);
    out->prefixB[5] = 0;
    out->flagB = Pdev_GetSetting16(pdev, kSetFaxPrefixBFlag);
    out->flagC = Pdev_GetSetting16(pdev, kSetFaxNoPrefixFlag);
    return 0;
}

int Fax_ReadCoverSettings(DrvPdev* pdev, CoverSettings* out) {
    if (!pdev || !out) return -1;
    std::memset(out, 0, sizeof *out);
    out->variant = Pdev_GetSetting16(pdev, kSetCoverVariant);
    copySetting(pdev, kSetCoverShortText, out->shortText);
    // The alternative name stands for the recipient only where one sheet serves several.
    out->alternative = pdev->fax.destinations >= 2 ? Pdev_GetSetting16(pdev, kSetFaxCoverAlternative) : 0;
    copySetting(pdev, kSetCoverAltName, out->altName);
    out->labelSwitch1 = Pdev_GetSetting16(pdev, kSetCoverLabel1);
    out->labelSwitch2 = Pdev_GetSetting16(pdev, kSetCoverLabel2);
    out->dialPrefix = Pdev_GetSetting16(pdev, kSetCoverDialPrefix);
    copySetting(pdev, kSetCoverText1820, out->text1820);
    copySetting(pdev, kSetCoverMessage, out->message);
    copySetting(pdev, kSetCoverText1822, out->text1822);
    copySetting(pdev, kSetCoverText1823, out->text1823);
    return 0;
}

int Fax_ReadCoverPaper(DrvPdev* pdev, SheetLayout* layout, BYTE* codeOut, float* sizeOut) {
    if (!pdev || !layout || !pdev->dddMain) return -1;
    DddValue* record = nullptr;
    if (Ddd_GetRecord(0, pdev->dddMain, pdev->dddSecondary, kDddKindPaper, kCoverPaperCode, 0, &record) || !record)
        return -1;
    WORD width = 0, height = 0, printW = 0, printH = 0;
    DddPair first{}, second{};
    const bool ok = record->kind == kDddKindPaper && DddValue_GetType10Data(record, &width, &height) == 0 &&
                    DddValue_GetType10Margins(record, &printW, &printH) == 0 && printW <= width && printH <= height;
    const bool margins = ok && DddValue_GetType10Lists(record, &first, &second) == 0;
    const BYTE code = ok ? reinterpret_cast<const DddPaper*>(record)->form : 0;
    (void)DddValue_Free(&record, -1);  // read only
    if (!ok) return -1;
    *layout = SheetLayout{};
    layout->paperCode = kCoverPaperCode;
    layout->paperWidth = width;
    layout->paperHeight = height;
    layout->printWidth = printW;
    layout->printHeight = printH;
    layout->offsetX = WORD((width - printW + 1) / 2);
    layout->offsetY = WORD((height - printH + 1) / 2);
    if (margins) {
        layout->marginLeft = first.a, layout->marginTop = first.b;
        layout->marginRight = second.a, layout->marginBottom = second.b;
    }
    layout->trayFits = 1;
    if (codeOut) *codeOut = code;
    if (sizeOut) sizeOut[0] = sizeOut[1] = 0;
    return 0;
}

void Fax_CopySettings(DrvDevmode* target, DrvDevmode* source) {
    if (!target || !source) return;
    for (WORD id : {kSetFaxCoverOn, kSetFaxCoverKind, kSetFaxCoverAlternative, kSetFaxDestinations, kSetFaxCoverOnly}) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(id, source, nullptr, &kind, &size, &value) == 0)
            (void)DrvDmaSetValue(id, target, nullptr, kind, size, &value);  // a refused value keeps the target's
    }
    for (WORD id : {kSetFaxText374, kSetFaxDataFile}) {
        WORD kind = 0;
        INT32 size = 0;
        UINT64 value = 0;
        if (DrvDmaGetValue(id, source, nullptr, &kind, &size, &value) || !value) continue;
        const auto* text = reinterpret_cast<const WCHAR*>(value);
        INT32 n = 0;
        while (n < size / INT32(sizeof(WCHAR)) && text[n]) ++n;
        (void)DrvDmaSetValue(id, target, nullptr, kind, (n + 1) * INT32(sizeof(WCHAR)), &text);
    }
}

int Fax_DeleteCoverFile(DrvPdev* pdev) {
    if (!pdev) return -1;
    const WCHAR* file = Pdev_GetSettingText(pdev, kSetFaxDataFile);
    if (!file || !file[0] || !FaxFile_IsOurs(file)) return 0;
    return DeleteFileW(file) ? 0 : -1;
}

int Fax_PrepareBroadcast(DrvPdev* pdev) {
    if (!pdev) return -1;
    FaxState& f = pdev->fax;
    if (SheetLayout_FromOutput(pdev, &pdev->devmode, &f.output)) return -1;
    return BeginPage_MediaSize(pdev, &f.output, &f.outputCode, f.outputSize) ? -1 : 0;
}

// --- the cover sheet page ---

int Fax_PrintCoverSheet(DrvPdev* pdev, const FaxDestination* destination) {
    if (!pdev || !destination) return -1;
    const FaxState& f = pdev->fax;
    PageState cover = pdev->pageState;
    int rc = Fax_ReadCoverPaper(pdev, &cover.document, nullptr, nullptr);
    cover.pagesPerSheet = 1;
    cover.scaleOn = 0;
    cover.scalePercent = 100;
    BYTE code = 0;
    float size[2] = {0, 0};
    if (rc == 0) {
        if (f.coverOnly || f.coverKind == kFaxCoverBuilt) {
            rc = Fax_ReadCoverPaper(pdev, &cover.output, &code, size);
        } else if (f.broadcast) {
            cover.output = f.output;
            code = f.outputCode;
            size[0] = f.outputSize[0], size[1] = f.outputSize[1];
        } else {
            cover.output = pdev->pageState.output;
            rc = BeginPage_MediaSize(pdev, &cover.output, &code, size);
        }
    }
    pdev->jobFlags |= kJobSideOpen;
    const PageState job = pdev->pageState;
    const WORD resolutionX = pdev->resolutionX, resolutionY = pdev->resolutionY;
    if (rc == 0) {
        rc |= Page_WriteBegin(pdev, kCoverColourMode, 0, code, size);
        rc |= Page_WriteSrComment(pdev);
        pdev->jobFlags |= kJobPageOpen;
        (void)Job_LogPageEvent(pdev, kEventStartPage);  // a comment that fails leaves the page whole
    }
    if (rc == 0 && f.coverKind == kFaxCoverBuilt) rc |= Stream_WritePreparedBlock(pdev);
    if (rc == 0) {
        pdev->pageState = cover;
        rc |= Page_SetTransform(pdev);
        if (rc == 0 && f.coverKind == kFaxCoverFile) rc |= Stream_CopyFile(pdev);
        pdev->resolutionX = pdev->resolutionY = kCoverResolution;
        if (rc == 0) rc |= Page_SetTransform(pdev);
        if (rc == 0) rc |= Stream_WriteDrawingBlock(pdev, destination);
    }
    if (rc == 0) {
        (void)Job_LogPageEvent(pdev, kEventEndLogical);
        pdev->jobFlags &= ~(kJobPageOpen | kJobSetupPending);
        rc |= Page_WriteEnd(pdev);
        rc |= Page_StoreSheetEnd(pdev);
        (void)Job_LogPageEvent(pdev, kEventEndPhysical);
    }
    pdev->pageState = job;
    pdev->resolutionX = resolutionX, pdev->resolutionY = resolutionY;
    pdev->jobFlags &= ~(kJobSideOpen | kJobPageOpen);
    if (rc) {
        // A fax whose cover sheet cannot be printed is not sent: the document ends here, back
        // through the session that began the sheet.
        (void)Doc_Abort(pdev);
        return -1;
    }
    return 0;
}

// --- the broadcast ---

int Fax_SendToAllDestinations(DrvPdev* pdev) {
    if (!pdev) return -1;
    const FaxState& f = pdev->fax;
    auto* destination = static_cast<FaxDestination*>(Mem_Alloc(sizeof(FaxDestination)));
    if (!destination) return -1;
    // Every destination's job writes its transforms afresh.
    const DWORD caching = pdev->drawState ? GState_SetCellSwitch(pdev->drawState, 0) : 0;
    int rc = 0;
    for (WORD i = 0; i < f.destinations && !aborted(pdev); ++i) {
        // A destination the list does not hold gets no job: a fax without its number would go
        // nowhere, or to the number of another.
        if (f.coverOn && Fax_GetDestination(pdev, i, destination)) {
            rc = -1;
            continue;
        }
        if (i > 0 && Pdev_OpenRawJob(pdev, pdev->printer, pdev->jobLayout.documentName)) {
            rc = -1;
            continue;
        }
        HANDLE output = pdev->spoolWriter ? pdev->spoolWriter->printer : nullptr;
        int r = Job_Begin(pdev, i);
        if (f.coverOn && r == 0) r |= Fax_PrintCoverSheet(pdev, destination);
        if (aborted(pdev)) {
            // The cover sheet failed: this destination's RAW job is withdrawn, not sent cut short.
            if (output && output != pdev->printer) {
                (void)AbortPrinter(output);
                (void)ClosePrinter(output);
            }
            rc = -1;
            break;
        }
        r |= HeldReplay_Copies(pdev);
        r |= Job_End(pdev);
        r |= Pdev_CloseJobOutput(pdev);
        r |= Job_ReleaseOwner(pdev);
        rc |= r;
    }
    if (pdev->drawState) (void)GState_SetCellSwitch(pdev->drawState, caching);
    Mem_Free(destination);
    return rc ? -1 : 0;
}
