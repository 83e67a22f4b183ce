// Page layout options read at job begin and the BeginPage values of a sheet side.
#include "page_setup.h"

#include <cstring>

#include "ddd_access.h"
#include "ddd_facts.h"
#include "ddd_records.h"
#include "ddd_settings.h"
#include "doc_control.h"
#include "job_layout.h"
#include "job_stream.h"
#include "page_settings.h"
#include "pdev_colour.h"
#include "rd_settings.h"
#include "sheet_layout.h"
#include "sheets.h"
#include "xl_ops.h"
#include "xl_version.h"

namespace {

inline constexpr BYTE kPaperUserSize = 'Q';
inline constexpr WORD kPosterOrBooklet = 0;

bool posterOrBooklet(const JobLayout* l) { return l->poster || l->booklet; }

}  // namespace

int Layout_Read(PageState* s, const JobLayout* l, DrvDevmode* dm, PrinterDataBlock* pd, const DWORD caps[2]) {
    if (!s || !l || !dm) return -1;
    auto get = [&](WORD id) { return JobSetting(dm, pd, id); };
    s->rotate180 = BYTE(get(kSetRotate180));
    if (s->rotate180 > 3) return -1;
    switch (WORD(get(kSetDuplex))) {
    case 1: s->duplexMode = 0; break;
    case 2: s->duplexMode = 2; break;
    case 3: s->duplexMode = 1; break;
    default: return -1;
    }
    static constexpr SHORT kEdges[] = {0, 1, 2, 1, 4, 3, 3, 2, 4};
    const WORD edge = WORD(get(kSetBindingEdge));
    if (edge > 8) return -1;
    s->bindingEdge = DWORD(kEdges[edge]);
    constexpr DWORD kCapFaxNoBinding = 42;
    if (CapBits_Test(caps, CapBit(kCapFaxNoBinding)) && l->faxKind == 3) s->bindingEdge = 0;
    if (posterOrBooklet(l)) s->duplexMode = s->bindingEdge = 0;
    s->gutterFront = s->bindingEdge ? SHORT(get(kSetGutterFront)) : 0;
    s->gutterBack = s->bindingEdge ? SHORT(get(kSetGutterBack)) : 0;
    s->scaleOn = get(kSetScaleOn) != 0;
    s->scalePercent = s->scaleOn ? WORD(get(kSetScalePercent)) : 100;
    s->gutterShrink = get(kSetGutterShrink) == 1;
    s->nupOrder = get(kSetNupOrder);
    if (s->nupOrder > 6) return -1;
    s->pagesPerSheet = WORD(get(kSetPagesPerSheet));
    if (s->pagesPerSheet == 0) s->pagesPerSheet = 1;  // not set: one page a sheet
    switch (s->pagesPerSheet) {
    case 1: s->nupColumns = 1, s->nupRows = 1; break;
    case 2: s->nupColumns = 1, s->nupRows = 2; break;
    case 4: s->nupColumns = 2, s->nupRows = 2; break;
    case 8: s->nupColumns = 2, s->nupRows = 4; break;
    case 16: s->nupColumns = 4, s->nupRows = 4; break;
    case 32: s->nupColumns = 4, s->nupRows = 8; break;
    default: return -1;
    }
    s->nupTurned = s->pagesPerSheet == 2 || s->pagesPerSheet == 8 || s->pagesPerSheet == 32;
    DWORD orientation = get(kSetLayoutOrientation);
    if (orientation == 0) orientation = get(kSetOrientation);
    if (orientation != 1 && orientation != 2) return -1;
    s->layoutLandscape = orientation == 2;
    s->cellLandscape = s->layoutLandscape ^ s->nupTurned;
    s->bookletAdjustOn = s->bookletAdjustFlag = s->bookletAdjust = 0;
    s->bookletBinding = 0;
    if (l->booklet) {
        s->bookletAdjustOn = get(kSetBookletAdjustOn);
        if (s->bookletAdjustOn) {
            s->bookletAdjustFlag = get(kSetBookletAdjustFlag);
            s->bookletAdjust = WORD(get(kSetBookletAdjust));
        }
        switch (get(kSetBookletBinding)) {
        case 0: s->bookletBinding = 1; break;
        case 1: s->bookletBinding = 2; break;
        default: return -1;
        }
    }
    s->nupAlign = get(kSetNupAlign);
    if (s->nupAlign < 1 || s->nupAlign > 4) s->nupAlign = 0;
    const BYTE shift = BYTE(get(kSetShiftMode));
    s->shiftMode = shift == 1 ? 1 : shift == 2 ? 2 : 0;
    s->shiftX = s->shiftMode == 1 ? SHORT(get(kSetShiftX)) : 0;
    s->shiftY = s->shiftMode == 1 ? SHORT(get(kSetShiftY)) : 0;
    // The rules between the options.
    if (posterOrBooklet(l)) {
        s->nupOrder = kPosterOrBooklet;
        s->pagesPerSheet = 1;
    }
    if (s->pagesPerSheet != 1) {
        s->scaleOn = 0;
        s->scalePercent = 100;
    }
    if (s->scaleOn && (s->scalePercent < 25 || s->scalePercent > 400)) return -1;
    if (s->scaleOn) s->gutterShrink = 0;
    if (l->poster) {
        if (l->posterTiles[0] < 1 || l->posterTiles[0] > 4 || l->posterTiles[1] < 1 || l->posterTiles[1] > 4)
            return -1;
        s->posterAcross = SHORT(l->posterTiles[0]);
        s->posterDown = SHORT(l->posterTiles[1]);
        s->nupAlign = 0;
    } else {
        s->posterAcross = s->posterDown = 1;
    }
    return 0;
}

