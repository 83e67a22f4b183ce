// Sheet sides and logical pages, blank pages and held pages.
#include "sheets.h"

#include <cstdio>
#include <cstring>

#include "caps.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "doc_control.h"
#include "draw_modes.h"
#include "drvmem.h"
#include "form_files.h"
#include "held_replay.h"
#include "drvservices.h"
#include "job_stream.h"
#include "jobinfo_feed.h"
#include "page_forms.h"
#include "page_setup.h"
#include "paper_feed.h"
#include "page_store.h"
#include "page_transform.h"
#include "pdev_colour.h"
#include "rd_settings.h"
#include "render_services.h"
#include "sheet_layout.h"
#include "spool_writer.h"
#include "xl_ops.h"

namespace {

[[maybe_unused]] inline constexpr WORD kTrayAuto = 7;
inline constexpr BYTE kMediaUserSize = 81;  // 'Q'
// Without this capability a booklet's sides are ordered from the outside.
inline constexpr DWORD kCapBookletFromInside = 10;

constexpr PageMatrix kIdentity{{1, 0, 0, 1, 0, 0}};

bool begun(const DrvPdev* p) { return (p->jobFlags & (kJobDocStarted | kJobBegun)) == (kJobDocStarted | kJobBegun); }
bool recording(const DrvPdev* p, DWORD selector) {
    return (p->heldState & (kHeldOpen | kHeldRecording | selector)) == (kHeldOpen | kHeldRecording | selector);
}

}  // namespace

int Page_RecomputeSetup(DrvPdev* pdev) {
    if (!pdev || (pdev->jobFlags & kJobPageOpen)) return -1;
    if (!(pdev->jobFlags & kJobSetupPending)) return 0;
    int plain = 0;
    int rc = SheetLayout_FromDocument(pdev, &pdev->devmode, &pdev->pageState.document, &pdev->pageState.landscape,
                                      &plain);
    if (plain && pdev->jobLayout.outputFollowsDocument)
        rc |= SheetLayout_FromOutput(pdev, &pdev->devmode, &pdev->pageState.output);
    return rc;
}

// --- sheet sides ---

int Sheet_Begin(DrvPdev* pdev) {
    if (!pdev || (pdev->jobFlags & (kJobSideOpen | kJobPageOpen))) return -1;
    pdev->jobFlags |= kJobSideOpen;
    JobLayout& l = pdev->jobLayout;
    int rc = Sheet_Prepare(pdev);
    int changed = 0, sameTray = 0, unused = 0;
    rc |= Page_CheckSheetChange(pdev, &changed, &sameTray, &unused);
    if (changed && l.duplex == 2) rc |= Duplex_EmitBlankBack(pdev, Duplex_NeedsBlankBack(pdev, 0));
    if (pdev->counters.physicalPages != 0) (void)Page_CountSheet(pdev, 0);
    bool heldBegun = false;
    if (l.inserts) {
        for (WORD& number : l.insertPages) {
            if (number == 0 || number != pdev->counters.paperSheets + 1) continue;
            if (!heldBegun) {
                if (l.colourState == 0 || l.colourCensus) rc |= Held_BeginPage(pdev), heldBegun = true;
                else if (l.replayPages) rc |= Held_BeginCollatedPage(pdev), heldBegun = true;
            }
            const DWORD sideOpen = pdev->jobFlags & kJobSideOpen;
            rc |= Pdev_ResetColour(pdev, 0);
            rc |= Page_EmitBlank(pdev, l.insertTray);
            if (Duplex_NeedsBlankBack(pdev, 2)) rc |= Page_EmitBlank(pdev, l.insertTray);
            number = 0;
            pdev->jobFlags |= sideOpen;
        }
    }
    if (l.poster) {
        rc |= Poster_BeginHeldPage(pdev);
    } else if (l.booklet) {
        if (!(pdev->heldState & kHeldOpen)) rc |= Booklet_OpenStore(pdev);
        rc |= Booklet_BeginHeldPage(pdev);
    } else if (!heldBegun) {
        if (l.colourState == 0 || l.colourCensus) rc |= Held_BeginPage(pdev);
        else if (l.replayPages) rc |= Held_BeginCollatedPage(pdev);
    }
    rc |= Sheet_WriteHeader(pdev);
    return rc ? -1 : 0;
}

