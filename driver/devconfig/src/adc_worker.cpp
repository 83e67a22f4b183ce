// A network step on a worker thread under its progress dialog.
#include "adc_worker.h"

#include "adc_select.h"
#include "adc_settings.h"

#include <cstring>

namespace adc {

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
const char kCommunityGetOption[] = "CmdSetCommunityGetOption";

void copyText(char* to, const char* from, size_t limit) {
    const size_t n = from ? strnlen(from, limit) : 0;
    std::memcpy(to, from ? from : "", n);
    to[n] = '\0';
}

}  // namespace

AdcWorker::AdcWorker(AdcDevice& device, const char* address, LONG protocol, LONG failure)
    : device_(device), protocol_(protocol), failureMessage(failure) {
    InitializeCriticalSection(&lock_);
    copyText(address_, address, kMaxAddress);
    copyText(modelOid_, device.modelOid, kMaxText);
    copyText(community_, device.community, kMaxCommunity);
    if (!community_[0]) defaultCommunity(community_);
    communitySet_ = device.communitySet;
    mode_ = device.mode;
    timeoutMs_ = device.readTimeoutMs;
    retries_ = device.readRetries;
    uiTimeoutMs_ = device.uiTimeoutMs;
}

AdcWorker::~AdcWorker() {
    heapDelete(next);
    if (thread_) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (ready_) device_.options().unInit(ready_);
    DeleteCriticalSection(&lock_);
}

bool AdcWorker::threadRunning() const { return thread_ && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }

bool AdcWorker::cancelled() {
    EnterCriticalSection(&lock_);
    const bool c = cancel_ != 0;
    LeaveCriticalSection(&lock_);
    return c;
}

LONG AdcWorker::runDialog(HWND parent) {
    HRSRC r = device_.resources().find(MAKEINTRESOURCEA(5), MAKEINTRESOURCEA(kReadDialog));
    const void* tmpl = r ? LockResource(LoadResource(device_.resources().module(), r)) : nullptr;
    if (!tmpl) return kStepFailedStart;
    return LONG(DialogBoxIndirectParamW(device_.resources().module(), static_cast<LPCDLGTEMPLATEW>(tmpl), parent,
                                        dialogProc, reinterpret_cast<LPARAM>(this)));
}

INT_PTR CALLBACK AdcWorker::dialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_INITDIALOG) SetWindowLongPtrW(dlg, DWLP_USER, lp);
    auto* self = reinterpret_cast<AdcWorker*>(GetWindowLongPtrW(dlg, DWLP_USER));
    return self ? self->onMessage(dlg, msg, wp, lp) : FALSE;
}

INT_PTR AdcWorker::onMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        EnterCriticalSection(&lock_);
        window_ = dlg;
        LeaveCriticalSection(&lock_);
        if (uiTimeoutMs_ > 0) timer_ = SetTimer(dlg, kTimeoutTimer, UINT(uiTimeoutMs_), nullptr);
        thread_ = CreateThread(nullptr, 0, threadMain, this, CREATE_SUSPENDED, &threadId_);
        if (!thread_) {
            EndDialog(dlg, kStepFailedStart);
            return TRUE;
        }
        SetThreadPriority(thread_, THREAD_PRIORITY_ABOVE_NORMAL);
        ResumeThread(thread_);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wp) == IDCANCEL) {
            EnterCriticalSection(&lock_);
            cancel_ = 1;
            LeaveCriticalSection(&lock_);
            EndDialog(dlg, kStepCancelled);
        }
        return TRUE;
    case WM_TIMER:
        if (wp == kTimeoutTimer) EndDialog(dlg, kStepTimedOut);
        return TRUE;
    case kWmStepDone:
        // Only this dialog's own worker ends it: a window handle, once destroyed, can come back
        // as a later dialog's while an earlier worker is about to report.
        if (lp == reinterpret_cast<LPARAM>(this)) EndDialog(dlg, INT_PTR(LONG(wp)));
        return TRUE;
    case WM_DESTROY:
        if (timer_) KillTimer(dlg, timer_);
        timer_ = 0;
        EnterCriticalSection(&lock_);
        window_ = nullptr;
        LeaveCriticalSection(&lock_);
        return TRUE;
    default:
        return FALSE;
    }
}