int PageMode_Init(const JobLayout* l, const PageState* s, DWORD* out, int forNup) {
    if (!l || !s || !out) return 0;
    if (l->booklet) {
        *out = 0;
        if (!forNup) return 0;
        if (s->bookletBinding == 1) *out = s->landscape ? 2 : 3;
        else if (s->bookletBinding == 2) *out = s->landscape ? 1 : 4;
        return 0;
    }
    DWORD value = 2;
    if (s->pagesPerSheet == 1) value = s->landscape;
    else if (forNup) value = s->cellLandscape;
    *out = value == 0 ? 1 : value == 1 ? 3 : 0;
    return 0;
}

int JobSetup_Read(DrvPdev* pdev, DrvDevmode* dm, PrinterDataBlock* pd) {
    if (!pdev || !dm) return -1;
    int rc = 0;
    if (Ddd_GetCapabilityBits(pdev->ddd, pdev->capabilities) == 0) pdev->capabilities[0] = pdev->capabilities[1] = 0;
    const DWORD version = JobLayout_CheckVersion(Xl_GetStreamVersion(pdev, dm, pd), dm, pd);
    // The job's names and blocks survive the layout's refill.
    JobLayout keep = pdev->jobLayout;
    std::memset(&pdev->jobLayout, 0, sizeof(JobLayout));
    rc |= JobLayout_Init(&pdev->jobLayout, version, dm, pd, pdev->capabilities);
    std::memcpy(pdev->jobLayout.documentName, keep.documentName, sizeof keep.documentName);
    std::memcpy(pdev->jobLayout.portName, keep.portName, sizeof keep.portName);
    pdev->jobLayout.printer = keep.printer;
    pdev->jobLayout.output = keep.output;
    pdev->jobLayout.jobBlockLock = keep.jobBlockLock;
    pdev->jobLayout.value502B = keep.value502B;
    std::memcpy(pdev->jobLayout.value5030, keep.value5030, sizeof keep.value5030);
    const SHORT r = SHORT(JobSetting(dm, pd, kSetResolution));
    pdev->resolutionX = pdev->resolutionY = r <= 0 ? 600 : WORD(r);
    int plain = 0;
    rc |= SheetLayout_FromDocument(pdev, dm, &pdev->pageState.document, &pdev->pageState.landscape, &plain);
    rc |= SheetLayout_FromOutput(pdev, dm, &pdev->pageState.output);
    rc |= PageSettings_Read(pdev);
    WORD tray = 0;
    rc |= SheetLayout_ChooseTray(pdev, &tray);
    pdev->currentTray = tray;
    rc |= Layout_Read(&pdev->pageState, &pdev->jobLayout, dm, pd, pdev->capabilities);
    pdev->counters = PageCounters{};
    pdev->firstHeldPage = pdev->heldPageCount = 0;
    pdev->stampDrawing = pdev->jobDataDrawing = 0;
    pdev->sideStampFlag = 0;
    (void)PageMode_Init(&pdev->jobLayout, &pdev->pageState, &pdev->pageRotation, 1);
    return rc ? -1 : 0;
}

