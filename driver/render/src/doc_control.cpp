// The document session: reset, start, lazy job and page begin, the page before drawing, the
// end or abort, and the release of the job's objects.
#include "doc_control.h"

#include <cstdio>
#include <cstring>

#include "app_layout.h"
#include "clarix_color.h"
#include "ddd_access.h"
#include "ddd_facts.h"
#include "draw_modes.h"
#include "drvmem.h"
#include "fax_job.h"
#include "font_match.h"
#include "held_replay.h"
#include "image_rotate.h"
#include "image_rows.h"
#include "job_layout.h"
#include "jobinfo.h"
#include "module_paths.h"
#include "job_stream.h"
#include "page_settings.h"
#include "page_setup.h"
#include "pdev_colour.h"
#include "raster_codec.h"
#include "rd_settings.h"
#include "render_services.h"
#include "sheets.h"
#include "spool_writer.h"
#include "tempfile.h"
#include "xl_version.h"

namespace {

[[maybe_unused]] inline constexpr WORD kEntryGraphicsKind = 6;
inline constexpr WORD kEntryRegistryRoot = 30;
inline constexpr WORD kCancelTextLength = 11;  // BEL "CancelJob" BEL

bool started(const DrvPdev* p) { return (p->jobFlags & kJobDocStarted) != 0; }
bool aborted(const DrvPdev* p) { return (p->jobFlags & kJobAborted) != 0; }

void copyName(WCHAR* out, const WCHAR* in) {
    size_t n = 0;
    while (in && n < kDocNameMax && in[n]) {
        out[n] = in[n];
        ++n;
    }
    out[n] = 0;
}

bool isCancelText(const WCHAR* t) {
    static const WCHAR kText[] = WTEXT("\aCancelJob\a");
    if (!t) return false;
    for (WORD i = 0; i <= kCancelTextLength; ++i)
        if (t[i] != kText[i]) return false;
    return true;
}

bool faxCoverOnly(DrvPdev* p) { return p->jobLanguageFlag && Pdev_GetSetting16(p, kSetFaxCoverOnly) == 1; }

}  // namespace

// --- the document ---

int Doc_Reset(DrvPdev* pdev, HANDLE printer) {
    if (!pdev) return -1;
    int rc = 0;
    // The job layout is the document's: only the lock of a block sequence begun for this
    // document before its start survives (the start itself clears it).
    std::memset(&pdev->jobLayout, 0, sizeof pdev->jobLayout);
    if (Ddd_GetCapabilityBits(pdev->ddd, pdev->capabilities) == 0) pdev->capabilities[0] = pdev->capabilities[1] = 0;
    const DWORD version = JobLayout_CheckVersion(Xl_GetStreamVersion(pdev, &pdev->devmode, pdev->printerData),
                                                 &pdev->devmode, pdev->printerData);
    rc |= JobLayout_Init(&pdev->jobLayout, version, &pdev->devmode, pdev->printerData, pdev->capabilities);
    std::memset(&pdev->pageState, 0, sizeof pdev->pageState);
    pdev->counters = PageCounters{};
    pdev->jobFlags = 0;
    pdev->heldState = 0;
    pdev->jobLayout.printer = printer;
    pdev->jobLayout.output = nullptr;
    Job_SelectFontGroups();
    // What the fax settings asked for came with the last document's list, and goes with it.
    if (pdev->jobLanguageFlag) (void)Fax_FreeDestinations(pdev);
    pdev->fax = FaxState{};
    if (!pdev->spoolWriter) rc |= Pdev_CreateSpoolWriter(pdev);
    return rc ? -1 : 0;
}

