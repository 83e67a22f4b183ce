// The command channel to the device: the device command library bound by its path (bookport's
// devtunnel64.dll in the model's folder under the Windows directory, the TWAIN source's
// devtunnel.dll beside it), a general execute of one block with its direction and data, and
// bookport's two kinds of address book block (a request with reply, 0x50; a request alone, 0x51).
// A small static library that bookport, the TWAIN source and the WIA driver link.
#pragma once

#include "abif_codes.h"
#include "sti_command.h"
#include "wtext.h"

#include <cstddef>

namespace abif {

using StiCommandFn = DWORD(WINAPI*)(DWORD op, void* arg);
using StiGetStatusFn = DWORD(WINAPI*)(AbifDeviceStatusBlock* status);

class CStiLib {
public:
    // bookport's library, which must offer StiCommand and StiGetStatus.
    CStiLib();
    // The library at `path`, of which StiCommand is taken (and StiGetStatus when it is there).
    explicit CStiLib(WString path);
    CStiLib(const CStiLib&) = delete;
    CStiLib& operator=(const CStiLib&) = delete;
    ~CStiLib();

    // True when the entry points are bound; a failed load is tried again next time.
    bool EnsureLoaded();
    // Frees the library; the next EnsureLoaded loads it again.
    void Unload();
    bool Loaded() const { return command != nullptr; }
    StiCommandFn command = nullptr;
    StiGetStatusFn getStatus = nullptr;

private:
    WString path;
    bool bookportLibrary = false;
    HMODULE module = nullptr;
};

// A zeroed block for `letter` with its direction and data: `out` of `outLength` bytes sent after
// the header, `in` of `inCapacity` bytes receiving the reply.
StiCommandBlock MakeCommandBlock(BYTE letter, StiDirection direction, const void* out = nullptr, DWORD outLength = 0,
                                 void* in = nullptr, DWORD inCapacity = 0);

class CDevChannel {
public:
    explicit CDevChannel(CStiLib& lib) : sti(lib) {}
    // 0 with replyLength set, or a bookport code or the library's own failure code.
    [[nodiscard]] DWORD ExecuteCommand(const BYTE* request, size_t requestLength, BYTE* reply, size_t capacity,
                                       size_t& replyLength);
    [[nodiscard]] DWORD SendCommand(const BYTE* request, size_t requestLength);
    // Runs one block as it is (its status, flags and sense cleared first) through the bound
    // library: the library's result, negative on failure, with the device's reply in the block.
    [[nodiscard]] DWORD Execute(StiCommandBlock& block);

private:
    [[nodiscard]] DWORD run(StiCommandBlock& block);
    CStiLib& sti;
};

// The ABIF_E_DEVICE code of a block answered with a status other than 0 and 0x81.
DWORD deviceStatusCode(const StiCommandBlock& block);

}  // namespace abif
