// A network step on a worker thread under its progress dialog.
#include "adc_worker.h"

#include "adc_select.h"
#include "adc_settings.h"

#include <cstdio>
#include <cstring>

namespace adc {

namespace {

constexpr UINT_PTR kTimeoutTimer = 1;
const char kCommunityGetOption[] = "CmdSetCommunityGetOption";
const char kCommunityFind[] = "CmdSetCommunityFind";
// PSWGetDeviceNext's buffers.
constexpr size_t kFoundAddressBytes = 40;
constexpr size_t kFoundTextBytes = 256;


}  // namespace

AdcWorker::AdcWorker(AdcDevice& device, UINT dialogId, const char* address, LONG protocol, LONG failure, HWND list)
    : device_(device), dialogId_(dialogId), list_(list), protocol_(protocol), failureMessage(failure) {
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
    findTimeoutMs_ = device.findTimeoutMs;
    findRetries_ = device.findRetries;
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

LONG AdcWorker::runDialog(HWND parent) { return LONG(run(device_.resources(), dialogId_, parent)); }

INT_PTR AdcWorker::onMessage(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_INITDIALOG:
        EnterCriticalSection(&lock_);
        reportTo_ = dlg;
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
        reportTo_ = nullptr;
        LeaveCriticalSection(&lock_);
        return TRUE;
    default:
        return FALSE;
    }
}

DWORD WINAPI AdcWorker::threadMain(LPVOID p) {
    auto* self = static_cast<AdcWorker*>(p);
    const LONG result = self->dialogId_ == kSearchDialog ? self->searchStep() : self->readStep();
    EnterCriticalSection(&self->lock_);
    HWND window = self->reportTo_;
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

bool AdcWorker::readHostName(const char* address, char (&name)[kMaxText + 1]) {
    OptionLibrary& options = device_.options();
    PswHandle h = nullptr;
    if (options.init(&h) != 0 || !h) return false;
    bool read = setCommunity(h, kCommunityGetOption) == 0 &&
                options.initDevice(h, address, protocol_, DWORD(timeoutMs_), DWORD(retries_)) == 0 &&
                options.refreshOptions(h) == 0;
    if (read) {
        // devoptions writes up to 256 bytes.
        char text[kFoundTextBytes] = {};
        read = options.getString(h, protocol_ == kProtocolTcpIp ? "SysName" : "NetWareSAPUnitName", 0, text) == 0;
        copyText(name, text, kMaxText);
    }
    options.unInit(h);
    return read;
}

void AdcWorker::listFound(const char* address, const char* name) {
    char entry[kFoundAddressBytes + 1 + kMaxText + 1];
    std::snprintf(entry, sizeof entry, "%s\t%s", address, name);
    WCHAR text[sizeof entry];
    if (MultiByteToWideChar(CP_ACP, 0, entry, -1, text, int(sizeof entry)) <= 0) return;
    EnterCriticalSection(&lock_);
    // The list belongs to a page that may be gone once the dialog is over. The lock is not held
    // over the send, which the dialog's own thread answers.
    const bool over = abandoned_ || !reportTo_;
    LeaveCriticalSection(&lock_);
    if (over) return;
    const LRESULT at = SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (at >= 0) (void)SendMessageW(list_, LB_SETITEMDATA, WPARAM(at), LPARAM(protocol_));
}

LONG AdcWorker::searchStep() {
    OptionLibrary& options = device_.options();
    PswHandle h = nullptr;
    if (options.init(&h) != 0 || !h) return kStepFailedStart;
    options.findClearFilter(h);
    (void)options.findAddFilter(h, modelOid_);  // a filter that is not taken lists every model's printer
    if (setCommunity(h, kCommunityFind) != 0) {
        options.unInit(h);
        return kStepFailed;
    }
    LONG count = 0;
    const LONG found =
        options.findDeviceSNMP(h, address_, protocol_, DWORD(findTimeoutMs_), DWORD(findRetries_), &count);
    if (found == 0 && !cancelled() && count > 0) {
        char address[kFoundAddressBytes] = {}, model[kFoundTextBytes] = {}, oid[kFoundTextBytes] = {};
        BYTE flag[kFoundTextBytes] = {};
        while (options.getDeviceNext(h, address, model, flag, oid)) {
            address[sizeof address - 1] = '\0';
            char name[kMaxText + 1];
            if (readHostName(address, name)) listFound(address, name);
            if (cancelled()) break;
        }
        options.unInit(h);
        return cancelled() ? kStepCancelled : kStepOk;
    }
    options.unInit(h);
    if (cancelled()) return kStepCancelled;
    return count > 0 ? kStepFailedStart : kStepNothingFound;
}

namespace {

// Runs the worker's dialog, shows what its end calls for and keeps or destroys the worker: the
// end value, and the read's handle that is now the caller's (null otherwise).
LONG runWorker(AdcDevice& device, AdcWorker* worker, HWND parent, PswHandle& selected) {
    const LONG end = worker->runDialog(parent);
    selected = worker->takeResult(end == kStepOk);
    const LONG failureMessage = worker->failureMessage;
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
    if (worker->threadRunning()) {
        worker->next = device.kept;
        device.kept = worker;
        ++device.keptCount;
    } else {
        heapDelete(worker);
    }
    return end;
}

}  // namespace

bool readUnderDialog(AdcDevice& device, HWND parent, const char* address, LONG protocol, LONG failureMessage) {
    AdcWorker* worker = heapNew<AdcWorker>(device, kReadDialog, address, protocol, failureMessage);
    if (!worker) {
        device.error(parent, kMsgNoMemory);
        return false;
    }
    PswHandle selected = nullptr;
    const LONG end = runWorker(device, worker, parent, selected);
    if (selected) device.storeSelection(selected, protocol, address);
    return end == kStepOk && selected;
}

bool searchUnderDialog(AdcDevice& device, HWND parent, HWND list, const char* address, LONG protocol) {
    AdcWorker* worker = heapNew<AdcWorker>(device, kSearchDialog, address, protocol, kModelNotFoundMessage, list);
    if (!worker) {
        device.error(parent, kMsgNoMemory);
        return false;
    }
    PswHandle none = nullptr;
    return runWorker(device, worker, parent, none) == kStepOk;
}

void destroyKeptWorkers(AdcDevice& device) {
    heapDelete(device.kept);
    device.kept = nullptr;
    device.keptCount = 0;
}

}  // namespace adc