int Sheet_WriteHeader(DrvPdev* pdev) {
    if (!pdev || !begun(pdev)) return -1;
    int rc = 0;
    if (pdev->jobLayout.informOrientation) {
        BYTE orientation = 0;
        rc |= BeginPage_Orientation(pdev->pageState.layoutLandscape ? 2 : 1, pdev->pageState.pagesPerSheet,
                                    &orientation);
        rc |= Xl_WriteComment(pdev, "InformOrientation");
    }
    BYTE colour = 0, source = 0, code = 0;
    float size[2] = {};
    rc |= BeginPage_ColourSpace(pdev, &colour);
    rc |= BeginPage_MediaSource(pdev, pdev->currentTray, &source);
    rc |= BeginPage_MediaSize(pdev, &pdev->pageState.output, &code, size);
    rc |= Page_WriteBegin(pdev, colour, source, code, size);
    return rc ? -1 : 0;
}

namespace {

int writeBegin(DrvPdev* pdev, BYTE colourMode, BYTE mediaSource, BYTE mediaCode, const float customSize[2]) {
    if (recording(pdev, kHeldChunkBegin)) {
        HeldPageBegin chunk{};
        chunk.colourMode = colourMode;
        chunk.mediaSource = mediaSource;
        chunk.mediaCode = mediaCode;
        chunk.customSize[0] = customSize ? customSize[0] : 0;
        chunk.customSize[1] = customSize ? customSize[1] : 0;
        chunk.output = pdev->pageState.output;
        chunk.mediaTray = pdev->mediaTray;
        chunk.colourCountMode = pdev->colourCountMode;
        if (PageStore_AddChunk(pdev->spoolWriter, kChunkPageBegin, sizeof chunk, &chunk)) return -1;
        // The page's bytes follow its BeginPage when it is replayed, which starts the device's
        // graphics state afresh: they must not lean on what the page before left (a page
        // flushed as soon as its colour was known went on being drawn straight out).
        if (pdev->drawState) (void)GState_ForgetAll(pdev->drawState);
        return Xl_PushGS(pdev) ? -1 : 0;
    }
    if (pdev->jobLayout.formCreate) return 0;
    return Page_WriteBeginPage(pdev, colourMode, mediaSource, mediaCode, customSize);
}

}  // namespace

int Page_WriteBegin(DrvPdev* pdev, BYTE colourMode, BYTE mediaSource, BYTE mediaCode, const float customSize[2]) {
    if (!pdev || !begun(pdev)) return -1;
    // A booklet's form comes with its replayed pages; any other job's goes out on its first side.
    const bool booklet = pdev->jobLayout.booklet != 0;
    FormOverlayPage overlay{};
    int rc = FormOverlay_Prepare(pdev, !booklet && pdev->counters.physicalPages == 0, &overlay);
    rc |= writeBegin(pdev, colourMode, mediaSource, mediaCode, customSize);
    if (!booklet) rc |= FormOverlay_Execute(pdev, &overlay);
    return rc ? -1 : 0;
}

int Page_WriteBeginPage(DrvPdev* pdev, BYTE colourMode, BYTE mediaSource, BYTE mediaCode, const float customSize[2]) {
    if (!pdev || !customSize) return -1;
    int rc = 0;
    if ((colourMode & 0xF) == 1) rc |= Xl_WriteVendorPc(pdev, 1);
    else if ((colourMode & 0xF) == 2) rc |= Xl_WriteVendorPc(pdev, 3);
    const WORD size = mediaCode == kMediaUserSize ? 0xFFFF : mediaCode;
    rc |= Xl_BeginPage(pdev, 0, mediaSource, size, customSize[0], customSize[1], 1, "", 0xFFFF, 0xFFFF, 0xFFFF,
                       0xFFFF);
    // BeginPage starts the device's graphics state afresh.
    if (pdev->drawState) (void)GState_ForgetAll(pdev->drawState);
    rc |= JobInfo_FeedPage(pdev, mediaCode == kMediaUserSize);
    return rc ? -1 : 0;
}

int Page_WriteEnd(DrvPdev* pdev) {
    if (!pdev || !begun(pdev)) return -1;
    if (recording(pdev, kHeldChunkEnd)) {
        if (Xl_PopGS(pdev)) return -1;
        return PageStore_AddChunk(pdev->spoolWriter, kChunkPageEnd, 0, nullptr) ? -1 : 0;
    }
    return Xl_EndPage(pdev, pdev->jobLayout.collateCopies ? 1 : 0) ? -1 : 0;
}

