// Held pages come back out here: a booklet two pages a side, folded from the outside or the
// inside, once its pages or a signature of them are known; a poster page once per tile; and the
// whole document once per copy the driver makes, its cover sheets around it.
#include "held_replay.h"

#include <cstring>
#include <vector>

#include "doc_control.h"
#include "form_files.h"
#include "job_stream.h"
#include "marks.h"
#include "page_setup.h"
#include "page_store.h"
#include "page_transform.h"
#include "pdev_colour.h"
#include "render_services.h"
#include "sheets.h"
#include "spool_writer.h"

namespace {

bool begun(const DrvPdev* p) { return (p->jobFlags & (kJobDocStarted | kJobBegun)) == (kJobDocStarted | kJobBegun); }
bool recording(const DrvPdev* p) { return (p->heldState & (kHeldOpen | kHeldRecording)) == (kHeldOpen | kHeldRecording); }
bool held(const DrvPdev* p) { return (p->heldState & kHeldOpen) != 0; }

// The page state as it was when `page` was recorded: its document sheet and orientation.
int pageStateOf(DrvPdev* pdev, WORD page, PageState* out) {
    *out = pdev->pageState;
    BYTE setup[sizeof(SheetLayout)];
    DWORD landscape = 0;
    if (HeldPages_GetPageSetup(pdev, setup, &landscape, page)) return -1;
    std::memcpy(&out->document, setup, sizeof setup);
    out->landscape = landscape;
    return 0;
}

// One page of a booklet side on its half of the sheet.
int printBookletPage(DrvPdev* pdev, int page, DWORD flags, DWORD rightHand, DWORD bindRight, int other,
                     INT32 media) {
    PageState state{};
    if (pageStateOf(pdev, WORD(page), &state)) return -1;
    BookletGeometry g{};
    PageMatrix m{};
    if (Booklet_Placement(&g, &pdev->jobLayout, &state, pdev->resolutionX, pdev->resolutionY, rightHand, bindRight,
                          WORD(page)) ||
        Booklet_PageTransform(&m, &g))
        return -1;
    return Replay_Page(pdev, WORD(page), flags, &m, other < 0 ? kNoPage : WORD(other), pdev->jobLayout.colourState,
                       media);
}

}  // namespace

// --- booklet arithmetic ---

int Booklet_SideCount(int first, int last, DWORD coverAlone) {
    if (coverAlone && first == 0) return (last + 6) / 4 * 2 - 1;
    return (last - first + 4) / 4 * 2;
}

int Booklet_PageAt(int first, int last, int i, DWORD binding, int rightSide, int fromOutside, DWORD coverAlone) {
    const int n = Booklet_SideCount(first, last, coverAlone);
    const int bound = binding == 1 ? 1 : 0;
    int page;
    if (!fromOutside) {
        const int t = ((i + (first == 0 && n == i + 1 && coverAlone ? 1 : 0)) % 2) ^ bound;
        page = t != rightSide ? first + n - i - 1 : first + n + i;
    } else {
        const int t = ((i + (first == 0 && coverAlone && i > 0 ? 1 : 0)) % 2) ^ bound;
        page = t != rightSide ? first + 2 * n - i - 1 : first + i;
    }
    return page > last ? kBookletBlank : page;
}

int Booklet_SignatureComplete(int first, int last, WORD sheets, DWORD coverAlone) {
    if (sheets == 0) return 2;
    if (!coverAlone || first > 0) return last - first + 1 >= 4 * int(sheets) ? 1 : 2;
    return last + 1 >= 4 * int(sheets) - 2 ? 1 : 2;
}

int Booklet_SplitSignatures(int count, DWORD reverse, WORD sheets, PageRange* ranges) {
    // No sheets a signature makes no signatures.
    if (count <= 0 || sheets == 0) return 0;
    const int needed = (count + 3) / 4;
    const int k = (needed + sheets - 1) / sheets;
    if (!ranges) return k;
    int page = 0;
    for (int j = 0; j < k; ++j) {
        const int size = needed / k + (j < needed % k ? 1 : 0);
        PageRange r{page, page + 4 * size - 1};
        if (r.last > count - 1) r.last = count - 1;
        page += 4 * size;
        ranges[reverse ? k - 1 - j : j] = r;
    }
    return k;
}

