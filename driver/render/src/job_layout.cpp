// The job layout: what the job's settings ask of its pages, read once when the job begins.
#include "job_layout.h"

#include "ddd_facts.h"
#include "drvservices.h"
#include "job_settings.h"
#include "rd_settings.h"

namespace {

// Capabilities by number (the description's two capability words).
inline constexpr DWORD kCapCoverTrays = 38;
inline constexpr DWORD kCapDriverCollates = 16;

bool cap(const DWORD words[2], DWORD bit) { return CapBits_Test(words, CapBit(bit)) != 0; }

bool textSet(DrvDevmode* dm, PrinterDataBlock* pd, WORD id) {
    const WCHAR* t = JobSettingText(dm, pd, id);
    return t && t[0];
}

}  // namespace

DWORD JobLayout_CheckVersion(DWORD version, DrvDevmode* devmode, PrinterDataBlock* printerData) {
    if (version >= kStreamVersionMin && version <= kStreamVersionMax && JobSetting(devmode, printerData, kSetVersionChosen))
        return version;
    return kStreamVersionMin;
}

int JobLayout_Init(JobLayout* l, DWORD version, DrvDevmode* dm, PrinterDataBlock* pd, const DWORD caps[2]) {
    if (!l || !dm || version < kStreamVersionMin || version > kStreamVersionMax) return -1;
    auto get = [&](WORD id) { return JobSetting(dm, pd, id); };
    auto bit = [&](WORD id) { return get(id) != 0 ? 1u : 0u; };
    l->version = version;
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof(os);
    if (GetVersionExW(&os)) {
        l->osMajor = WORD(os.dwMajorVersion);
        l->osMinor = WORD(os.dwMinorVersion);
    }
    switch (WORD(get(kSetColourSelect))) {
    case 0: l->colourState = 0; break;
    case 1: l->colourState = 1; break;
    case 2: l->colourState = 2; break;
    case 3: l->colourState = bit(kSetGrey) ? 0 : 2; break;
    default: return -1;
    }
    l->grey = bit(kSetGrey);
    l->colourCensus = Setting_GetEffective(dm, pd, kSetCensusOn) == 1 && BYTE(get(kSetCensusAllowed)) == 1 &&
                      l->colourState == 0;
    if (l->colourCensus) {
        const DWORD limits = get(kSetCensusLimits);
        l->colourCensusMax = WORD(limits & 0xFF);
        const DWORD mode = (limits >> 8) & 0xF;
        if (mode > 1) return -1;
        l->colourCensusMode = mode;
    }
    switch (WORD(get(kSetDuplex))) {
    case 1: l->duplex = 1; break;
    case 2:
    case 3: l->duplex = 2; break;
    default: return -1;
    }
    // A device mode without pages per sheet (0) prints one page a sheet.
    l->pagesPerSheet = WORD(get(kSetPagesPerSheet));
    if (l->pagesPerSheet == 0) l->pagesPerSheet = 1;
    switch (l->pagesPerSheet) {
    case 1: case 2: case 4: case 8: case 16: case 32: break;
    default: return -1;
    }
    l->skipBlankBack = get(kSetSkipBlankBack) == 1;
    const WORD posterBooklet = WORD(get(kSetPosterBooklet));
    if (posterBooklet > 2) return -1;
    l->poster = posterBooklet == 1;
    if (l->poster) {
        WORD tiles = 0;
        switch (WORD(get(kSetPosterTiles))) {
        case 0x202: tiles = 2; break;
        case 0x303: tiles = 3; break;
        case 0x404: tiles = 4; break;
        default: return -1;
        }
        l->posterTiles[0] = l->posterTiles[1] = tiles;
        l->posterOverlap = get(kSetPosterMarks) == 1;
    }
    l->booklet = posterBooklet == 2;
    if (l->booklet) {
        l->bookletMode = BYTE(get(kSetBookletMode));
        if (l->bookletMode > 2) return -1;
        l->bookletValue = l->bookletMode == 1   ? WORD(get(kSetBookletSheetsAuto))
                          : l->bookletMode == 2 ? WORD(get(kSetBookletSheets))
                                                : 0;
    }
    l->bookletCountInHeader = CapBits_Test(caps, CapBit(kCapBookletItem)) && l->bookletMode == 1 &&
                              get(kSetBookletCount) == 1;
    if (textSet(dm, pd, kSetStampName) && (textSet(dm, pd, kSetStampText) || textSet(dm, pd, kSetStampImage))) {
        if (bit(kSetStampOnBacks))
            l->stampOnBacks = 1;
        else
            l->stampOnPages = 1;
        l->stampFirstPageOnly = bit(kSetStampFirstPage);
        l->stampExtra = bit(kSetStampExtra);
    }
    l->outputFollowsDocument = get(kSetOutputPaper) == 267;
    l->sameSheet = 1;
    if (l->pagesPerSheet > 1 || l->booklet) l->outputFollowsDocument = l->sameSheet = 0;
    if (version >= 0x2000000) {
        l->bit1293 = get(kSetSrFirst) == 1;
        l->bit1294 = get(kSetSrSecond) == 1;
    } else {
        l->bit1293 = l->bit1294 = -1;
    }
    const DWORD form = get(kSetFormMode);
    l->formCreate = form == 1;
    l->formOverlay = form != 0 && form != 1;
    if (cap(caps, kCapCoverTrays) && get(kSetCoverTrayMode) == 1) {
        l->coverMode = get(kSetCoverBlank) == 0 ? 2 : 1;
    } else {
        switch (WORD(get(kSetCoverMode))) {
        case 0: l->coverMode = 0; break;
        case 1: l->coverMode = 1; break;
        case 2: l->coverMode = version >= 0x1020000 ? 2 : 0; break;
        default: return -1;
        }
    }
    for (int i = 0; i < 6; ++i) l->jobDataValues[i] = -1;
    if (WORD(get(kSetJobLanguageMode)) != 5)
        for (int i = 0; i < 6; ++i)
            if (get(WORD(kSetJobDataBitFirst + i))) {
                l->jobDataWanted = 1;
                l->jobDataValues[i] = SHORT(get(WORD(kSetJobDataFirst + i)));
            }
    l->setting326 = WORD(get(kSetFeedA));
    l->setting344 = WORD(get(kSetFeedB));
    l->fullPage = get(kSetFullPage) == 1;
    l->tailMargins = get(kSetTailMargins) == 1;
    l->copies = WORD(get(kSetCopies));
    l->collate = get(kSetCollate) == 1;
    l->collateCopies = l->copies != 1 && CapBits_Test(caps, CapBit(kCapDriverCollates)) && l->collate &&
                       (get(kSetCollateByDevice) == 0 || (Setting_GetEffective(dm, pd, kSetDeviceCollateB) == 0 &&
                                                          Setting_GetEffective(dm, pd, kSetDeviceCollateA) == 0));
    l->reverseOrder = get(kSetReverseOrder) == 1;
    l->replayPages = l->collateCopies || l->reverseOrder;
    l->coverTray = WORD(cap(caps, kCapCoverTrays) && get(kSetCoverTrayMode) == 1 ? get(kSetCoverTrayAlt)
                                                                                  : get(kSetCoverTray));
    l->informOrientation = BYTE(get(kSetInformOrientation)) == 1 && !l->formCreate;
    l->trailerWithJobInfo = CapBits_Test(caps, CapBit(kCapPjlDialect));
    l->bit1320 = get(kSetTonerSave) == 1;
    switch (WORD(get(kSetJobLanguageMode))) {
    case 1: l->faxKind = 1; break;
    case 2: l->faxKind = 2; break;
    case 3: l->faxKind = 3; break;
    case 5: l->faxKind = 4; break;
    default: l->faxKind = 0;
    }
    l->mode1313 = bit(kSetSlipSheets) ? (BYTE(get(kSetSlipCopy)) ? 2 : 1) : 0;
    l->backCover = cap(caps, kCapCoverTrays) && get(kSetBackCover) == 1;
    l->inserts = cap(caps, kCapCoverTrays) && get(kSetInserts) == 1;
    if (l->backCover) l->backCoverTray = WORD(get(kSetBackCoverTray));
    if (l->inserts) {
        l->insertTray = WORD(get(kSetInsertTray));
        for (int i = 0; i < 20; ++i) l->insertPages[i] = WORD(get(WORD(kSetInsertFirst + i)));
    }
    return 0;
}
