// Device files: the drivers behind names of the form \\.\NAME, as the areas that play a kernel
// driver (the still-image area's USB scanner driver) register them. Platform-internal: system
// code reaches a device through CreateFileW, ReadFile, WriteFile, DeviceIoControl,
// GetOverlappedResult and CancelIo.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "win/plat.h"

namespace plat {

// An operation a device file completes later: the caller's OVERLAPPED shows it pending until
// then, and its event is set when it ends. Completing twice keeps the first outcome, so a
// driver's completion and a cancellation may race.
class WINBASEAPI PendingIo {
public:
    explicit PendingIo(LPOVERLAPPED overlapped);
    // error: a Win32 error (ERROR_SUCCESS, ERROR_OPERATION_ABORTED…); bytes: what was transferred.
    // False when the operation had ended already.
    bool complete(DWORD error, DWORD bytes);
    bool done() const;

private:
    mutable std::mutex lock_;
    LPOVERLAPPED overlapped_;
    bool done_ = false;
};

// One open of a device. Reads and writes complete before they return; a control code may pend
// on a handle opened for overlapped I/O.
class WINBASEAPI DeviceFile : public KernelObject {
public:
    // ERROR_SUCCESS with done set, or the Win32 error.
    virtual DWORD read(void* buffer, DWORD size, DWORD& done) = 0;
    virtual DWORD write(const void* buffer, DWORD size, DWORD& done) = 0;
    // ERROR_SUCCESS with done set; ERROR_IO_PENDING when the driver keeps `pending` (given only
    // on an overlapped handle with an OVERLAPPED) to complete later; or the Win32 error.
    virtual DWORD control(DWORD code, const void* in, DWORD inSize, void* out, DWORD outSize, DWORD& done,
                          const std::shared_ptr<PendingIo>& pending) = 0;
    // CancelIo: every operation of this open still pending ends with ERROR_OPERATION_ABORTED.
    virtual void cancel() = 0;

    bool overlapped = false;  // opened with FILE_FLAG_OVERLAPPED
};

// Opens the device NAME (the text after \\.\) for a caller: the open, or null with error set.
using DeviceOpener = std::shared_ptr<DeviceFile> (*)(std::u16string_view name, DWORD access, DWORD& error);

// Devices whose names start with prefix (compared case-insensitively) are opened by opener.
// Registering a prefix again replaces its opener.
WINBASEAPI void registerDeviceDriver(std::u16string_view prefix, DeviceOpener opener);

// The open device behind a \\.\ name, registered as a handle; INVALID_HANDLE_VALUE with the
// last error set (ERROR_FILE_NOT_FOUND for a name no driver serves).
HANDLE openDeviceFile(std::u16string_view name, DWORD access, DWORD flags);

// ReadFile and WriteFile on a device handle (handled true): the driver's transfer, an OVERLAPPED
// completed with its outcome. handled false for any other handle.
bool deviceTransfer(HANDLE h, bool reading, void* buffer, DWORD size, LPDWORD bytes, LPOVERLAPPED ov, bool& handled);

}  // namespace plat
