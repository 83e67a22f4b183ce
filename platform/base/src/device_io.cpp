// Device files: the registered drivers behind \\.\ names and the DOS device names defined to
// their targets, overlapped completion through the caller's OVERLAPPED and its event,
// DeviceIoControl, GetOverlappedResult and CancelIo.
#include <windows.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "win/plat_device.h"

namespace {

// The NTSTATUS values the OVERLAPPED's Internal field carries: pending, success, the cancelled
// status, and any other Win32 error under the customer bit so it comes back unchanged.
constexpr ULONG_PTR kStatusPending = 0x103;
constexpr ULONG_PTR kStatusCancelled = 0xC0000120;
constexpr ULONG_PTR kCustomerError = 0xE0000000;

ULONG_PTR statusOf(DWORD error) {
    if (error == ERROR_SUCCESS) return 0;
    if (error == ERROR_OPERATION_ABORTED) return kStatusCancelled;
    return kCustomerError | error;
}

DWORD errorOf(ULONG_PTR status) {
    if (status == 0) return ERROR_SUCCESS;
    if (status == kStatusCancelled) return ERROR_OPERATION_ABORTED;
    if ((status & 0xF0000000) == kCustomerError) return DWORD(status & 0x0FFFFFFF);
    return ERROR_GEN_FAILURE;
}

std::u16string lower(std::u16string_view s) {
    std::u16string out(s);
    for (char16_t& c : out)
        if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    return out;
}

struct Drivers {
    std::mutex lock;
    std::map<std::u16string, plat::DeviceOpener> byPrefix;
};
Drivers& drivers() {
    static Drivers d;
    return d;
}

// DOS device names, by their folded spelling: the name as defined and its targets, latest last.
struct DosName {
    std::u16string name;
    std::vector<std::u16string> targets;
};
struct DosDevices {
    std::mutex lock;
    std::map<std::u16string, DosName> byName;
};
DosDevices& dosDevices() {
    static DosDevices d;
    return d;
}

// The raw target in force for a name; empty when the name has none.
std::u16string rawTargetOf(std::u16string_view name) {
    std::lock_guard g(dosDevices().lock);
    auto it = dosDevices().byName.find(lower(name));
    if (it == dosDevices().byName.end() || it->second.targets.empty()) return {};
    const std::u16string& target = it->second.targets.back();
    return target.starts_with(u"\\??\\") ? std::u16string() : target;
}

std::shared_ptr<plat::DeviceFile> deviceFor(HANDLE h) {
    auto d = plat::lookupHandleAs<plat::DeviceFile>(h);
    if (!d) SetLastError(ERROR_INVALID_HANDLE);
    return d;
}

}  // namespace

