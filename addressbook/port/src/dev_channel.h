// bookport's command channel to the device: the device command library, bound lazily from the
// model's folder under the Windows directory, and the two block operations of the device
// session (a request with reply, 0x50; a request alone, 0x51).
#pragma once

#include "abif_codes.h"
#include "sti_command.h"

#include <cstddef>

namespace abif {

using StiCommandFn = DWORD(WINAPI*)(DWORD op, void* arg);
using StiGetStatusFn = DWORD(WINAPI*)(AbifDeviceStatusBlock* status);

class CStiLib {
public:
    CStiLib() = default;
    CStiLib(const CStiLib&) = delete;
    CStiLib& operator=(const CStiLib&) = delete;
    ~CStiLib();

    // True when both entry points are bound; a failed load is tried again next time.
    bool EnsureLoaded();
    StiCommandFn command = nullptr;
    StiGetStatusFn getStatus = nullptr;

private:
    HMODULE module = nullptr;
};

class CDevChannel {
public:
    explicit CDevChannel(CStiLib& lib) : sti(lib) {}
    // 0 with replyLength set, or a bookport code or the library's own failure code.
    [[nodiscard]] DWORD ExecuteCommand(const BYTE* request, size_t requestLength, BYTE* reply, size_t capacity,
                                       size_t& replyLength);
    [[nodiscard]] DWORD SendCommand(const BYTE* request, size_t requestLength);

private:
    [[nodiscard]] DWORD run(StiCommandBlock& block);
    CStiLib& sti;
};

// The ABIF_E_DEVICE code of a block answered with a status other than 0 and 0x81.
DWORD deviceStatusCode(const StiCommandBlock& block);

}  // namespace abif