DWORD WINAPI AdcWorker::threadMain(LPVOID p) {
    auto* self = static_cast<AdcWorker*>(p);
    const LONG result = self->readStep();
    EnterCriticalSection(&self->lock_);
    HWND window = self->window_;
    LeaveCriticalSection(&self->lock_);
    if (window) SendMessageW(window, kWmStepDone, WPARAM(DWORD(result)), reinterpret_cast<LPARAM>(self));
    return 0;
}

PswHandle AdcWorker::takeResult(bool dialogSucceeded) {
    EnterCriticalSection(&lock_);
    PswHandle h = ready_;
    ready_ = nullptr;
    abandoned_ = true;
    LeaveCriticalSection(&lock_);
    if (h && !dialogSucceeded) {
        device_.options().unInit(h);
        h = nullptr;
    }
    return h;
}

LONG AdcWorker::setCommunity(PswHandle h, const char* command) {
    if (!communitySet_) return 0;
    // Passed in a buffer of its field's size whatever its length.
    char community[kMaxCommunity + 1] = {};
    copyText(community, community_, kMaxCommunity);
    return device_.options().commandString(h, command, community);
}

LONG AdcWorker::readStep() {
    OptionLibrary& options = device_.options();
    // The earlier selection goes first, under the device's lock, so that two workers never
    // release one handle.
    if (PswHandle earlier = device_.takeSelection()) options.unInit(earlier);
    PswHandle h = nullptr;
    if (options.init(&h) != 0 || !h) return kStepFailedStart;
    if (setCommunity(h, kCommunityGetOption) != 0) {
        options.unInit(h);
        return kStepFailed;
    }
    LONG result = options.initDevice(h, address_, protocol_, DWORD(timeoutMs_), DWORD(retries_));
    if (result == 0) {
        if (options.isSupportedOID(h, modelOid_) == 0) {
            options.unInit(h);
            return kStepFailed;
        }
        if (mode_ == 1) result = options.refreshOptions(h);
    }
    if (cancelled() || result != 0) {
        options.unInit(h);
        return result != 0 ? kStepFailed : kStepCancelled;
    }
    // Handed to the dialog's caller unless the dialog is already over without it.
    EnterCriticalSection(&lock_);
    const bool abandoned = abandoned_;
    if (!abandoned) ready_ = h;
    LeaveCriticalSection(&lock_);
    if (abandoned) {
        options.unInit(h);
        return kStepCancelled;
    }
    return kStepOk;
}

bool readUnderDialog(AdcDevice& device, HWND parent, const char* address, LONG protocol, LONG failureMessage) {
    AdcWorker* worker = heapNew<AdcWorker>(device, address, protocol, failureMessage);
    if (!worker) {
        device.error(parent, kMsgNoMemory);
        return false;
    }
    const LONG end = worker->runDialog(parent);
    PswHandle selected = worker->takeResult(end == kStepOk);
    switch (end) {
    case kStepOk: device.lastError = 0; break;
    case kStepCancelled: device.lastError = kAdcCancelled; break;
    case kStepNoMemory: device.error(parent, kMsgNoMemory); break;
    case kStepFailedStart: device.error(parent, kMsgInternal); break;
    case kStepTimedOut:
    case kStepNothingFound:
    case kStepFailed:
        if (failureMessage == kModelNotFoundMessage)
            device.resources().formattedWarningBox(parent, kMsgNotFound, device.modelName);
        else if (failureMessage > 0)
            device.resources().warningBox(parent, UINT(failureMessage));
        break;
    default: device.error(parent, kMsgInternal); break;
    }
    if (selected) device.storeSelection(selected, protocol, address);
    if (worker->threadRunning()) {
        worker->next = device.kept;
        device.kept = worker;
        ++device.keptCount;
    } else {
        heapDelete(worker);
    }
    return end == kStepOk && selected;
}

void destroyKeptWorkers(AdcDevice& device) {
    heapDelete(device.kept);
    device.kept = nullptr;
    device.keptCount = 0;
}

}  // namespace adc
