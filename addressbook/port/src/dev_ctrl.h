// The device session: the device command library, opened, locked for short accesses, and the
// address book packets exchanged over the channel one operation at a time. Whatever a job
// leaves open, the session's end unlocks and closes.
#pragma once

#include "dev_channel.h"
#include "pab_packets.h"

namespace abif {

class CDevCtrl {
public:
    CDevCtrl();
    CDevCtrl(const CDevCtrl&) = delete;
    CDevCtrl& operator=(const CDevCtrl&) = delete;
    virtual ~CDevCtrl();

    // Each returns 0 or a result code, with its Start and End lines in the log.
    [[nodiscard]] DWORD Initialize(const WString& deviceName);
    [[nodiscard]] DWORD Lock();
    // The lock kind of the session: the panel lock's when panel, else the scan/fax lock's.
    [[nodiscard]] DWORD CheckPasswordLock(bool panel, WORD& lockKind);
    [[nodiscard]] DWORD CheckPassword(const PabCredentials& cred);
    [[nodiscard]] DWORD ReadSpec(const PabCredentials& cred, PabDeviceLimits& limits);
    // One category's records appended to the target.
    [[nodiscard]] DWORD Read(PabBook book, const PabDeviceLimits& limits, CAbifData& target, const PabCredentials& cred);
    // A category's write request, built beforehand (CPabData::MakeWriteRequest), sent.
    [[nodiscard]] DWORD Write(PabBook book, const std::vector<BYTE>& request);
    // A category's delete request (the slots the book leaves unused), built beforehand, sent.
    [[nodiscard]] DWORD Delete(PabBook book, const std::vector<BYTE>& request);
    // ABIF_S_STATUS with the device's status word, or the library's failure.
    [[nodiscard]] DWORD GetStatus();
    [[nodiscard]] DWORD Unlock();
    [[nodiscard]] DWORD Dispose();

    [[nodiscard]] DWORD ExecuteCommand(const BYTE* request, size_t requestLength, BYTE* reply, size_t capacity,
                                       size_t& replyLength) {
        return channel.ExecuteCommand(request, requestLength, reply, capacity, replyLength);
    }
    [[nodiscard]] DWORD SendCommand(const BYTE* request, size_t requestLength) {
        return channel.SendCommand(request, requestLength);
    }

private:
    CStiLib lib;
    CDevChannel channel{lib};
    bool initialized = false;
    bool locked = false;
};

}  // namespace abif