// --- booklets ---

int Booklet_PrintRange(DrvPdev* pdev, int first, int last) {
    if (!pdev || !begun(pdev) || first > last) return -1;
    if (pdev->heldPageCount == 0) return 0;
    const JobLayout& l = pdev->jobLayout;
    const int n = Booklet_SideCount(first, last, l.coverAlone);
    if (n <= 0) return -1;
    const int fromOutside = (l.bookletSideOrder != 0) != (l.reverseOrder != 0) ? 1 : 0;
    const DWORD binding = pdev->pageState.bookletBinding;
    const DWORD bindRight = binding == 2 ? 1 : 0;
    int rc = 0;
    for (int i = 0; i < n; ++i) {
        const int left = Booklet_PageAt(first, last, i, binding, 0, fromOutside, l.coverAlone);
        const int right = Booklet_PageAt(first, last, i, binding, 1, fromOutside, l.coverAlone);
        INT32 media = -1;
        WORD tray = pdev->currentTray;
        const auto cover = [&](int p) { return p == 0 || (p == 1 && !l.coverAlone); };
        if (l.coverMode == 1 && (cover(left) || cover(right))) {
            BYTE source = 0;
            rc |= BeginPage_MediaSource(pdev, l.coverTray, &source);
            media = source;
            tray = l.coverTray;
        }
        // Each page keeps the half its place names, whether or not its partner is there.
        if (left == kBookletBlank && right == kBookletBlank) {
            if (!fromOutside) rc |= Page_EmitBlank(pdev, tray);
        } else if (left == kBookletBlank) {
            rc |= printBookletPage(pdev, right, kReplayAlone, 1, bindRight, -1, media);
        } else if (right == kBookletBlank) {
            rc |= printBookletPage(pdev, left, kReplayAlone, 0, bindRight, -1, media);
        } else {
            const bool leftFirst = left < right;
            const int a = leftFirst ? left : right, b = leftFirst ? right : left;
            rc |= printBookletPage(pdev, a, kReplayFirstOfTwo, leftFirst ? 0 : 1, bindRight, b, media);
            rc |= printBookletPage(pdev, b, kReplaySecondOfTwo, leftFirst ? 1 : 0, bindRight, a, media);
        }
    }
    if (pdev->drawState && GState_ForgetAll(pdev->drawState)) return -1;
    return rc ? -1 : 0;
}

int Booklet_PrintHeld(DrvPdev* pdev) {
    if (!pdev || !begun(pdev)) return -1;
    const JobLayout& l = pdev->jobLayout;
    const int count = pdev->heldPageCount, first = pdev->firstHeldPage;
    if (count == 0) return 0;
    int rc = 0;
    if (l.replayPages && l.bookletMode == 2) {
        const int per = int(l.bookletValue) * 4;
        if (per <= 0) return -1;
        const int k = (count + per + (l.coverAlone ? 0 : 2) - 3) / per;
        for (int j = 0; j < k; ++j) {
            const int index = l.reverseOrder ? k - 1 - j : j;
            int start = first + index * per;
            if (start > 0 && l.coverAlone) start -= 2;
            // The last signature ends with the last held page; the cover's blank back makes the
            // first signature two pages shorter.
            int end = index == k - 1 ? first + count - 1
                                     : (l.coverAlone && start == 0 ? per - 3 : start + per - 1);
            if (end < start) return -1;
            rc |= Booklet_PrintRange(pdev, start, end);
        }
    } else if (l.bookletMode == 1) {
        const int k = Booklet_SplitSignatures(count, l.reverseOrder, l.bookletValue, nullptr);
        if (k <= 0) return -1;
        std::vector<PageRange> ranges(size_t(k), PageRange{});
        if (Booklet_SplitSignatures(count, l.reverseOrder, l.bookletValue, ranges.data()) != k) return -1;
        for (const PageRange& r : ranges) rc |= Booklet_PrintRange(pdev, first + r.first, first + r.last);
    } else {
        rc |= Booklet_PrintRange(pdev, first, first + count - 1);
    }
    return rc ? -1 : 0;
}