int Page_StoreSheetEnd(DrvPdev* pdev) {
    if (!pdev || !begun(pdev)) return -1;
    if (recording(pdev, kHeldChunkSheetEnd))
        return PageStore_AddChunk(pdev->spoolWriter, kChunkSheetEnd, 0, nullptr) ? -1 : 0;
    return 0;
}

int Page_EmitTransform(DrvPdev* pdev, const PageMatrix* matrix) {
    if (!pdev || !matrix) return -1;
    if (!begun(pdev) || !(pdev->jobFlags & kJobSideOpen)) return -1;
    if (recording(pdev, kHeldChunkTransform)) {
        if (PageStore_AddChunk(pdev->spoolWriter, kChunkTransform, sizeof *matrix, matrix)) return -1;
        return GState_CacheCtm(pdev->drawState, matrix->m);
    }
    return pdev->drawState ? GState_SetCtm(pdev->drawState, matrix->m) : -1;
}

int Page_SetTransform(DrvPdev* pdev) {
    if (!pdev) return -1;
    // A page whose transforms are recorded gets its place when it is replayed, multiplied in.
    PageMatrix m = kIdentity;
    if (!(pdev->heldState & kHeldChunkTransform) && Page_CellMatrix(pdev, &m)) return -1;
    return Page_EmitTransform(pdev, &m);
}

int LogicalPage_Begin(DrvPdev* pdev) {
    if (!pdev || (pdev->jobFlags & kJobPageOpen)) return -1;
    pdev->jobFlags |= kJobPageOpen;
    if (Draw_IsStampTarget(pdev) == 1) pdev->sideStampFlag = 1;
    (void)Job_LogPageEvent(pdev, kEventStartPage);
    int rc = Page_SetTransform(pdev);
    rc |= Page_WriteSrComment(pdev);
    pdev->pageTurn = DWORD(Page_NeedsTurn(pdev));
    return rc ? -1 : 0;
}

int LogicalPage_End(DrvPdev* pdev) {
    if (!pdev) return -1;
    if (!(pdev->jobFlags & kJobPageOpen)) {
        if (pdev->jobLayout.skipBlankBack) return 0;
        // An empty logical page still counts: it is begun first.
        (void)Doc_EnsurePage(pdev);
    }
    (void)Job_LogPageEvent(pdev, kEventEndLogical);
    pdev->jobFlags &= ~(kJobPageOpen | kJobSetupPending);
    if (Page_CountLogical(pdev) == 1) (void)Sheet_End(pdev);
    return 0;
}

int Sheet_End(DrvPdev* pdev) {
    if (!pdev || (pdev->jobFlags & kJobPageOpen)) return -1;
    const JobLayout& l = pdev->jobLayout;
    int rc = Poster_FinishSheet(pdev);
    if (pdev->pageSettings.frames != 0) rc |= Sheet_DrawFrames(pdev);
    if (!l.formCreate) rc |= Page_WriteEnd(pdev);
    rc |= Page_StoreSheetEnd(pdev);
    (void)Job_LogPageEvent(pdev, kEventEndPhysical);
    if (pdev->heldState & kHeldRecording) {
        // A booklet's or a poster's side may replay its held pages here, and they come back
        // through this pipeline: the loop the layer check allows.
        if (l.replayPages) rc |= Held_EndCurrent(pdev);
        else if (l.booklet) rc |= Booklet_EndSheet(pdev);
        else if (l.poster) rc |= Poster_EndSheet(pdev);
        else if (l.colourState == 0 || l.colourCensus) rc |= Held_FlushSingle(pdev);
        else return -1;
    }
    (void)Page_CountSide(pdev);
    pdev->jobFlags &= ~kJobSideOpen;
    return rc ? -1 : 0;
}

// --- replay of held pages ---

