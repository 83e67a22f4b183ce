// One network step on a worker thread under a modal progress dialog with Cancel and the
// device's UI time-out. The devoptions handle a read makes passes to the device only through
// the dialog's caller, and only when the dialog ended with the step's success: a worker whose
// dialog timed out or was cancelled releases its own handle, however late it succeeds.
#pragma once

#include "adc_device.h"
#include "adc_dialog.h"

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

constexpr UINT kSearchDialog = 3102;
constexpr UINT kReadDialog = 3103;
constexpr UINT kWmStepDone = WM_USER + 1;

// A search (dialog 3102) lists the printers it finds in a list box of the caller's; a read
// (dialog 3103) makes the printer at one address the selection.
class AdcWorker final : public AdcDialog {
public:
    AdcWorker(AdcDevice& device, UINT dialogId, const char* address, LONG protocol, LONG failureMessage,
              HWND list = nullptr);
    // Destroys the worker kept after it, then waits without limit for its own thread.
    ~AdcWorker() override;
    AdcWorker(const AdcWorker&) = delete;
    AdcWorker& operator=(const AdcWorker&) = delete;

    // Runs the dialog over `parent`; its end value (kStep*).
    LONG runDialog(HWND parent);
    // After the dialog: the handle of a successful read, now the caller's (null otherwise),
    // and from here on the worker releases any handle it still makes.
    PswHandle takeResult(bool dialogSucceeded);
    bool threadRunning() const;

    AdcWorker* next = nullptr;

protected:
    INT_PTR onMessage(HWND, UINT, WPARAM, LPARAM) override;

private:
    static DWORD WINAPI threadMain(LPVOID);
    LONG readStep();
    LONG searchStep();
    // The found printer's host name (SysName, or NetWareSAPUnitName for IPX) read on a handle of
    // its own; false when it cannot be read.
    bool readHostName(const char* address, char (&name)[kMaxText + 1]);
    // Adds "address<TAB>host name" with the protocol as its data to the caller's list, unless
    // the dialog is over.
    void listFound(const char* address, const char* name);
    bool cancelled();
    LONG setCommunity(PswHandle h, const char* command);

    AdcDevice& device_;
    const UINT dialogId_;
    const HWND list_;
    CRITICAL_SECTION lock_;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND reportTo_ = nullptr;   // under lock_: the dialog, cleared when it is destroyed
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
    LONG timeoutMs_ = 0, retries_ = 0, uiTimeoutMs_ = 0, findTimeoutMs_ = 0, findRetries_ = 0;

public:
    const LONG failureMessage;
};

// A read of `address` with `protocol` under progress dialog 3103 over `parent`: whether it
// selected the printer. A failure shows the failure message (see AdcWorker); a worker that
// cannot be made shows 4004.
[[nodiscard]] bool readUnderDialog(AdcDevice& device, HWND parent, const char* address, LONG protocol,
                                   LONG failureMessage);
// A broadcast search of `address` with `protocol` under progress dialog 3102 over `parent`,
// listing the printers it finds in `list`: whether it succeeded. A failure shows 4103 naming
// the model.
[[nodiscard]] bool searchUnderDialog(AdcDevice& device, HWND parent, HWND list, const char* address, LONG protocol);

}  // namespace adc