int Doc_Start(DrvPdev* pdev, const WCHAR* documentName, const WCHAR* portName) {
    if (!pdev) return -1;
    pdev->jobFlags &= ~kJobAborted;
    int rc = 0;
    pdev->drawState = GState_Create(pdev);
    if (!pdev->drawState) rc = -1;
    // A profile the user would not print without fails the document.
    if (!rc && ClarixColor_Setup(&pdev->colourSetup, &pdev->devmode, ResModule_Get(), pdev->jobLayout.printer)) rc = -1;
    if (!rc && ColorCheck_Alloc(&pdev->colourCheck)) rc = -1;
    if (!rc && RasterTemp_Create(pdev, Pdev_GetSetting(pdev, kSetRasterTemp))) rc = -1;
    // Without a work buffer images are turned in a buffer of their own.
    if (!pdev->imageBuffer) pdev->imageBuffer = ImageBuffer_New();
    WCHAR* root = nullptr;
    if (pdev->dddMain && Ddd_GetString(pdev->dddMain, kEntryRegistryRoot, 0, &root) == 0 && root) {
        (void)TempRegistry_SetRoot(root);  // a root the registry refuses leaves the default
        Mem_Free(root);
    }
    (void)Job_MarkStartTime(pdev);
    pdev->jobFlags = kJobDocStarted;
    pdev->heldState = 0;
    copyName(pdev->jobLayout.documentName, documentName);
    copyName(pdev->jobLayout.portName, portName);
    if (!pdev->jobInfoRecord) pdev->jobInfoRecord = JobInfo_New(16, 16);
    if (!pdev->jobInfoRecord) rc = -1;
    if (!rc) rc = Pdev_OpenOutput(pdev, pdev->jobLayout.printer);
    return rc ? -1 : 0;
}

int Job_SetId(DrvPdev* pdev, INT32 jobId) {
    if (!pdev) return -1;
    pdev->jobId = jobId;
    pdev->jobOwner = nullptr;
    return 0;
}

int Job_BeginSession(DrvPdev* pdev) {
    if (!pdev) return -1;
    return Pdev_GetSetting(pdev, kSetFormMode) == 1 ? 0 : Xl_BeginJobSession(pdev);
}

namespace {

// A header that carries the booklet's sheet count is written once the booklet's pages are held.
bool headerWaitsForPages(const JobLayout& l) { return l.bookletCountInHeader && !l.formCreate; }

// The job's beginning on the wire, with a cover sheet that no held replay places.
int beginOnWire(DrvPdev* pdev) {
    const JobLayout& l = pdev->jobLayout;
    int rc = Job_Begin(pdev, 0);
    if (rc == 0 && pdev->jobLanguageFlag && pdev->fax.coverOn) {
        // A cover sheet that cannot be printed has aborted the document already.
        FaxDestination* destination = static_cast<FaxDestination*>(Mem_Alloc(sizeof(FaxDestination)));
        rc = destination && Fax_GetDestination(pdev, 0, destination) == 0 ? Fax_PrintCoverSheet(pdev, destination) : -1;
        Mem_Free(destination);
        if (rc) return rc;
    }
    if (faxCoverOnly(pdev)) {
        (void)Page_CountLogical(pdev);
        // The document's own pages are not sent: what the application draws for them goes
        // nowhere until the job's end, instead of failing outside any page.
        if (pdev->spoolWriter && rc == 0) {
            rc |= SpoolWriter_Flush(pdev->spoolWriter);
            pdev->spoolWriter->discard = 1;
        }
    }
    if (l.coverMode == 2 && !l.replayPages) {
        rc |= Page_EmitBlank(pdev, l.coverTray);
        rc |= Job_BlankPageFromTray(pdev, l.coverTray);
    }
    return rc;
}

}  // namespace

int Doc_BeginJob(DrvPdev* pdev) {
    if (!pdev || aborted(pdev) || !started(pdev) || (pdev->heldState & kHeldRecording)) return -1;
    pdev->jobFlags |= kJobBegun;
    // The application's layout overrides stand in the device mode for this job only.
    int rc = AppLayout_ApplySettings(&pdev->devmode, &pdev->extState);
    rc |= JobSetup_Read(pdev, &pdev->devmode, pdev->printerData);
    if (pdev->spoolWriter) pdev->spoolWriter->discard = isCancelText(Pdev_GetSettingText(pdev, kSetCancelText));
    std::memcpy(&pdev->jobDevmode, &pdev->devmode, sizeof(DrvDevmode));
    if (rc == 0) {
        rc |= Pdev_ResetColour(pdev, 1);
        JobLayout& l = pdev->jobLayout;
        if (l.formCreate) {
            l.replayPages = 1;
        } else if (pdev->jobLanguageFlag && pdev->fax.broadcast) {
            rc |= Fax_PrepareBroadcast(pdev);
            l.replayPages = 1;
        } else if (!headerWaitsForPages(l)) {
            rc |= beginOnWire(pdev);
        }
    }
    if (rc) {
        (void)Doc_Abort(pdev);
        return -1;
    }
    return 0;
}