namespace {

int pageColour(DrvPdev* pdev, int* code, WORD page, WORD other, DWORD colourState) {
    HeldPageRecord a{}, b{};
    const bool hasA = !(page & 0x8000), hasB = !(other & 0x8000);
    ColourCensus census{};
    DWORD mode = 1;
    if (hasA) {
        if (PageStore_GetRecord(pdev->spoolWriter, page, sizeof a, &a)) return -1;
        census = a.census;
        mode = a.colourMode;
    }
    if (hasA && hasB) {
        if (PageStore_GetRecord(pdev->spoolWriter, other, sizeof b, &b)) return -1;
        (void)Census_Merge(&census, &b.census);
        mode = a.colourMode == 2 || b.colourMode == 2 ? 2 : 1;
    }
    int c;
    if (colourState) c = 3;
    else if (mode == 0 || mode == 1) c = 1;
    else if (mode == 2) c = 2;
    else return -1;
    if (Census_ColourSpaceCode(&census, c, code)) return -1;
    pdev->pageColourMode = mode;
    return 0;
}

int replayBegin(DrvPdev* pdev, DWORD length, bool withPage, BYTE colourMode, INT32 mediaSource) {
    if (length != sizeof(HeldPageBegin)) return -1;
    const JobLayout& l = pdev->jobLayout;
    int rc = 0;
    // A form page records how it was made.
    if (l.formCreate) rc |= FormFile_WriteInfoComments(pdev, colourMode);
    HeldPageBegin chunk{};
    if (PageStore_ReadChunk(pdev->spoolWriter, length, &chunk) != int(length)) return -1;
    if (!withPage) return rc;
    // A booklet's pages are only now placed: its form is defined with the first of them.
    FormOverlayPage overlay{};
    rc |= FormOverlay_Prepare(pdev, l.booklet && !l.formMacroDefined, &overlay);
    pdev->pageState.output = chunk.output;
    pdev->mediaTray = chunk.mediaTray;
    pdev->colourCountMode = chunk.colourCountMode;
    if (l.formCreate) return rc;
    if (overlay.colourMode == 2 && (colourMode & 0xF) == 1) colourMode = BYTE((colourMode & 0xF0) | 2);
    const BYTE source = mediaSource < 0 ? chunk.mediaSource : BYTE(mediaSource);
    rc |= Page_WriteBeginPage(pdev, colourMode, source, chunk.mediaCode, chunk.customSize);
    if (l.booklet) rc |= FormOverlay_Execute(pdev, &overlay);
    return rc ? -1 : 0;
}

int replayTransform(DrvPdev* pdev, DWORD length, const PageMatrix* g) {
    PageMatrix m{};
    if (length != sizeof m || PageStore_ReadChunk(pdev->spoolWriter, length, &m) != int(length)) return -1;
    if (g) {
        const float* G = g->m;
        const float* M = m.m;
        const PageMatrix r{{G[0] * M[0] + G[2] * M[1], G[1] * M[0] + G[3] * M[1], G[0] * M[2] + G[2] * M[3],
                            G[1] * M[2] + G[3] * M[3], G[0] * M[4] + G[2] * M[5] + G[4],
                            G[1] * M[4] + G[3] * M[5] + G[5]}};
        m = r;
    }
    return pdev->drawState ? GState_SetCtm(pdev->drawState, m.m) : -1;
}

// How much of a held page one read hands on.
constexpr DWORD kReplayPiece = 64 * 1024;

}  // namespace

int Replay_Page(DrvPdev* pdev, WORD page, DWORD flags, const PageMatrix* matrix, WORD otherPage, DWORD colourState,
                INT32 mediaSource) {
    if (!pdev || !begun(pdev)) return -1;
    if (!(pdev->heldState & kHeldOpen)) return 0;
    if (page == otherPage && !(page & 0x8000)) return -1;
    int code = 0;
    if (pageColour(pdev, &code, page, otherPage, colourState)) return -1;
    SpoolWriter* w = pdev->spoolWriter;
    if (PageStore_OpenPage(w, page)) return -1;
    const DWORD caching = pdev->drawState ? GState_SetCellSwitch(pdev->drawState, 0) : 0;
    int rc = 0;
    // The page's data goes on in large pieces: a held photo is many megabytes. Without the
    // memory a small buffer does the same in more calls.
    BYTE small[1024];
    BYTE* large = static_cast<BYTE*>(Mem_Alloc(kReplayPiece));
    BYTE* buffer = large ? large : small;
    const DWORD piece = large ? kReplayPiece : DWORD(sizeof small);
    for (;;) {
        const int n = PageStore_ReadData(w, piece, buffer);
        if (n < 0) {
            rc = -1;
            break;
        }
        if (n > 0 && SpoolWriter_Write(w, DWORD(n), buffer) < 0) {
            rc = -1;
            break;
        }
        if (n == int(piece)) continue;
        ChunkHeader h{};
        const int next = PageStore_NextChunk(w, &h);
        if (next == 3) break;
        if (next != 0) {
            rc = -1;
            break;
        }
        switch (h.kind) {
        case kChunkPageBegin: rc |= replayBegin(pdev, h.length, flags & kReplayWithPage, BYTE(code), mediaSource); break;
        case kChunkPageEnd:
            if (h.length) rc = -1;
            else if (flags & kReplayEndPage) rc |= Xl_EndPage(pdev, pdev->jobLayout.collateCopies ? 1 : 0);
            break;
        case kChunkSheetEnd:
            if (h.length) rc = -1;
            break;
        case kChunkTransform: rc |= replayTransform(pdev, h.length, flags & kReplayMatrix ? matrix : nullptr); break;
        case kChunkPosterMarks:
            // The tile's marks after the page's content, before its end.
            if (h.length) rc = -1;
            else rc |= Poster_DrawMarks(pdev);
            break;
        default: rc = -1;
        }
        if (rc) break;
    }
    if (large) Mem_Free(large);
    if (pdev->drawState) (void)GState_SetCellSwitch(pdev->drawState, caching);
    return rc ? -1 : 0;
}

