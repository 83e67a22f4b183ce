// The page settings taken once a document.
#include "page_settings.h"

#include "ddd_facts.h"
#include "drvservices.h"
#include "job_settings.h"
#include "rd_settings.h"

int PageSettings_Read(DrvPdev* pdev) {
    if (!pdev) return -1;
    PageSettings& s = pdev->pageSettings;
    DrvDevmode* dm = &pdev->devmode;
    s.traySelection = BYTE(Setting_GetEffective(dm, pdev->printerData, kSetTraySelection));
    s.paperSource = JobSetting(dm, pdev->printerData, kSetPaperSource);
    s.inputTray = JobSetting(dm, pdev->printerData, kSetInputTray);
    s.frames = JobSetting(dm, pdev->printerData, kSetFrames);
    s.feedSetting438 = JobSetting(dm, pdev->printerData, kSetFeedSetting438);
    s.capabilitiesKnown = Ddd_GetCapabilityBits(pdev->ddd, s.capabilities) != 0;
    if (!s.capabilitiesKnown) s.capabilities[0] = s.capabilities[1] = 0;
    return 0;
}

int PageSettings_TestCapability(const DrvPdev* pdev, DWORD capability, int* out) {
    if (!pdev || !out) return -1;
    *out = 0;
    if (!pdev->pageSettings.capabilitiesKnown) return -1;
    *out = CapBits_Test(pdev->pageSettings.capabilities, capability);
    return 0;
}
