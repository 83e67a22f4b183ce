// The walk-up channel's objects as the install program sees them through netservice's exports:
// the install object that opens channels and the channel, each an interface of its virtual
// operations in slot order (the install program calls nothing else), and the message block a
// taken message crosses in.
#pragma once

// Winsock 2 before windows.h: the channel's users reach sockets too.
#include <winsock2.h>

#include <cstdint>
#include <cstddef>

#include "wtext.h"

// A taken message: its text and the text's length in characters, both in COM task memory, freed
// by the receiver with the same allocator.
struct INSTMessageBlock {
    WCHAR* Text;
    int32_t Length;
};
static_assert(sizeof(void*) != 8 || sizeof(INSTMessageBlock) == 16);

class _INSTXMonitor {
public:
    // Queues `text` (at most textLimit - 1 characters, single-byte, with a zero byte after it)
    // for every running sender to send to `address` (dotted IPv4, at most addressLimit - 1
    // characters) on port 1203. E_FAIL for a missing or unreadable text or address, or when
    // the sender registry cannot be had; 0 otherwise (delivery is not reported).
    virtual HRESULT SendText(LPCWSTR address, int addressLimit, LPCWSTR text, int textLimit) = 0;
    // The pending message into a new block and its type into `type`; a null block (the type
    // untouched) without one. 0.
    virtual HRESULT TakeMessage(int* type, INSTMessageBlock** block) = 0;
    // Waits up to `seconds` of the platform clock for a datagram this channel takes; `count` 1
    // when one is pending, else 0. 0.
    virtual HRESULT WaitForMessage(int seconds, int* count) = 0;

protected:
    ~_INSTXMonitor() = default;
};

class _INSTOBPStream {
public:
    // A new channel of `type` whose queue receives every datagram from now on; 0, or
    // E_NOINTERFACE (the out pointer null) when its key or its registration fails.
    virtual HRESULT CreateChannel(int type, _INSTXMonitor** channel) = 0;
    virtual HRESULT Reserved() = 0;

protected:
    ~_INSTOBPStream() = default;
};
