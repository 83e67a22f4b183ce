// The walk-up channel's objects as the install program sees them through netservice's exports:
// the install object that opens channels, each channel with its queue in the channel registry,
// and the message block a taken message crosses in. The install program calls only the virtual
// operations, in their slot order.
#pragma once

// Winsock 2 before windows.h: the channel's users reach sockets too.
#include <winsock2.h>

#include <cstdint>
#include <cstddef>

#include "wtext.h"
#include "ZantoContainers.h"

class CZantoQueue;

// A taken message: its text and the text's length in characters, both in COM task memory, freed
// by the receiver with the same allocator.
struct INSTMessageBlock {
    WCHAR* Text;
    int32_t Length;
};
static_assert(sizeof(void*) != 8 || sizeof(INSTMessageBlock) == 16);

class _INSTXMonitor {
public:
    // A channel of `type`; `key` (COM task memory, owned from now on) names its queue in the
    // channel registry, null for one without a queue.
    _INSTXMonitor(int type, WCHAR* key, CZantoQueue* queue);
    virtual ~_INSTXMonitor();
    _INSTXMonitor(const _INSTXMonitor&) = delete;
    _INSTXMonitor& operator=(const _INSTXMonitor&) = delete;

    // Queues `text` (at most textLimit - 1 characters, single-byte, with a zero byte after it)
    // for every running sender to send to `address` (dotted IPv4, at most addressLimit - 1
    // characters) on port 1203. E_FAIL for a missing or unreadable text or address, or when
    // the sender registry cannot be had; 0 otherwise (delivery is not reported).
    virtual HRESULT SendText(LPCWSTR address, int addressLimit, LPCWSTR text, int textLimit);
    // The pending message into a new block and its type into `type`; a null block (the type
    // untouched) without one. 0.
    virtual HRESULT TakeMessage(int* type, INSTMessageBlock** block);
    // Waits up to `seconds` of the platform clock for a datagram this channel takes; `count` 1
    // when one is pending, else 0. 0.
    virtual HRESULT WaitForMessage(int seconds, int* count);

    int GetType() const { return m_type; }

private:
    int m_type;
    WCHAR* m_key;
    WCHAR* m_pending;
    int32_t m_pendingLength;
    CZantoQueue* m_queue;
};

class _INSTOBPStream {
public:
    _INSTOBPStream() = default;
    virtual ~_INSTOBPStream();
    _INSTOBPStream(const _INSTOBPStream&) = delete;
    _INSTOBPStream& operator=(const _INSTOBPStream&) = delete;

    // A new channel of `type` whose queue receives every datagram from now on; 0, or
    // E_NOINTERFACE (the out pointer null) when its key or its registration fails.
    virtual HRESULT CreateChannel(int type, _INSTXMonitor** channel);
    virtual HRESULT Reserved();

    size_t GetChannelCount() const { return m_channels.GetSize(); }

private:
    struct CompareAddress {
        bool operator()(uint64_t a, uint64_t b) const { return a < b; }
    };
    CZantoMap<uint64_t, _INSTXMonitor, CompareAddress> m_channels;
};