int Page_SetColourMode(DrvPdev* pdev, DWORD mode) {
    if (!pdev || mode > 3) return -1;
    pdev->pageColourMode = mode;
    return 0;
}

int Sheet_Prepare(DrvPdev* pdev) {
    if (!pdev) return -1;
    int rc = 0;
    if (pdev->extState.colourModeActive)
        rc |= Page_SetColourMode(pdev, pdev->extState.colourMode);
    else
        pdev->pageColourMode = pdev->jobLayout.colourState;
    rc |= Pdev_ResetColour(pdev, 0);
    if (!pdev->jobLayout.booklet && pdev->pageState.pagesPerSheet == 1) {
        const DWORD l = pdev->pageState.landscape;
        pdev->pageRotation = l == 0 ? 1 : l == 1 ? 3 : 0;
    }
    return rc ? -1 : 0;
}

int Page_CheckSheetChange(DrvPdev* pdev, int* changed, int* sameTray, int* unused) {
    if (!pdev || !changed || !sameTray || !unused) return -1;
    *changed = *sameTray = *unused = 0;
    JobLayout& l = pdev->jobLayout;
    int rc = 0;
    if (l.sameSheet || l.coverMode == 1) {
        WORD tray = 7;
        if (SheetLayout_ChooseTray(pdev, &tray) != 0) tray = 7;
        if (tray != pdev->currentTray) {
            pdev->currentTray = tray;
            *changed = 1;
        }
    }
    if (l.outputFollowsDocument && Sheet_Same(&pdev->pageState.document, &pdev->pageState.output)) {
        if (pdev->pageState.document.paperCode != 0) pdev->pageState.output = pdev->pageState.document;
        if (l.coverMode == 1 && l.duplex == 2 && pdev->counters.physicalPages == 0) {
            int wide = 0;
            rc = PageSettings_TestCapability(pdev, CapBit(kCapRowFromDefaultSource), &wide);
            const DWORD input = pdev->pageSettings.inputTray;
            const WORD tray = wide ? WORD(input) : BYTE(input);
            if (tray == 7) pdev->currentTray = tray;
        }
        *sameTray = pdev->currentTray == 7;
        if (*sameTray) *changed = 1;
    }
    return rc;
}

int Duplex_ReadSetting(DrvDevmode* dm, DWORD* out) {
    if (!out) return 0;
    const DWORD v = JobSetting(dm, nullptr, kSetDuplex);
    *out = v == 2 ? 2 : v == 3 ? 3 : 1;
    return 0;
}

int Version_AtLeast(DrvPdev* pdev, DWORD version) { return pdev && pdev->jobLayout.version >= version ? 1 : 0; }

int Page_WriteSrComment(DrvPdev* pdev) {
    if (!pdev) return -1;
    const JobLayout& l = pdev->jobLayout;
    if (l.bit1293 == -1 || l.bit1294 == -1) return 0;
    return Xl_WriteVendorSr(pdev, BYTE(l.bit1293 == 1), BYTE(l.bit1294 == 1));
}

