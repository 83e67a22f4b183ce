// Paper feed direction and the two-sided checks of trays and media.
#include "paper_feed.h"

#include "ddd_records.h"
#include "ddd_settings.h"
#include "drvpdev.h"
#include "job_settings.h"

namespace {

inline constexpr WORD kSetDuplexFlagged = 388, kSetMediaBin = 266;
inline constexpr WORD kTrayAuto = 7, kTrayManual = 4;
inline constexpr WORD kPaperFromDocument = 267;

int pairValue(WORD code, WORD paperCode) {
    switch (code) {
    // check-driver-numbers: table begin (feed pair codes, which share their values with settings)
    case 0x0101:
    case 0x0202: return kFeedShortEdge;
    case 0x0303:
    case 0x0404: return kFeedLongEdge;
    // check-driver-numbers: table end
    case 0x0606:
        switch (paperCode) {
        case 1: case 9: case 13: case 258: case 283: return kFeedLongEdge;
        case 3: case 8: case 12: case 257: case 282: return kFeedShortEdge;
        default: return kFeedUnknown;
        }
    default: return kFeedUnknown;
    }
}

// The record the pseudo-ID names for `value`; null when it cannot be read.
DddValue* recordFor(DddHandle* ddd, WORD pseudoId, WORD value) {
    if (!ddd) return nullptr;
    const SettingRecordRef ref = SettingId_Classify(pseudoId, value);
    DddValue* record = nullptr;
    if (Ddd_GetRecord(0, ddd->main, ddd->secondary, ref.kind, ref.id, 0, &record) != 0) return nullptr;
    return record;
}

// The flag byte of a size-range (kinds 5, 6) or flagged (kind 19) record; false when the
// record has none or the description's format predates it.
bool flagOf(const DddValue* record, BYTE* flag) {
    if (!record) return false;
    if (record->kind == kDddKindFlagged) return DddValue_GetType19Flag(record, flag) == 0;
    if (record->kind == kDddKindSizeRanges || record->kind == kDddKindSizeRanges2) {
        if (Ddd_CurrentFormatVersion() < 512) return false;
        *flag = reinterpret_cast<const DddSizeRanges*>(record)->flag;
        return true;
    }
    return false;
}

}  // namespace

int PaperFeed_FromPair(WORD paperCode, const WORD pair[2]) {
    if (!pair) return kFeedUnknown;
    if (const int first = pairValue(pair[0], paperCode)) return first;
    return pairValue(pair[1], paperCode);
}

int PaperFeed_Expected(DWORD landscape, DWORD source, DWORD pagesPerSheet, int value) {
    if (source == 1) return value;
    if (source == 0 && (pagesPerSheet == 2 || pagesPerSheet == 8))
        return landscape ? kFeedShortEdge : kFeedLongEdge;
    return landscape ? kFeedLongEdge : kFeedShortEdge;
}

int PaperFeed_TrayRecord(DddHandle* ddd, WORD tray, const WORD* paperCode) {
    if (!ddd || tray == 0 || !paperCode) return 0;
    DddValue* record = recordFor(ddd, kRecordOfTray, tray);
    if (!record) return 0;
    int result = tray;
    if (record->kind == kDddKindSizeRanges || record->kind == kDddKindSizeRanges2) {
        const auto* r = reinterpret_cast<const DddSizeRanges*>(record);
        for (WORD n = 0; n < r->items.count; ++n) {
            if (r->items.items[n] != *paperCode) continue;
            result = n < r->itemIds.count ? r->itemIds.items[n] : 0;
            break;
        }
    } else {
        result = 0;
    }
    (void)DddValue_Free(&record, -1);  // a release: nothing to do about it failing
    return result;
}

int PaperFeed_FromTray(DrvPdev* pdev, WORD paperCode, WORD tray, BYTE setting438) {
    if (!pdev) return kFeedUnknown;
    // The PDEV's own description when it has one: the question comes at every page.
    DddHandle* ddd = pdev->ddd ? pdev->ddd : Ddd_Open(pdev->printer);
    // A description that cannot be opened tells nothing about the feed.
    if (!ddd) return kFeedUnknown;
    const int value = PaperFeed_TrayRecord(ddd, tray, &paperCode);
    if (ddd != pdev->ddd) (void)Ddd_Close(ddd);  // read only: a failed close loses nothing
    switch (value) {
    case 1: return kFeedShortEdge;
    case 2: return kFeedLongEdge;
    case 3:
        if (tray == kTrayManual) return setting438 == 1 ? kFeedLongEdge : kFeedShortEdge;
        return kFeedLongEdge;
    default: return kFeedUnknown;
    }
}

int Page_FeedMismatch(DrvPdev* pdev, const FeedQuery* q) {
    if (!pdev || !q || !q->paperCode) return 0;
    int direction = PaperFeed_FromPair(*q->paperCode, q->feedPair);
    if (!direction) direction = PaperFeed_FromTray(pdev, *q->paperCode, q->tray, q->setting438);
    if (!direction) return 0;
    return direction != PaperFeed_Expected(q->landscape, 0, q->pagesPerSheet, 0) ? 1 : 0;
}

int Page_NeedsTurn(DrvPdev* pdev) {
    if (!pdev) return 0;
    const PageState& ps = pdev->pageState;
    const WORD pair[2] = {pdev->jobLayout.setting326, pdev->jobLayout.setting344};
    FeedQuery q{};
    q.landscape = ps.landscape;
    q.paperCode = ps.output.paperCode == kPaperFromDocument ? &ps.document.paperCode : &ps.output.paperCode;
    q.tray = pdev->currentTray;
    q.setting438 = BYTE(pdev->pageSettings.feedSetting438);
    q.source = 0;
    q.pagesPerSheet = pdev->jobLayout.booklet ? 2 : ps.pagesPerSheet;
    q.feedPair = pair;
    return Page_FeedMismatch(pdev, &q);
}

int Tray_FlagAllows(DrvPdev* pdev, WORD value, WORD kind) {
    if (!pdev) return 1;
    DddValue* record = recordFor(pdev->ddd, kind, value);
    BYTE flag = 0;
    const bool known = flagOf(record, &flag);
    if (record) (void)DddValue_Free(&record, -1);  // a release: nothing to do about it failing
    return !known || flag ? 1 : 0;
}

int Duplex_TrayAllows(DrvPdev* pdev, const SheetLayout* layout, WORD tray) {
    if (!pdev || !layout) return 0;
    if (tray == kTrayAuto) {
        if (!layout->trayFits) return 0;
    } else if (tray != 0) {
        if (!Tray_FlagAllows(pdev, tray, kRecordOfTray)) return 0;
        if (tray == kTrayManual) {
            if (!layout->trayFits) return 0;
            const WORD value = WORD(JobSetting(&pdev->devmode, pdev->printerData, kSetDuplexFlagged));
            DddValue* record = recordFor(pdev->ddd, kRecordOfFlagged, value);
            BYTE flag = 0;
            const bool known = flagOf(record, &flag);
            if (record) (void)DddValue_Free(&record, -1);  // a release: nothing to do about it failing
            if (known && !flag) return 0;
        }
    }
    const WORD medium = WORD(JobSetting(&pdev->devmode, pdev->printerData, kSetMediaBin));
    if (medium != 0 && !Tray_FlagAllows(pdev, medium, kRecordOfBin)) return 0;
    return 1;
}
