// The progress dialog's percentage and remaining time, on the test's clock: step 5 of 11 reached
// ten seconds after the job began.
#include "abif_app.h"
#include "bookport_resource.h"
#include "device_job.h"
#include "progress_dlg.h"

#include "plat_ui.h"
#include "win/plat_clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace abif;

std::u16string gPercent, gRemaining;

std::u16string itemText(HWND dialog, int id) {
    WCHAR text[128] = {};
    GetDlgItemTextW(dialog, id, text, 128);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

DWORD tenSecondsToStepFive(CProgressDlg& d, DeviceJob&) {
    d.Begin(IDS_READING, 11);
    for (int step = 1; step <= 4; ++step) d.SetStep(step);
    Sleep(10000);
    d.SetStep(5);
    gPercent = itemText(d.m_hWnd, IDC_PROGRESS_PERCENT);
    gRemaining = itemText(d.m_hWnd, IDC_PROGRESS_REMAINING);
    return ABIF_OK;
}

TEST(ProgressDialog, PercentageAndRemainingTimeFollowTheStepsOnTheClock) {
    plat::setClock(std::make_shared<plat::ManualClock>());
    DeviceJob job;
    job.result = ABIF_E_FAILED;
    for (bool visible : {true, false}) {
        gPercent.clear();
        gRemaining.clear();
        CProgressDlg dialog(&tenSecondsToStepFive, job, visible);
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(job.result, ABIF_OK);
        EXPECT_EQ(gPercent, u"45%");
        EXPECT_EQ(gRemaining, u"Estimated time to complete: 12 seconds");
    }
    plat::setClock(nullptr);
}

}  // namespace