int Doc_BeginPage(DrvPdev* pdev) {
    if (!pdev || aborted(pdev) || !started(pdev) || (pdev->jobFlags & kJobPageOpen)) return -1;
    if (!(pdev->jobFlags & kJobBegun)) {
        if (Doc_BeginJob(pdev)) return -1;
    }
    if (faxCoverOnly(pdev)) return 0;
    int rc = Page_RecomputeSetup(pdev);
    if (!rc && !(pdev->jobFlags & kJobSideOpen)) rc |= Sheet_Begin(pdev);
    if (!rc) rc |= LogicalPage_Begin(pdev);
    if (rc) {
        (void)Doc_Abort(pdev);
        return -1;
    }
    return 0;
}

int Doc_EndPage(DrvPdev* pdev) {
    if (!pdev || aborted(pdev)) return -1;
    if (faxCoverOnly(pdev)) {
        if (pdev->counters.pageCount == 0 && !(pdev->jobFlags & kJobBegun)) return Doc_BeginJob(pdev);
        return 0;
    }
    (void)LogicalPage_End(pdev);
    // A page that could not be ended, or a side that could not, leaves the job unfinishable.
    if (pdev->jobFlags & kJobPageOpen) {
        (void)Doc_Abort(pdev);
        return -1;
    }
    return aborted(pdev) ? -1 : 0;
}

int Doc_EnsurePage(DrvPdev* pdev) {
    if (!pdev) return -1;
    int rc;
    if (aborted(pdev)) {
        rc = -1;
    } else if (!started(pdev)) {
        rc = -1;
    } else if (Draw_IsSuppressed(pdev)) {
        return 0;
    } else if (pdev->jobFlags & kJobPageOpen) {
        rc = Replay_FlushIfPending(pdev);
    } else {
        rc = Doc_BeginPage(pdev);
        if (rc == 0) rc = (pdev->jobFlags & kJobPageOpen) ? Replay_FlushIfPending(pdev) : faxCoverOnly(pdev) ? 0 : -1;
    }
    if (rc == -1) pdev->ddiFlags |= kDdiJobFailed;
    return rc;
}

int Doc_End(DrvPdev* pdev) {
    if (!pdev || aborted(pdev) || !started(pdev)) return -1;
    int rc = 0;
    if (pdev->jobFlags & kJobPageOpen) {
        (void)Job_LogPageEvent(pdev, kEventEndWithoutPage);
        (void)LogicalPage_End(pdev);
        if (pdev->jobFlags & kJobPageOpen) return -1;
    }
    if (pdev->jobFlags & kJobSideOpen) {
        (void)Job_LogPageEvent(pdev, kEventEndWithNup);
        rc |= Sheet_End(pdev);
        if (pdev->jobFlags & kJobSideOpen) return -1;
    }
    if (Duplex_NeedsBlankBack(pdev, 1)) rc |= Duplex_EmitBlankBack(pdev, 1);
    JobLayout& l = pdev->jobLayout;
    // The last sheet counts however many of its sides were printed.
    if (pdev->counters.sidesOnSheet >= 1) ++pdev->counters.paperSheets;
    pdev->counters.paperSheets = WORD(pdev->counters.paperSheets * (l.copies ? l.copies : 1));
    if (pdev->counters.pageCount > 0) {
        if (pdev->heldState & kHeldOpen) {
            // A held document that no replay can take is not finished.
            if (l.formCreate) {
                rc |= HeldReplay_WriteFormFile(pdev);
            } else if (pdev->jobLanguageFlag && pdev->fax.broadcast) {
                rc |= Fax_SendToAllDestinations(pdev);
            } else if (l.replayPages || l.booklet) {
                if (headerWaitsForPages(l)) rc |= beginOnWire(pdev);
                rc |= l.replayPages ? HeldReplay_Copies(pdev) : Booklet_PrintIfHeld(pdev);
                rc |= Job_End(pdev);
            } else {
                rc = -1;
            }
            rc |= Held_CloseIfOpen(pdev);
        } else {
            if (headerWaitsForPages(l)) rc |= beginOnWire(pdev);
            // A cover sheet alone: the job's end goes out again.
            if (faxCoverOnly(pdev) && pdev->spoolWriter)
                pdev->spoolWriter->discard = isCancelText(Pdev_GetSettingText(pdev, kSetCancelText));
            if (l.backCover) {
                rc |= Pdev_ResetColour(pdev, 0);
                if (l.backCoverTray == pdev->currentTray) rc |= Job_BlankPageFromTray(pdev, l.backCoverTray);
                rc |= Page_EmitBlank(pdev, l.backCoverTray);
            }
            rc |= Job_End(pdev);
        }
        if (pdev->jobLanguageFlag && Fax_DeleteCoverFile(pdev)) rc = -1;
        // The job's last bytes still wait in the writer: a job whose end could not be sent is
        // not finished. A broadcast has ended each of its jobs itself.
        if (pdev->spoolWriter && SpoolWriter_IsOpen(pdev->spoolWriter) && SpoolWriter_Flush(pdev->spoolWriter)) rc = -1;
        if (aborted(pdev)) rc = -1;
        rc |= Pdev_CloseOutput(pdev);
        if (rc == 0) rc |= Job_ReleaseOwner(pdev);
    } else {
        rc |= Pdev_CloseOutput(pdev);
    }
    (void)Job_FreeResources(pdev);
    (void)AppLayout_RestoreSettings(&pdev->devmode, &pdev->extState);  // always 0
    pdev->jobFlags &= ~(kJobDocStarted | kJobBegun);
    return rc ? -1 : 0;
}

