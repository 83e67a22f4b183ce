// Which value of the PDEV goes into which key of the job-information comment.
#include "jobinfo_feed.h"

#include <cstdio>

#include "drvservices.h"
#include "jobinfo.h"
#include "rd_settings.h"

namespace {

inline constexpr DWORD kChunk = 513;

JobInfoWriter* writerOf(DrvPdev* pdev) { return pdev ? static_cast<JobInfoWriter*>(pdev->jobInfoRecord) : nullptr; }

INT32 duplexValue(const DrvPdev* pdev) {
    if (pdev->jobLayout.booklet) return 2;
    return pdev->pageState.duplexMode == 1 ? 2 : pdev->pageState.duplexMode == 2 ? 1 : 0;
}

}  // namespace

int JobInfo_FeedJob(DrvPdev* pdev) {
    JobInfoWriter* w = writerOf(pdev);
    if (!w) return 0;
    const JobLayout& l = pdev->jobLayout;
    char version[16];
    std::snprintf(version, sizeof version, "%d.%d.%d", int((l.version >> 16) & 0xFF), int((l.version >> 8) & 0xFF),
                  int(l.version & 0xFF));
    JobInfo_SetPdl(w, 3, version);
    const bool faxCover = Pdev_GetSetting16(pdev, kSetFaxCoverOnly) == 1;
    INT32 type = 0;
    if (l.formCreate) type = 3;
    else if ((pdev->jobLanguageFlag && !faxCover) || l.faxKind == 4) type = 1;
    JobInfo_SetJobType(w, type);
    INT32 stored = 0;
    if (pdev->jobLanguageFlag && Pdev_GetSetting16(pdev, kSetDelayedFax) == 1) stored = 3;
    else if (l.faxKind == 1) stored = 1;
    else if (l.faxKind == 2) stored = 2;
    else if (l.faxKind == 3) stored = 5;
    JobInfo_SetStoredJobType(w, stored);
    INT32 jobCopies = 1, pageCopies = 1;
    if (!l.collateCopies) {
        if (l.collate || l.faxKind == 2) jobCopies = l.copies;
        else pageCopies = l.copies;
    }
    JobInfo_SetJobCopies(w, jobCopies);
    JobInfo_SetPageCopies(w, pageCopies);
    JobInfo_SetDuplexType(w, duplexValue(pdev));
    JobInfo_SetNup(w, pdev->pageState.pagesPerSheet);
    JobInfo_SetPoster(w, l.poster ? INT32(l.posterTiles[0]) * l.posterTiles[1] : 1);
    if (!l.booklet) JobInfo_SetBooklet(w, 0, 1);
    else if (l.bookletMode == 0) JobInfo_SetBooklet(w, 1, 1);
    else JobInfo_SetBooklet(w, l.bookletMode == 1 ? 2 : 3, l.bookletValue);
    JobInfo_SetPageOrder(w, l.reverseOrder ? 1 : 0);
    JobInfo_SetSlipSheet(w, l.mode1313 == 1 ? 1 : l.mode1313 == 2 ? 2 : 0);
    JobInfo_SetTonerSave(w, l.bit1320 ? 1 : 0);
    JobInfo_SetLogicalPages(w, pdev->counters.pageCount);
    JobInfo_SetEstimatedSheets(w, pdev->counters.paperSheets);
    return 0;
}

void JobInfo_FeedPageSize(JobInfoWriter* w, const SheetLayout* s, int customSize) {
    if (!w || !s) return;
    const WORD a = s->paperWidth < s->paperHeight ? s->paperWidth : s->paperHeight;
    const WORD b = s->paperWidth < s->paperHeight ? s->paperHeight : s->paperWidth;
    char size[24];
    std::snprintf(size, sizeof size, "%s%d.%dX%d.%d", customSize ? "*" : "", a / 10, a % 10, b / 10, b % 10);
    JobInfo_SetPageSize(w, size);
}

void JobInfo_FeedInTray(JobInfoWriter* w, WORD tray) {
    static constexpr struct {
        WORD tray;
        INT32 value;
    } kTrays[] = {{7, 0},   {1, 1},   {272, 1}, {3, 2},   {271, 2},   {2, 3},   {261, 3},
                  {257, 4}, {262, 4}, {4, 5},   {260, 5}, {265, 201}, {266, 202}, {267, 203}};
    INT32 value = 0x8000;
    for (const auto& t : kTrays)
        if (t.tray == tray) value = t.value;
    if (w) JobInfo_SetPageInTray(w, value);
}

int JobInfo_FeedPage(DrvPdev* pdev, int customSize) {
    JobInfoWriter* w = writerOf(pdev);
    if (!w) return -1;
    // A form registration job describes its one form page.
    if (pdev->jobLayout.formCreate && JobInfo_CurrentPage(w) != 0) return 0;
    if (!JobInfo_AddPage(w)) return -1;
    JobInfo_FeedPageSize(w, &pdev->pageState.output, customSize);
    INT32 mode;
    const DWORD cs = pdev->jobLayout.colourState;
    if (pdev->colourCountMode == 0) mode = 3;
    else if (cs == 2) mode = 1;
    else if (cs == 1) mode = 2;
    else if (cs != 0) mode = 0;
    else if (pdev->colourCountMode == 1) mode = 2;
    else mode = pdev->pageColourMode == 2 ? 1 : 2;
    JobInfo_SetPageMode(w, mode);
    JobInfo_SetPageColors(w, pdev->jobLayout.colourCensus && mode == 1 ? pdev->census.count : 0);
    JobInfo_FeedInTray(w, pdev->mediaTray);
    JobInfo_SetPageDuplex(w, duplexValue(pdev));
    return 0;
}

DWORD JobInfo_ChunkSize() { return kChunk; }

int JobInfo_WriteChunk(DrvPdev* pdev, char* buffer, int* more) {
    JobInfoWriter* w = writerOf(pdev);
    if (!w || !buffer || !more) return -1;
    WORD status = 0;
    return int(JobInfo_Write(w, buffer, kChunk, more, &status));
}