int Replay_SinglePage(DrvPdev* pdev) {
    if (!pdev || pdev->heldPageCount != 0) return -1;
    const WORD page = pdev->firstHeldPage;
    int rc = HeldPages_EndPageIfOpen(pdev, page);
    // A lone page goes out whole, its own begin and end included.
    rc |= Replay_Page(pdev, page, kReplayWithPage, nullptr, 0xFFFF, 0, -1);
    rc |= HeldPages_Close(pdev);
    return rc ? -1 : 0;
}

int Replay_FlushIfPending(DrvPdev* pdev) {
    if (!pdev) return 0;
    constexpr DWORD all = kJobDocStarted | kJobBegun | kJobSideOpen | kJobPageOpen;
    if ((pdev->jobFlags & all) == all && (pdev->heldState & kHeldRecording) && !(pdev->heldState & kHeldKeep) &&
        pdev->pageColourMode != 0 && Page_ColourSettled(pdev))
        (void)Replay_SinglePage(pdev);
    return 0;
}

// --- counters ---

int Page_CountLogical(DrvPdev* pdev) {
    if (!pdev) return 0;
    ++pdev->counters.pageCount;
    ++pdev->counters.pagesOnSide;
    return pdev->counters.pagesOnSide >= pdev->pageState.pagesPerSheet ? 1 : 0;
}

int Page_CountSide(DrvPdev* pdev) {
    if (!pdev) return 0;
    pdev->counters.pagesOnSide = 0;
    pdev->sideStampFlag = 0;
    ++pdev->counters.physicalPages;
    ++pdev->counters.sidesOnSheet;
    return 1;
}

int Page_CountSheet(DrvPdev* pdev, int force) {
    if (!pdev) return 0;
    PageCounters& c = pdev->counters;
    if (force) {
        ++c.paperSheets;
        if (c.sidesOnSheet >= pdev->jobLayout.duplex) c.sidesOnSheet = 0;
    } else if (c.sidesOnSheet >= pdev->jobLayout.duplex) {
        ++c.paperSheets;
        c.sidesOnSheet = 0;
    }
    return 0;
}

// --- blank pages ---

int Page_BeginBlank(DrvPdev* pdev, WORD tray) {
    if (!pdev || !begun(pdev)) return -1;
    BYTE colour = 0, source = 0, code = 0;
    float size[2] = {};
    int rc = BeginPage_ColourDefault(pdev, &colour);
    rc |= BeginPage_MediaSource(pdev, tray, &source);
    rc |= BeginPage_MediaSize(pdev, &pdev->pageState.output, &code, size);
    const DWORD own = pdev->heldState & kHeldOwnPage;
    pdev->heldState |= kHeldOwnPage;
    rc |= Page_WriteBegin(pdev, colour, source, code, size);
    pdev->heldState = (pdev->heldState & ~kHeldOwnPage) | own;
    return rc ? -1 : 0;
}

int Page_EndWithCc(DrvPdev* pdev) {
    if (!pdev) return -1;
    return (Xl_WriteVendorCc(pdev) | Xl_EndPage(pdev, pdev->jobLayout.collateCopies ? 1 : 0)) ? -1 : 0;
}

int Page_EmitBlank(DrvPdev* pdev, WORD tray) {
    if (!pdev) return -1;
    pdev->jobFlags |= kJobSideOpen;
    int rc = Page_BeginBlank(pdev, tray);
    const PageMatrix fresh = kIdentity;
    rc |= Page_EmitTransform(pdev, &fresh);
    rc |= Page_EndWithCc(pdev);
    rc |= Page_StoreSheetEnd(pdev);
    pdev->jobFlags &= ~kJobSideOpen;
    return rc ? -1 : 0;
}

