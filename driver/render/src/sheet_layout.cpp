// The sheet records a job's pages are laid out from and the tray of each side.
#include "sheet_layout.h"

#include <utility>

#include "ddd_facts.h"
#include "ddd_records.h"
#include "drvservices.h"
#include "job_settings.h"
#include "page_forms.h"
#include "page_settings.h"
#include "paper_feed.h"
#include "rd_settings.h"

namespace {

inline constexpr WORD kTrayFromInput = 15;
inline constexpr WORD kTrayFollowSource = 258;
inline constexpr DWORD kCapTrayBySource = 16;

WORD tenths(LONG master) { return WORD((Units_XlToMicrons(master) + 50) / 100); }

void fill(SheetLayout* r, const PageForm& form, bool unturn, bool fullPage) {
    WORD w = tenths(form.width), h = tenths(form.height);
    WORD pw = tenths(form.right - form.left), ph = tenths(form.bottom - form.top);
    if (unturn && form.rotated) {
        std::swap(w, h);
        std::swap(pw, ph);
    }
    r->paperWidth = w;
    r->paperHeight = h;
    r->printWidth = pw;
    r->printHeight = ph;
    if (fullPage) {
        r->printWidth = w;
        r->printHeight = h;
    }
    r->offsetX = WORD((r->paperWidth - r->printWidth + 1) / 2);
    r->offsetY = WORD((r->paperHeight - r->printHeight + 1) / 2);
    r->unused[0] = r->unused[1] = 0;
}

}  // namespace

int SheetLayout_FromDocument(DrvPdev* pdev, DrvDevmode* dm, SheetLayout* r, DWORD* landscape, int* plain) {
    if (!pdev || !r || !landscape || !plain) return -1;
    *r = SheetLayout{};
    r->paperCode = pdev->pageMargins.formCode;
    const bool full = JobSetting(dm, pdev->printerData, kSetFullPage) == 1;
    fill(r, pdev->documentForm, true, full);
    r->trayFits = 1;
    const DddValue* record = pdev->documentForm.record;
    *plain = record && record->kind == kDddKindPaper &&
             reinterpret_cast<const DddPaper*>(record)->attribute == 0xFFFF;
    const DWORD orientation = JobSetting(dm, pdev->printerData, kSetOrientation);
    if (orientation != 1 && orientation != 2) return -1;
    *landscape = orientation == 2;
    r->marginLeft = r->offsetX;
    r->marginTop = r->offsetY;
    r->marginRight = WORD(r->paperWidth - r->printWidth - r->marginLeft);
    r->marginBottom = WORD(r->paperHeight - r->printHeight - r->marginTop);
    if (JobSetting(dm, pdev->printerData, kSetTailMargins) == 1) {
        const PageMargins& m = pdev->pageMargins;
        // Margins that leave no paper between them are not margins.
        if (DWORD(m.left) + m.right < r->paperWidth && DWORD(m.top) + m.bottom < r->paperHeight) {
            r->marginLeft = m.left;
            r->marginRight = m.right;
            r->marginTop = m.top;
            r->marginBottom = m.bottom;
        }
    }
    return 0;
}

int SheetLayout_FromOutput(DrvPdev* pdev, DrvDevmode* dm, SheetLayout* r) {
    if (!pdev || !r) return -1;
    *r = SheetLayout{};
    r->paperCode = WORD(JobSetting(dm, pdev->printerData, kSetOutputPaper));
    fill(r, pdev->outputForm, false, JobSetting(dm, pdev->printerData, kSetFullPage) == 1);
    // Which papers a tray takes is the paper-feed code's; every output paper fits until then.
    r->trayFits = 1;
    r->marginLeft = r->marginRight = r->offsetX;
    r->marginTop = r->marginBottom = r->offsetY;
    return 0;
}

int SheetLayout_ChooseTray(DrvPdev* pdev, WORD* out) {
    if (!pdev || !out) return -1;
    JobLayout& l = pdev->jobLayout;
    const PageSettings& settings = pdev->pageSettings;
    int capability = 1;
    const int rc = PageSettings_TestCapability(pdev, CapBit(kCapTrayBySource), &capability);
    if (rc) capability = 1;
    WORD tray;
    if (capability && settings.traySelection != 2) {
        tray = WORD(settings.paperSource);
        if (tray == kTrayFromInput)
            tray = WORD(settings.inputTray);
        else if (l.coverMode == 1)
            l.coverMode = 0;
    } else {
        tray = WORD(settings.inputTray);
        if (tray == kTrayFollowSource) {
            tray = WORD(settings.paperSource);
            if (l.coverMode == 1) l.coverMode = 0;
        }
    }
    const WORD side = pdev->counters.physicalPages;
    if (side == 0) {
        l.firstTray = tray;
        if (l.coverMode == 1 && !Duplex_TrayAllows(pdev, &pdev->pageState.output, l.coverTray)) l.coverAlone = 1;
    }
    if (l.booklet) {
        tray = l.firstTray;
    } else {
        if (pdev->pageState.pagesPerSheet > 1) tray = l.firstTray;
        if (l.coverMode == 1) {
            if (l.duplex != 2) {
                if (side == 0) tray = l.coverTray;
                else l.coverMode = 0;
            } else if (side == 0) {
                tray = l.coverTray;
            } else if (side == 1) {
                if (l.coverAlone) l.coverMode = 0;
                else tray = l.coverTray;
            } else {
                l.coverMode = 0;
            }
        }
    }
    *out = tray;
    return 0;
}

int Sheet_Differs(const SheetLayout* a, const SheetLayout* b) {
    if (!a || !b) return 1;
    return a->paperCode != b->paperCode || a->paperWidth != b->paperWidth || a->paperHeight != b->paperHeight;
}

int Sheet_Same(const SheetLayout* a, const SheetLayout* b) { return a && b && !Sheet_Differs(a, b) ? 1 : 0; }
