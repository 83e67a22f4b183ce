// The job and page entries: which job and page steps each runs, and what the engine is told.
#include "job_entries.h"

#include <cstring>

#include "doc_control.h"
#include "download_fonts.h"
#include "drvpdev.h"
#include "drvtrace.h"
#include "fax_job.h"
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
    if (Pdev_IsValid(candidate))
        Trace_DumpSeparator(kTraceStartDocDevmode, WTEXT("<INPUT  DEVMODE>"), &candidate->devmode, candidate->printerData);
    DrvPdev* pdev = pdevOf(surface);
    if (!pdev) return FALSE;
    pdev->ddiFlags |= kDdiDocStarted;
    if (pdev->ddiFlags & kDdiContinuedAfterReset) return TRUE;
    // All three run whatever the others gave.
    const int loaded = Doc_Reset(pdev, pdev->printer);
    const int opened = Doc_Start(pdev, documentName, nullptr);
    const int identified = Job_SetId(pdev, INT32(jobId));
    pdev->ddiFlags &= ~(kDdiJobBegun | kDdiPageOpen);
    if (loaded || opened || identified) {
        pdev->ddiFlags |= kDdiJobFailed;
        return FALSE;
    }
    pdev->ddiFlags &= ~kDdiJobFailed;
    return TRUE;
}

BOOL Drv_StartPage(SURFOBJ* surface) {
    if (!surface) return FALSE;
    auto* candidate = reinterpret_cast<DrvPdev*>(surface->dhpdev);
    if (Pdev_IsValid(candidate))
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

BOOL Job_CarryOverOnReset(DrvPdev* old, DrvPdev* now) {
    if (!old || !now) return FALSE;
    if (!(old->ddiFlags & kDdiDocStarted)) return TRUE;
    if (!old->spoolWriter) return FALSE;
    now->fontListHead = old->fontListHead;
    now->fontListCount = old->fontListCount;
    // The job block: everything the job has said and counted so far.
    now->jobLayout = old->jobLayout;
    now->jobFlags = old->jobFlags;
    now->heldState = old->heldState;
    now->pageState = old->pageState;
    now->counters = old->counters;
    now->pageColourMode = old->pageColourMode;
    now->census = old->census;
    now->firstHeldPage = old->firstHeldPage;
    now->heldPageCount = old->heldPageCount;
    now->pageRotation = old->pageRotation;
    now->capabilities[0] = old->capabilities[0];
    now->capabilities[1] = old->capabilities[1];
    now->resolutionX = old->resolutionX;
    now->resolutionY = old->resolutionY;
    now->currentTray = old->currentTray;
    now->mediaTray = old->mediaTray;
    now->colourCountMode = old->colourCountMode;
    now->pageMargins = old->pageMargins;
    now->jobId = old->jobId;
    now->jobStartTicks = old->jobStartTicks;
    now->xlCache = old->xlCache;
    // The application's extension, its band group and its layout overrides live for the job.
    now->extState = old->extState;
    std::memcpy(&now->jobDevmode, &old->jobDevmode, sizeof(DrvDevmode));
    // The objects the job owns move with it; the old PDEV keeps no pointer to free them twice.
    now->spoolWriter = old->spoolWriter;
    now->spoolWriter->pdev = now;
    auto move = [](auto& to, auto& from) {
        to = from;
        from = {};
    };
    move(now->drawState, old->drawState);
    if (now->drawState) now->drawState->pdev = now;
    move(now->colourSetup, old->colourSetup);
    move(now->rasterTemp, old->rasterTemp);
    move(now->colourCheck, old->colourCheck);
    move(now->jobInfoRecord, old->jobInfoRecord);
    move(now->jobData, old->jobData);
    move(now->jobHeaderTable, old->jobHeaderTable);
    move(now->jobOwner, old->jobOwner);
    move(now->faxList, old->faxList);
    now->fax = old->fax;
    if (now->jobLanguageFlag) Fax_CopySettings(&now->devmode, &old->devmode);
    move(now->block502D, old->block502D);
    move(now->block5031, old->block5031);
    move(now->imageBuffer, old->imageBuffer);
    old->spoolWriter = nullptr;
    old->fontListHead = nullptr;
    old->fontListCount = 0;
    return TRUE;
}