int Booklet_PrintIfHeld(DrvPdev* pdev) {
    if (!pdev || !begun(pdev)) return -1;
    const JobLayout& l = pdev->jobLayout;
    if (!l.booklet || l.poster || pdev->pageState.pagesPerSheet != 1) return -1;
    return held(pdev) ? Booklet_PrintHeld(pdev) : 0;
}

int Booklet_EndSheet(DrvPdev* pdev) {
    if (!pdev || !recording(pdev)) return -1;
    const JobLayout& l = pdev->jobLayout;
    if (!l.booklet || l.poster || pdev->pageState.pagesPerSheet != 1 || l.replayPages) return -1;
    int rc = Held_EndCurrent(pdev);
    if (l.bookletMode == 2 &&
        Booklet_SignatureComplete(pdev->firstHeldPage, pdev->firstHeldPage + pdev->heldPageCount - 1,
                                  l.bookletValue, l.coverAlone) == 1) {
        rc |= Booklet_PrintIfHeld(pdev);
        rc |= HeldPages_Close(pdev);
    }
    return rc ? -1 : 0;
}

// --- posters ---

int Poster_ReplayTile(DrvPdev* pdev, const PosterTiles* tiles, WORD page, int tile) {
    if (!pdev || !tiles) return -1;
    PageMatrix m{};
    if (Poster_TileTransform(&m, tiles, tile)) return -1;
    return Replay_Page(pdev, page, kReplayFirstOfTwo, &m, kNoPage, pdev->jobLayout.colourState, -1);
}

int Poster_ReplayPage(DrvPdev* pdev, WORD page) {
    if (!pdev) return -1;
    PageState state{};
    PosterTiles tiles{};
    if (pageStateOf(pdev, page, &state) ||
        Poster_Geometry(&state, pdev->resolutionX, pdev->resolutionY, &tiles))
        return -1;
    const int n = int(tiles.across) * tiles.down;
    int rc = 0;
    for (int i = 0; i < n; ++i) rc |= Poster_ReplayTile(pdev, &tiles, page, pdev->jobLayout.reverseOrder ? n - 1 - i : i);
    if (pdev->drawState && GState_ForgetAll(pdev->drawState)) return -1;
    return rc ? -1 : 0;
}

int Poster_EndSheet(DrvPdev* pdev) {
    if (!pdev || !recording(pdev) || !pdev->jobLayout.poster) return -1;
    const WORD page = pdev->counters.physicalPages;
    int rc = HeldPages_EndPageIfOpen(pdev, page);
    rc |= Poster_ReplayPage(pdev, page);
    rc |= HeldPages_Close(pdev);
    return rc ? -1 : 0;
}

int Poster_FinishSheet(DrvPdev* pdev) {
    if (!pdev) return -1;
    const JobLayout& l = pdev->jobLayout;
    if (!l.poster || !l.posterOverlap) return 0;
    // Every tile is a sheet of its own and gets its marks when it is replayed; drawn now, they
    // would go out once, inside the recording, under the tile's transform.
    if (recording(pdev)) return PageStore_AddChunk(pdev->spoolWriter, kChunkPosterMarks, 0, nullptr) ? -1 : 0;
    return Poster_DrawMarks(pdev);
}

int Poster_DrawMarks(DrvPdev* pdev) {
    if (!pdev || !pdev->drawState) return -1;
    PageMatrix m{};
    if (Matrix_ForPosterMarks(pdev, &m, 0, 0, pdev->pageState.landscape ? 1 : 0) ||
        GState_SetTransform(pdev->drawState, m.m))
        return -1;
    return Marks_DrawPoster(pdev);
}

// --- the whole document (copies made by the driver, reverse order) ---

int HeldReplay_All(DrvPdev* pdev) {
    if (!pdev) return -1;
    const WORD first = pdev->firstHeldPage, count = pdev->heldPageCount;
    int rc = 0;
    for (WORD i = 0; i < count; ++i) {
        const WORD page = pdev->jobLayout.reverseOrder ? WORD(first + count - 1 - i) : WORD(first + i);
        // A page that fails to replay does not stop the others.
        if (pdev->jobLayout.poster)
            rc |= Poster_ReplayPage(pdev, page);
        else
            rc |= Replay_Page(pdev, page, kReplayWithPage | kReplayEndPage, nullptr, kNoPage,
                              pdev->jobLayout.colourState, -1);
    }
    return rc ? -1 : 0;
}