// --- held pages ---

namespace {

int record(DrvPdev* pdev, DWORD selectors) {
    const JobLayout& l = pdev->jobLayout;
    const WORD page = pdev->counters.physicalPages;
    if (HeldPages_BeginPage(pdev, page, pdev->pageColourMode, selectors, l.colourCensus, l.colourCensusMax,
                            l.colourCensusMode))
        return -1;
    return HeldPages_SetPageSetup(pdev, reinterpret_cast<const BYTE*>(&pdev->pageState.document),
                                  pdev->pageState.landscape, page);
}

}  // namespace

int Held_OpenIfNeeded(DrvPdev* pdev) {
    if (!pdev || (pdev->heldState & kHeldRecording) || !pdev->jobLayout.replayPages) return -1;
    if (pdev->heldState & kHeldOpen) return 0;
    return HeldPages_Open(pdev, pdev->counters.physicalPages, 80);
}

int Held_BeginPage(DrvPdev* pdev) {
    if (!pdev || (pdev->heldState & kHeldRecording)) return -1;
    if (pdev->jobLayout.replayPages) {
        if (Held_OpenIfNeeded(pdev)) return -1;
        return record(pdev, kHeldKeep | kHeldChunkBegin);
    }
    if (HeldPages_Open(pdev, pdev->counters.physicalPages, 1)) return -1;
    return record(pdev, kHeldChunkBegin);
}

int Held_BeginCollatedPage(DrvPdev* pdev) {
    if (!pdev || pdev->jobLayout.booklet || pdev->jobLayout.poster) return -1;
    if ((pdev->heldState & kHeldOpen) &&
        pdev->counters.physicalPages != WORD(pdev->firstHeldPage + pdev->heldPageCount))
        return -1;
    if (Held_OpenIfNeeded(pdev)) return -1;
    return record(pdev, kHeldKeep | kHeldChunkBegin);
}

int Held_EndCurrent(DrvPdev* pdev) {
    return pdev ? HeldPages_EndPageIfOpen(pdev, pdev->counters.physicalPages) : -1;
}

int Held_CloseIfOpen(DrvPdev* pdev) {
    if (!pdev) return -1;
    return (pdev->heldState & kHeldOpen) ? HeldPages_Close(pdev) : 0;
}

int Held_FlushSingle(DrvPdev* pdev) {
    if (!pdev || !(pdev->heldState & kHeldRecording) || pdev->jobLayout.poster || pdev->jobLayout.booklet) return -1;
    if (pdev->jobLayout.colourState != 0 && !pdev->jobLayout.colourCensus) return -1;
    return Replay_SinglePage(pdev);
}

int Poster_BeginHeldPage(DrvPdev* pdev) {
    if (!pdev || pdev->jobLayout.booklet || pdev->pageState.pagesPerSheet != 1 || (pdev->heldState & kHeldRecording))
        return -1;
    if (pdev->jobLayout.replayPages) {
        if (Held_OpenIfNeeded(pdev)) return -1;
    } else if (HeldPages_Open(pdev, pdev->counters.physicalPages, 1)) {
        return -1;
    }
    return record(pdev, kHeldKeep | kHeldChunkBegin | kHeldChunkTransform);
}

int Booklet_OpenStore(DrvPdev* pdev) {
    if (!pdev || pdev->jobLayout.poster || pdev->pageState.pagesPerSheet != 1) return -1;
    if (HeldPages_Open(pdev, pdev->counters.physicalPages, 80)) return -1;
    int capability = 0;
    if (Caps_Test(pdev, CapBit(kCapBookletFromInside), &capability)) capability = 0;
    pdev->jobLayout.bookletSideOrder = capability ? 0 : 1;
    return 0;
}

int Booklet_BeginHeldPage(DrvPdev* pdev) {
    if (!pdev || !pdev->jobLayout.booklet || pdev->jobLayout.poster || pdev->pageState.pagesPerSheet != 1) return -1;
    if (!(pdev->heldState & kHeldOpen) ||
        pdev->counters.physicalPages != WORD(pdev->firstHeldPage + pdev->heldPageCount))
        return -1;
    return record(pdev, kHeldSelectors);
}