int Doc_Abort(DrvPdev* pdev) {
    if (!pdev || aborted(pdev) || !started(pdev)) return -1;
    pdev->jobFlags |= kJobAborted;
    const int closed = Pdev_CloseOutput(pdev);
    const int freed = Job_FreeResources(pdev);
    pdev->jobFlags &= ~(kJobDocStarted | kJobBegun);
    return closed | freed;
}

int Doc_Close(DrvPdev* pdev) {
    if (!pdev) return -1;
    pdev->jobLayout.printer = nullptr;
    pdev->jobFlags = 0;
    pdev->heldState = 0;
    (void)Pdev_DestroySpoolWriter(pdev);
    (void)Job_FreeResources(pdev);
    return 0;
}

int Doc_IsJobBegun(const DrvPdev* pdev) {
    return pdev && (pdev->jobFlags & (kJobDocStarted | kJobBegun)) == (kJobDocStarted | kJobBegun) ? 1 : 0;
}

int Doc_MarkSetupChanged(DrvPdev* pdev, const DrvPdev* old) {
    if (!pdev || !old || aborted(old) || aborted(pdev) || (pdev->jobFlags & kJobPageOpen)) return -1;
    pdev->jobFlags |= kJobSetupPending;
    // The pages after the reset read the new device mode's settings.
    return PageSettings_Read(pdev);
}

int Job_FreeResources(DrvPdev* pdev) {
    if (!pdev) return -1;
    int rc = 0;
    (void)ClarixColor_Release(&pdev->colourSetup);  // 0 for any PDEV
    if (pdev->colourCheck && ColorCheck_Free(&pdev->colourCheck)) rc = -1;
    RasterTemp_Destroy(pdev);
    (void)Job_ReleaseOwner(pdev);
    if (pdev->drawState) (void)GState_Destroy(pdev->drawState);
    pdev->drawState = nullptr;
    if (auto* data = static_cast<JobDataRecord*>(pdev->jobData)) {
        for (BYTE* part : data->parts)
            if (part) GlobalFree(part);
        GlobalFree(data);
        pdev->jobData = nullptr;
    }
    if (pdev->jobHeaderTable) GlobalFree(pdev->jobHeaderTable);
    pdev->jobHeaderTable = nullptr;
    if (pdev->imageBuffer && ImageBuffer_Free(static_cast<ImageBuffer*>(pdev->imageBuffer))) rc = -1;
    pdev->imageBuffer = nullptr;
    Image_DropSpareRows();
    if (pdev->jobInfoRecord) JobInfo_Free(static_cast<JobInfoWriter*>(pdev->jobInfoRecord));
    pdev->jobInfoRecord = nullptr;
    (void)Fax_FreeDestinations(pdev);
    if (pdev->block502D.data) GlobalFree(pdev->block502D.data);
    pdev->block502D = PrivateBlock{};
    pdev->resetDuringJob = 0;
    return rc;
}
