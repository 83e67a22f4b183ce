// The progress dialog. The worker changes the dialog only through messages sent to it, so every
// change happens on the dialog's own thread; the flags the two threads share are each written by
// one side.
#include "progress_dlg.h"

#include "abif_app.h"
#include "abif_log.h"
#include "bookport_resource.h"
#include "device_job.h"

#include <commctrl.h>

namespace abif {
namespace {

constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMs = 1000;
constexpr UINT_PTR kCancelTimer = 2;
constexpr UINT kCancelDelayMs = 500;
constexpr WORD kThreadDone = 100;

// The worker's requests, handled on the dialog's thread.
constexpr UINT kMsgBegin = WM_APP + 1;        // wParam string id, lParam total steps
constexpr UINT kMsgStep = WM_APP + 2;         // wParam step
constexpr UINT kMsgEnableRetry = WM_APP + 3;

WString formatted(UINT id, int value) {
    WCHAR text[kL10NStringCapacity];
    _snwprintf(text, kL10NStringCapacity, L10NLoadString(id).c_str(), value);
    text[kL10NStringCapacity - 1] = 0;
    return text;
}

}  // namespace

CProgressDlg::CProgressDlg(DeviceWorker w, DeviceJob& j, bool show)
    : CL10NDialog(IDD_PROGRESS), worker(w), job(j), visible(show) {
    m_bShowOnIdle = visible;
}

INT_PTR CProgressDlg::DoModal() {
    DebugLog::Info(LogDevice, "CProgressDlg::DoModal: Start\n");
    INT_PTR result;
    if (visible) {
        result = CL10NDialog::DoModal();
    } else {
        const CWaitCursor wait;
        result = CL10NDialog::DoModal();
    }
    DebugLog::Result(result == IDOK, LogDevice, "CProgressDlg::DoModal: End(%d)\n", int(result));
    return result;
}

BOOL CProgressDlg::OnInitDialog() {
    const BOOL r = CL10NDialog::OnInitDialog();
    if (!m_hWnd) return r;
    SetTimer(kRefreshTimer, kRefreshMs);
    refreshTimerRunning = true;
    SetTimer(kCancelTimer, kCancelDelayMs);
    EnableDlgItem(IDCANCEL, FALSE);
    if (!visible) ShowWindow(SW_HIDE);
    language = threadLanguage();
    thread = CreateThread(nullptr, 0, &ThreadFunc, this, CREATE_SUSPENDED, nullptr);
    if (!thread) {
        job.result = ABIF_E_FAILED;
        EndDialog(IDCANCEL);
        return r;
    }
    ResumeThread(thread);
    return r;
}

DWORD WINAPI CProgressDlg::ThreadFunc(LPVOID param) {
    auto* self = static_cast<CProgressDlg*>(param);
    setThreadLanguage(self->language);
    DebugLog::Info(LogDevice, "CProgressDlg::ThreadFunc: Start\n");
    try {
        self->job.result = self->worker(*self, self->job);
    } catch (const JobFailure& f) {
        self->job.result = f.code;
    } catch (const std::bad_alloc&) {
        self->job.result = ABIF_E_MEMORY;
    }
    // Command 100 goes out once the loop has been idle, so the dialog is ready for it.
    while (!self->idleSeen) Sleep(0);
    self->PostMessage(WM_COMMAND, MAKEWPARAM(kThreadDone, 0), 0);
    DebugLog::Info(LogDevice, "CProgressDlg::ThreadFunc: End\n");
    return 0;
}

void CProgressDlg::OnThreadDone() {
    DebugLog::Info(LogDevice, "CProgressDlg::OnThreadDone: Start\n");
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
        thread = nullptr;
    }
    EndDialog(cancelRequested ? IDCANCEL : IDOK);
    DebugLog::Info(LogDevice, "CProgressDlg::OnThreadDone: End\n");
}

void CProgressDlg::OnCancel() {
    if (retryEnabled || !::IsWindowEnabled(GetDlgItem(IDCANCEL))) return;
    cancelRequested = true;
    SetDlgItemText(IDC_PROGRESS_STATUS, L10NLoadString(IDS_CANCELLING).c_str());
    EnableDlgItem(IDCANCEL, FALSE);
}

void CProgressDlg::SetText(int control, const WString& text, WString& shown, bool& changed) {
    if (text == shown) return;
    shown = text;
    SetDlgItemText(control, text.c_str());
    changed = true;
}

void CProgressDlg::RefreshTexts() {
    bool changed = false;
    const int done = currentStep - firstStep;
    const int span = totalSteps - firstStep;
    if (span > 0) SetText(IDC_PROGRESS_PERCENT, formatted(IDS_PERCENT, done * 100 / span), shownPercent, changed);
    if (done > 0) {
        const uint64_t elapsed = GetTickCount() - startTime;
        const uint64_t remaining = uint64_t(totalSteps - currentStep) * elapsed / uint64_t(done);
        SetText(IDC_PROGRESS_REMAINING, formatted(IDS_REMAINING_TIME, int((remaining + 999) / 1000)), shownRemaining,
                changed);
    }
    if (changed && refreshTimerRunning) SetTimer(kRefreshTimer, kRefreshMs);
}

BOOL CProgressDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR* result) {
    switch (message) {
    case WM_KICKIDLE:
        idleSeen = true;
        *result = FALSE;
        return TRUE;
    case WM_TIMER:
        if (wParam == kRefreshTimer) {
            RefreshTexts();
        } else if (wParam == kCancelTimer) {
            KillTimer(kCancelTimer);
            if (!retryEnabled && !cancelRequested) EnableDlgItem(IDCANCEL, TRUE);
        }
        return TRUE;
    case WM_DESTROY:
        KillTimer(kRefreshTimer);
        KillTimer(kCancelTimer);
        refreshTimerRunning = false;
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kThreadDone) {
            OnThreadDone();
            return TRUE;
        }
        return FALSE;
    case kMsgBegin:
        SetDlgItemText(IDC_PROGRESS_STATUS, L10NLoadString(UINT(wParam)).c_str());
        startTime = GetTickCount();
        firstStep = 0;
        currentStep = 0;
        totalSteps = int(lParam);
        ::SendMessageW(GetDlgItem(IDC_PROGRESS_BAR), PBM_SETRANGE32, 0, lParam);
        return TRUE;
    case kMsgStep:
        currentStep = int(wParam);
        RefreshTexts();
        ::SendMessageW(GetDlgItem(IDC_PROGRESS_BAR), PBM_SETPOS, wParam, 0);
        return TRUE;
    case kMsgEnableRetry:
        retryEnabled = true;
        EnableDlgItem(IDCANCEL, FALSE);
        cancelRequested = false;
        KillTimer(kCancelTimer);
        return TRUE;
    default:
        (void)lParam;
        return FALSE;
    }
}

void CProgressDlg::Begin(UINT statusString, int total) { SendMessage(kMsgBegin, statusString, total); }
void CProgressDlg::SetStep(int step) { SendMessage(kMsgStep, WPARAM(step), 0); }
void CProgressDlg::EnableRetry() { SendMessage(kMsgEnableRetry); }

void CProgressDlg::CancelCheck() const {
    if (cancelRequested) throw JobFailure{ABIF_E_CANCELLED};
}

}  // namespace abif