int BeginPage_ColourSpace(DrvPdev* pdev, BYTE* out) {
    if (!pdev || !out) return -1;
    pdev->colourCountMode = 2;
    const DWORD cs = pdev->jobLayout.colourState;
    if (cs) {
        *out = cs == 2 ? 2 : cs == 1 ? 1 : 3;
        return 0;
    }
    switch (pdev->pageColourMode) {
    case 0:
    case 1: *out = 1; return 0;
    case 2: *out = 2; return 0;
    default: return -1;
    }
}

int BeginPage_ColourDefault(DrvPdev* pdev, BYTE* out) {
    if (!pdev || !out) return -1;
    *out = pdev->jobLayout.colourState ? 3 : 1;
    pdev->colourCountMode = pdev->jobLayout.version < 0x1020000 ? 1 : 0;
    return 0;
}

int Ddd_QueryTray(DddHandle* ddd, DddReader*, WORD tray, BYTE* out) {
    if (!ddd || !out) return -1;
    DddValue* record = nullptr;
    if (Ddd_GetRecord(0, ddd->main, ddd->secondary, kDddKindSizeRanges, tray, 0, &record) != 0 || !record) return -1;
    *out = BYTE(record->id);
    (void)DddValue_Free(&record, -1);
    return 0;
}

int BeginPage_MediaSource(DrvPdev* pdev, WORD tray, BYTE* out) {
    if (!pdev || !out) return -1;
    constexpr BYTE kAutoSelect = 1;
    if (Ddd_QueryTray(pdev->ddd, pdev->dddSecondary, tray, out)) {
        // No tray named (0) or the automatic one: the device chooses.
        if (tray != 0 && tray != 7) return -1;
        *out = kAutoSelect;
    }
    pdev->mediaTray = tray;
    return 0;
}

int Paper_ForBeginPage(const SheetLayout* sheet, const PaperRecordSizes* p, BYTE* code, WORD size[2]) {
    if (!sheet || !p || !code || !size || !p->hasSize) return -1;
    *code = p->code;
    size[0] = sheet->paperWidth;
    size[1] = sheet->paperHeight;
    const bool range = p->hasRange && (p->width != p->rangeWidth || p->height != p->rangeHeight);
    if (range) {
        if (p->code != kPaperUserSize) return -1;
        // An A4 sheet of a user size is sent as A4.
        if (sheet->paperWidth == 2100 && sheet->paperHeight == 2970) {
            *code = 2;
            size[0] = size[1] = 0;
        }
        return 0;
    }
    if (p->code != kPaperUserSize) size[0] = size[1] = 0;
    return 0;
}

int BeginPage_MediaSize(DrvPdev* pdev, const SheetLayout* sheet, BYTE* code, float sizeOut[2]) {
    if (!pdev || !sheet || !code || !sizeOut) return -1;
    const DddValue* record = pdev->outputForm.record;
    PaperRecordSizes p{};
    if (record && record->kind == kDddKindPaper) {
        const auto* paper = reinterpret_cast<const DddPaper*>(record);
        p.code = paper->form;
        // A size range shows as different smallest and largest sizes.
        p.hasSize = DddValue_GetType10ListA(record, &p.width, &p.height) == 0;
        p.hasRange = DddValue_GetType10ListB(record, &p.rangeWidth, &p.rangeHeight) == 0;
    } else {
        // A form the description does not know goes out as a user size.
        p.code = kPaperUserSize;
        p.hasSize = 1;
    }
    WORD size[2];
    if (Paper_ForBeginPage(sheet, &p, code, size)) return -1;
    sizeOut[0] = float(size[0]) / 10;
    sizeOut[1] = float(size[1]) / 10;
    return 0;
}

int BeginPage_Orientation(DWORD orientation, WORD pagesPerSheet, BYTE* out) {
    if (!out) return 0;
    const bool turned = pagesPerSheet == 2 || pagesPerSheet == 8 || pagesPerSheet == 32;
    *out = BYTE(turned ? orientation == 1 : orientation != 1);
    return 0;
}