namespace plat {

PendingIo::PendingIo(LPOVERLAPPED overlapped) : overlapped_(overlapped) {
    overlapped_->Internal = kStatusPending;
    overlapped_->InternalHigh = 0;
    if (overlapped_->hEvent) ResetEvent(overlapped_->hEvent);
}

bool PendingIo::complete(DWORD error, DWORD bytes) {
    std::lock_guard g(lock_);
    if (done_) return false;
    done_ = true;
    overlapped_->InternalHigh = bytes;
    overlapped_->Internal = statusOf(error);
    if (overlapped_->hEvent) SetEvent(overlapped_->hEvent);
    return true;
}

bool PendingIo::done() const {
    std::lock_guard g(lock_);
    return done_;
}

void registerDeviceDriver(std::u16string_view prefix, DeviceOpener opener) {
    std::lock_guard g(drivers().lock);
    drivers().byPrefix[lower(prefix)] = opener;
}

HANDLE openDeviceFile(std::u16string_view asked, DWORD access, DWORD flags) {
    DeviceOpener opener = nullptr;
    // A DOS name stands for its raw target (an NT device path), which only a definition reaches.
    const std::u16string target = rawTargetOf(asked);
    const std::u16string_view name = target.empty() ? asked : std::u16string_view(target);
    if (target.empty() && name.starts_with(u"\\")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    {
        const std::u16string n = lower(name);
        std::lock_guard g(drivers().lock);
        for (const auto& [prefix, o] : drivers().byPrefix)
            if (n.starts_with(prefix)) opener = o;
    }
    if (!opener) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = ERROR_SUCCESS;
    std::shared_ptr<DeviceFile> file = opener(name, access, error);
    if (!file) {
        SetLastError(error ? error : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    file->overlapped = flags & FILE_FLAG_OVERLAPPED;
    HANDLE h = registerHandle(file);
    SetLastError(ERROR_SUCCESS);
    return h;
}

bool deviceTransfer(HANDLE h, bool reading, void* buffer, DWORD size, LPDWORD bytes, LPOVERLAPPED ov, bool& handled) {
    auto d = lookupHandleAs<DeviceFile>(h);
    handled = d != nullptr;
    if (!d) return false;
    DWORD done = 0;
    const DWORD error = reading ? d->read(buffer, size, done) : d->write(buffer, size, done);
    if (bytes) *bytes = done;
    if (ov) std::make_shared<PendingIo>(ov)->complete(error, done);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return false;
    }
    return true;
}

}  // namespace plat

extern "C" BOOL WINAPI DefineDosDeviceW(DWORD dwFlags, LPCWSTR lpDeviceName, LPCWSTR lpTargetPath) {
    const DWORD known = DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE | DDD_NO_BROADCAST_SYSTEM;
    if (!lpDeviceName || !*lpDeviceName || (dwFlags & ~known) ||
        std::u16string_view(lpDeviceName).find(u'\\') != std::u16string_view::npos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool removing = dwFlags & DDD_REMOVE_DEFINITION;
    if (!removing && (!lpTargetPath || !*lpTargetPath)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::u16string target = lpTargetPath ? std::u16string(lpTargetPath) : std::u16string();
    if (!target.empty() && !(dwFlags & DDD_RAW_TARGET_PATH)) target = u"\\??\\" + target;
    std::lock_guard g(dosDevices().lock);
    auto& names = dosDevices().byName;
    const std::u16string key = lower(lpDeviceName);
    if (!removing) {
        DosName& entry = names[key];
        if (entry.targets.empty()) entry.name = lpDeviceName;
        entry.targets.push_back(std::move(target));
        return TRUE;
    }
    auto it = names.find(key);
    std::vector<std::u16string>* targets = it == names.end() ? nullptr : &it->second.targets;
    bool removed = false;
    if (targets && target.empty()) {
        targets->pop_back();
        removed = true;
    } else if (targets) {
        // The latest definition that matches goes.
        for (size_t i = targets->size(); i-- > 0 && !removed;) {
            const std::u16string& t = (*targets)[i];
            const bool match = (dwFlags & DDD_EXACT_MATCH_ON_REMOVE) ? lower(t) == lower(target)
                                                                     : lower(t).starts_with(lower(target));
            if (match) {
                targets->erase(targets->begin() + std::ptrdiff_t(i));
                removed = true;
            }
        }
    }
    if (!removed) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (targets->empty()) names.erase(it);
    return TRUE;
}

extern "C" DWORD WINAPI QueryDosDeviceW(LPCWSTR lpDeviceName, LPWSTR lpTargetPath, DWORD ucchMax) {
    std::vector<std::u16string> texts;
    {
        std::lock_guard g(dosDevices().lock);
        if (lpDeviceName) {
            auto it = dosDevices().byName.find(lower(lpDeviceName));
            if (it == dosDevices().byName.end()) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return 0;
            }
            texts.assign(it->second.targets.rbegin(), it->second.targets.rend());
        } else {
            for (const auto& [key, entry] : dosDevices().byName) texts.push_back(entry.name);
        }
    }
    std::u16string list;
    for (const std::u16string& t : texts) list += t + u'\0';
    list += u'\0';
    if (!lpTargetPath || list.size() > ucchMax) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(list.begin(), list.end(), lpTargetPath);
    SetLastError(ERROR_SUCCESS);
    return DWORD(list.size());
}

extern "C" BOOL WINAPI DeviceIoControl(HANDLE hDevice, DWORD dwIoControlCode, LPVOID lpInBuffer, DWORD nInBufferSize,
                                       LPVOID lpOutBuffer, DWORD nOutBufferSize, LPDWORD lpBytesReturned,
                                       LPOVERLAPPED lpOverlapped) {
    auto d = deviceFor(hDevice);
    if (!d) return FALSE;
    if (lpBytesReturned) *lpBytesReturned = 0;
    // Only an overlapped handle's call with an OVERLAPPED may return before it is done; any
    // OVERLAPPED given gets the outcome and its event.
    std::shared_ptr<plat::PendingIo> pending = lpOverlapped ? std::make_shared<plat::PendingIo>(lpOverlapped) : nullptr;
    DWORD done = 0;
    const DWORD error = d->control(dwIoControlCode, lpInBuffer, nInBufferSize, lpOutBuffer, nOutBufferSize, done,
                                   d->overlapped ? pending : nullptr);
    if (error == ERROR_IO_PENDING && pending && d->overlapped) {
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    if (pending) pending->complete(error, done);
    if (lpBytesReturned) *lpBytesReturned = done;
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI GetOverlappedResult(HANDLE, LPOVERLAPPED lpOverlapped, LPDWORD lpNumberOfBytesTransferred,
                                           BOOL bWait) {
    if (!lpOverlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lpOverlapped->Internal == kStatusPending) {
        if (!bWait) {
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        if (lpOverlapped->hEvent) {
            if (WaitForSingleObject(lpOverlapped->hEvent, INFINITE) == WAIT_FAILED) return FALSE;
        } else {
            // Without an event the operation signals nothing to wait on; it is watched instead.
            while (lpOverlapped->Internal == kStatusPending) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (lpNumberOfBytesTransferred) *lpNumberOfBytesTransferred = DWORD(lpOverlapped->InternalHigh);
    const DWORD error = errorOf(lpOverlapped->Internal);
    if (error != ERROR_SUCCESS) {
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

extern "C" BOOL WINAPI CancelIo(HANDLE hFile) {
    if (auto d = plat::lookupHandleAs<plat::DeviceFile>(hFile)) {
        d->cancel();
        return TRUE;
    }
    // A file's transfers here are all complete by the time they return: nothing to cancel.
    if (!plat::lookupHandle(hFile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
