// The modal progress dialog of a device call: it starts the call's job on a worker thread, shows
// the job's steps, percentage and remaining time, lets the user cancel until an update has begun
// writing, and ends once the job has.
#pragma once

#include "abif_l10n.h"

#include <atomic>

namespace abif {

struct DeviceJob;
class CProgressDlg;

// A job's body on the worker thread: returns the job's result, or throws JobFailure.
using DeviceWorker = DWORD (*)(CProgressDlg& dialog, DeviceJob& job);

// A step's failure: it ends the job with its code.
struct JobFailure {
    DWORD code;
};

class CProgressDlg : public CL10NDialog {
public:
    CProgressDlg(DeviceWorker worker, DeviceJob& job, bool visible);

    // Runs the dialog and its job; the dialog's end value (1 OK, 2 after a cancel, -1 when it
    // could not be made), logged. The job is complete when it returns.
    INT_PTR DoModal() override;

    // The worker's side, from its thread: its status text and total of steps (the clock starts),
    // the step reached, and the start of an update's writing (Cancel disabled for good).
    void Begin(UINT statusString, int totalSteps);
    void SetStep(int step);
    void EnableRetry();
    bool CancelRequested() const { return cancelRequested; }
    bool RetryEnabled() const { return retryEnabled; }
    // Raises ABIF_E_CANCELLED when a cancel has been requested.
    void CancelCheck() const;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}  // Enter never closes it
    void OnCancel() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) override;

private:
    static DWORD WINAPI ThreadFunc(LPVOID self);
    void OnThreadDone();
    void RefreshTexts();
    void SetText(int control, const WString& text, WString& shown, bool& changed);

    DeviceWorker worker;
    DeviceJob& job;
    bool visible;
    WORD language = 0;
    HANDLE thread = nullptr;
    std::atomic<bool> cancelRequested{false};
    std::atomic<bool> retryEnabled{false};
    std::atomic<bool> idleSeen{false};
    bool refreshTimerRunning = false;
    DWORD startTime = 0;
    int firstStep = 0;
    int totalSteps = 100;
    int currentStep = 0;
    WString shownPercent, shownRemaining;
};

}  // namespace abif
