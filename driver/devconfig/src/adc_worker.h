// One network step on a worker thread under a modal progress dialog with Cancel and the
// device's UI time-out. The devoptions handle a read makes passes to the device only through
// the dialog's caller, and only when the dialog ended with the step's success: a worker whose
// dialog timed out or was cancelled releases its own handle, however late it succeeds.
#pragma once

#include "adc_device.h"

namespace adc {

// The dialog's end values besides a step's own result.
enum AdcStepEnd : LONG {
    kStepOk = 0,
    kStepFailedStart = -1,
    kStepCancelled = -2,
    kStepTimedOut = -3,
    kStepNoMemory = -4,
    kStepNothingFound = -5,
    kStepFailed = -6,
};

// Failure messages of a step: none, or 4103 naming the model, or a warning by id.
constexpr LONG kNoFailureMessage = -1;
constexpr LONG kModelNotFoundMessage = 0;

constexpr UINT kReadDialog = 3103;
constexpr UINT kWmStepDone = WM_USER + 1;

class AdcWorker {
public:
    AdcWorker(AdcDevice& device, const char* address, LONG protocol, LONG failureMessage);
    // Destroys the worker kept after it, then waits without limit for its own thread.
    ~AdcWorker();
    AdcWorker(const AdcWorker&) = delete;
    AdcWorker& operator=(const AdcWorker&) = delete;

    // Runs the dialog over `parent`; its end value (kStep*).
    LONG runDialog(HWND parent);
    // After the dialog: the handle of a successful read, now the caller's (null otherwise),
    // and from here on the worker releases any handle it still makes.
    PswHandle takeResult(bool dialogSucceeded);
    bool threadRunning() const;

    AdcWorker* next = nullptr;

private:
    static INT_PTR CALLBACK dialogProc(HWND, UINT, WPARAM, LPARAM);
    static DWORD WINAPI threadMain(LPVOID);
    INT_PTR onMessage(HWND, UINT, WPARAM, LPARAM);
    LONG readStep();
    bool cancelled();
    LONG setCommunity(PswHandle h, const char* command);

    AdcDevice& device_;
    CRITICAL_SECTION lock_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;     // under lock_: cleared when the dialog is destroyed
    BYTE cancel_ = 0;           // under lock_
    bool abandoned_ = false;    // under lock_: the dialog is over and did not take the result
    PswHandle ready_ = nullptr; // under lock_: a successful read's handle, not yet taken
    UINT_PTR timer_ = 0;
    char address_[kMaxAddress + 1] = {};
    LONG protocol_;
    // The device's settings as the step began, so a kept thread never reads them while the
    // caller changes them.
    char modelOid_[kMaxText + 1] = {};
    char community_[kMaxCommunity + 1] = {};
    BYTE communitySet_ = 0;
    WORD mode_ = 1;
    LONG timeoutMs_ = 0, retries_ = 0, uiTimeoutMs_ = 0;

public:
    const LONG failureMessage;
};

// A read of `address` with `protocol` under progress dialog 3103 over `parent`: whether it
// selected the printer. A failure shows the failure message (see AdcWorker); a worker that
// cannot be made shows 4004.
[[nodiscard]] bool readUnderDialog(AdcDevice& device, HWND parent, const char* address, LONG protocol,
                                   LONG failureMessage);

}  // namespace adc
