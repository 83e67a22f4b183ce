// The job and page entries: which job and page steps each runs, and what the engine is told.
#include "job_entries.h"

#include <cstring>
#include <memory>

#include "doc_control.h"
#include "download_fonts.h"
#include "drvpdev.h"
#include "ddd_records.h"
#include "drvdma.h"
#include "drvtrace.h"
#include "fax_job.h"
#include "rd_settings.h"
#include "render_services.h"
#include "spool_writer.h"
#include "trace_dump.h"

namespace {

inline constexpr DWORD kTraceStartDocDevmode = 0x80000, kTraceStartPageDevmode = 0x100000;

DrvPdev* pdevOf(SURFOBJ* surface) {
    auto* pdev = reinterpret_cast<DrvPdev*>(surface->dhpdev);
    if (Pdev_IsValid(pdev)) return pdev;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

}  // namespace

BOOL Drv_StartDoc(SURFOBJ* surface, LPWSTR documentName, DWORD jobId) {
    if (!surface) return FALSE;
    auto* candidate = reinterpret_cast<DrvPdev*>(surface->dhpdev);
    // The dump reads the whole device mode: a record that fails the signature check may be
    // freed or some other object, and is not read past its signature.
    if (Pdev_IsValid(candidate))
        Trace_DumpSeparator(kTraceStartDocDevmode, WTEXT("<INPUT  DEVMODE>"), &candidate->devmode, candidate->printerData);
    DrvPdev* pdev = pdevOf(surface);
    if (!pdev) return FALSE;
    // A PDEV that took over a started document goes on in the old PDEV's stream; one that took
    // over only what the user interface announced for a job starts the document itself.
    const bool continued = (pdev->ddiFlags & (kDdiContinuedAfterReset | kDdiDocStarted)) ==
                           (kDdiContinuedAfterReset | kDdiDocStarted);
    pdev->ddiFlags |= kDdiDocStarted;
    if (continued) return TRUE;
    // All three run whatever the others gave.
    const int loaded = Doc_Reset(pdev, pdev->printer);
    const int opened = Doc_Start(pdev, documentName, nullptr);
    const int identified = Job_SetId(pdev, INT32(jobId));
    pdev->ddiFlags &= ~(kDdiJobBegun | kDdiPageOpen);
    if (loaded || opened || identified) {
        pdev->ddiFlags |= kDdiJobFailed;
        return FALSE;
    }
    // The failure belonged to an earlier document of this PDEV: one that started has its own
    // chance, where a kept failure would fail its pages after its start reported success.
    pdev->ddiFlags &= ~kDdiJobFailed;
    return TRUE;
}

BOOL Drv_StartPage(SURFOBJ* surface) {
    if (!surface) return FALSE;
    auto* candidate = reinterpret_cast<DrvPdev*>(surface->dhpdev);
    if (Pdev_IsValid(candidate))  // as at the document start
        Trace_DumpSeparator(kTraceStartPageDevmode, WTEXT("<INPUT  DEVMODE>"), &candidate->devmode,
                            candidate->printerData);
    DrvPdev* pdev = pdevOf(surface);
    if (!pdev) return FALSE;
    if (pdev->ddiFlags & kDdiJobFailed) return FALSE;
    if (pdev->ddiFlags & kDdiPageOpen) return TRUE;
    if (!Doc_IsJobBegun(pdev)) {
        DownloadFontList_Reset(pdev);
        pdev->ddiFlags |= kDdiJobBegun;
    }
    PageOut_ResetState(pdev);
    pdev->ddiFlags |= kDdiPageOpen;
    pdev->ddiFlags &= ~kDdiContinuedAfterReset;
    return TRUE;
}

BOOL Drv_SendPage(SURFOBJ* surface) {
    if (!surface) return FALSE;
    DrvPdev* pdev = pdevOf(surface);
    if (!pdev) return FALSE;
    bool failed = false;
    if (!(pdev->jobFlags & kJobAborted) && PageOut_FlushImages(pdev, 1)) failed = true;
    (void)DownloadFontList_RemoveAll(pdev);  // the page's fonts go whatever else failed
    if (Doc_EndPage(pdev)) failed = true;
    pdev->ddiFlags &= ~kDdiPageOpen;
    return failed ? FALSE : TRUE;
}

BOOL Drv_EndDoc(SURFOBJ* surface, FLONG flags) {
    if (!surface) return FALSE;
    DrvPdev* pdev = pdevOf(surface);
    if (!pdev) return FALSE;
    (void)DownloadFontList_RemoveAll(pdev);
    bool failed = false;
    if (flags & ED_ABORTDOC) {
        (void)Doc_Abort(pdev);
    } else {
        if ((pdev->ddiFlags & kDdiJobBegun) && Doc_End(pdev)) failed = true;
        (void)Doc_Close(pdev);
    }
    // A document whose start failed was never a job: ending it is no failure of its own.
    if (pdev->ddiFlags & kDdiJobFailed) failed = false;
    pdev->ddiFlags &= ~(kDdiDocStarted | kDdiJobBegun | kDdiContinuedAfterReset);
    return failed ? FALSE : TRUE;
}

namespace {

inline constexpr WORD kKindText = 6;  // the value is the text's address

// A setting of one device mode written into another, texts by their characters.
bool copySetting(WORD id, DrvDevmode* to, DrvDevmode* from) {
    WORD kind = 0;
    INT32 size = 0;
    UINT64 value = 0;
    if (DrvDmaGetValue(id, from, nullptr, &kind, &size, &value)) return false;
    if (kind != kKindText) return DrvDmaSetValue(id, to, nullptr, kind, size, &value) == 0;
    const auto* text = reinterpret_cast<const WCHAR*>(value);
    if (!text) return false;
    INT32 n = 0;
    while (n < size / INT32(sizeof(WCHAR)) && text[n]) ++n;
    return DrvDmaSetValue(id, to, nullptr, kind, (n + 1) * INT32(sizeof(WCHAR)), &text) == 0;
}

}  // namespace

BOOL Job_CarryOverOnReset(DrvPdev* old, DrvPdev* now) {
    if (!old || !now) return FALSE;
    const bool started = (old->ddiFlags & kDdiDocStarted) != 0;
    if (!started && !old->resetDuringJob) return TRUE;
    // Everything that can refuse the hand-over is asked before anything moves: a refused reset
    // leaves the job whole on the old PDEV.
    if (started && !old->spoolWriter) return FALSE;
    if ((old->jobFlags & (kJobAborted | kJobPageOpen)) || (now->jobFlags & kJobAborted)) return FALSE;
    // The device mode the job goes on with. A begun job keeps its own settings and takes only
    // the paper and orientation the application asked for; one not begun yet keeps what the
    // user interface gave the old PDEV for the job (NdevData, the fax settings).
    auto mode = std::make_unique<DrvDevmode>(now->devmode);
    const bool begun = (old->jobFlags & (kJobDocStarted | kJobBegun)) == (kJobDocStarted | kJobBegun);
    if (begun) {
        *mode = old->devmode;
        for (WORD id : {kSetOrientation, kSetPaperSize, kSetPaperLength, kSetPaperWidth, kSetFormName, kSetPaperSource})
            if (!copySetting(id, mode.get(), &now->devmode)) return FALSE;
        if (Pdev_GetSetting(old, kSetResetTakesDuplex) && !copySetting(kSetDuplex, mode.get(), &now->devmode))
            return FALSE;
    } else {
        std::memcpy(mode->ndev, old->devmode.ndev, sizeof mode->ndev);
        if (old->jobLanguageFlag) Fax_CopySettings(mode.get(), &old->devmode);
    }

    // The job block: everything the job has said and counted so far.
    now->jobLayout = old->jobLayout;
    now->pageState = old->pageState;
    now->resolutionX = old->resolutionX;
    now->resolutionY = old->resolutionY;
    now->currentTray = old->currentTray;
    now->pageMargins = old->pageMargins;
    now->jobFlags = old->jobFlags;
    now->heldState = old->heldState;
    now->pageColourMode = old->pageColourMode;
    now->census = old->census;
    now->counters = old->counters;
    now->firstHeldPage = old->firstHeldPage;
    now->heldPageCount = old->heldPageCount;
    now->stampDrawing = old->stampDrawing;
    now->jobStartTicks = old->jobStartTicks;
    now->jobDataDrawing = old->jobDataDrawing;
    now->pageTurn = old->pageTurn;
    now->mediaTray = old->mediaTray;
    now->pageRotation = old->pageRotation;
    now->colourCountMode = old->colourCountMode;
    now->sideStampFlag = old->sideStampFlag;
    now->capabilities[0] = old->capabilities[0];
    now->capabilities[1] = old->capabilities[1];
    now->jobSettingsWord = old->jobSettingsWord;
    now->xlCache = old->xlCache;
    // The tail's paper and margins are the job's; its two switches are the new device mode's.
    now->tail.paperCode = old->tail.paperCode;
    now->tail.formCode = old->tail.formCode;
    now->tail.left = old->tail.left;
    now->tail.right = old->tail.right;
    now->tail.top = old->tail.top;
    now->tail.bottom = old->tail.bottom;
    // The application's extension, its band group and its layout overrides live for the job.
    now->extState = old->extState;
    now->jobId = old->jobId;
    now->jobLanguageFlag = old->jobLanguageFlag;
    now->fax = old->fax;
    // The objects the job owns move with it; the old PDEV keeps no pointer to free them twice.
    auto move = [](auto& to, auto& from) {
        to = from;
        from = {};
    };
    move(now->spoolWriter, old->spoolWriter);
    if (now->spoolWriter) now->spoolWriter->pdev = now;
    move(now->fontListHead, old->fontListHead);
    move(now->fontListCount, old->fontListCount);
    move(now->drawState, old->drawState);
    if (now->drawState) now->drawState->pdev = now;
    move(now->colourSetup, old->colourSetup);
    // The job's image state, its held images and its coding go as one: the job's end frees the
    // state with the list, and the next pages code their images as the job began to.
    move(now->rasterTemp, old->rasterTemp);
    move(now->imageList, old->imageList);
    move(now->imageCompression, old->imageCompression);
    move(now->colourCheck, old->colourCheck);
    move(now->jobInfoRecord, old->jobInfoRecord);
    move(now->jobData, old->jobData);
    move(now->jobHeaderTable, old->jobHeaderTable);
    move(now->jobOwner, old->jobOwner);
    move(now->faxList, old->faxList);
    move(now->block502D, old->block502D);
    move(now->block5031, old->block5031);
    move(now->imageBuffer, old->imageBuffer);

    now->devmode = *mode;
    // The sheets already printed were laid out for the job's output paper: unless the output
    // follows the document's paper, the new PDEV goes on with the old one's.
    if (begun && !old->jobLayout.outputFollowsDocument) {
        if (now->outputForm.record && now->outputForm.record != now->documentForm.record)
            (void)DddValue_Free(&now->outputForm.record, -1);  // frees what it is given
        now->outputForm = old->outputForm;
        if (old->documentForm.record == old->outputForm.record) old->documentForm.record = nullptr;
        old->outputForm.record = nullptr;
    }
    now->ddiFlags |= kDdiContinuedAfterReset | (old->ddiFlags & (kDdiDocStarted | kDdiJobBegun));
    // The new device mode may lay out the next pages otherwise.
    if (Doc_MarkSetupChanged(now, old)) return FALSE;
    now->resetDuringJob = old->resetDuringJob;
    return TRUE;
}