int HeldReplay_Copies(DrvPdev* pdev) {
    if (!pdev || !held(pdev)) return -1;
    const JobLayout& l = pdev->jobLayout;
    const WORD copies = l.collateCopies == 1 ? l.copies : 1;
    // Each copy writes its transforms afresh; the cache is restored whatever a copy did.
    const DWORD caching = pdev->drawState ? GState_SetCellSwitch(pdev->drawState, 0) : 0;
    int rc = 0;
    for (WORD copy = 0; copy < copies; ++copy) {
        if (copy) rc |= Job_BlankPageForCopies(pdev);
        if (l.reverseOrder && l.backCover) {
            rc |= Pdev_ResetColour(pdev, 0);
            rc |= Page_EmitBlank(pdev, l.backCoverTray);
            rc |= Job_BlankPageFromTray(pdev, l.backCoverTray);
        } else if (!l.reverseOrder && l.coverMode == 2) {
            rc |= Page_EmitBlank(pdev, l.coverTray);
            rc |= Job_BlankPageFromTray(pdev, l.coverTray);
        }
        rc |= l.booklet ? Booklet_PrintIfHeld(pdev) : HeldReplay_All(pdev);
        if (l.reverseOrder && l.coverMode == 2) {
            rc |= Page_EmitBlank(pdev, l.coverTray);
        } else if (!l.reverseOrder && l.backCover) {
            rc |= Pdev_ResetColour(pdev, 0);
            if (l.backCoverTray == pdev->currentTray) rc |= Job_BlankPageFromTray(pdev, l.backCoverTray);
            rc |= Page_EmitBlank(pdev, l.backCoverTray);
        }
    }
    if (pdev->drawState) (void)GState_SetCellSwitch(pdev->drawState, caching);
    return rc ? -1 : 0;
}

// --- form creation ---

int HeldReplay_WriteFormFile(DrvPdev* pdev) {
    if (!pdev || !pdev->jobLayout.formCreate) return -1;
    int rc = Held_EndCurrent(pdev);
    // With 0x502B set the caller owns the form file's opening and closing.
    const bool own = pdev->jobLayout.value502B == 0;
    // Without its file the form's bytes would go to the printer as a job of their own.
    if (own && Pdev_OpenSaveFile(pdev)) return -1;
    rc |= HeldReplay_FormBody(pdev);
    if (own) {
        // The form is written under a temporary name: one not written whole goes, and the
        // form made before under this name stays for the overlays that use it.
        if (rc) SpoolWriter_AbandonFileOutput(pdev->spoolWriter);
        else if (SpoolWriter_EndFileOutput(pdev->spoolWriter)) rc = -1;
    }
    return rc ? -1 : 0;
}

int HeldReplay_FormBody(DrvPdev* pdev) {
    if (!pdev) return -1;
    int rc = Job_Begin(pdev, 0);
    rc |= Replay_Page(pdev, 0, kReplayWithPage, nullptr, kNoPage, pdev->jobLayout.colourState, -1);
    rc |= Job_End(pdev);
    return rc ? -1 : 0;
}

// --- frames ---

int Sheet_DrawFrames(DrvPdev* pdev) {
    if (!pdev || !pdev->drawState) return -1;
    // The frames are drawn in the sheet's own dots, around the cells the placement gave.
    PageMatrix sheet{};
    if (Matrix_ForWholeSheet(pdev, &sheet) || GState_SetTransform(pdev->drawState, sheet.m)) return -1;
    LONG cells[kCellLimit][4] = {};
    DWORD count = Frames_SideCount(pdev);
    if (count > DWORD(kCellLimit)) count = kCellLimit;
    int rc = 0;
    for (DWORD i = 0; i < count; ++i) rc |= Cell_GetRectForCurrent(pdev, cells[i], int(i));
    rc |= Frames_Draw(pdev, count, cells);
    return rc ? -1 : 0;
}
