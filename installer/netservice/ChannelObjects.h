// netservice's channel and install objects behind the interfaces the install program calls.
#pragma once

#include "InstallChannel.h"
#include "ZantoContainers.h"

class CZantoQueue;

class CInstallChannel final : public _INSTXMonitor {
public:
    // A channel of `type`; `key` (COM task memory, owned from now on) names its queue in the
    // channel registry, null for one without a queue.
    CInstallChannel(int type, WCHAR* key, CZantoQueue* queue);
    ~CInstallChannel();
    CInstallChannel(const CInstallChannel&) = delete;
    CInstallChannel& operator=(const CInstallChannel&) = delete;

    HRESULT SendText(LPCWSTR address, int addressLimit, LPCWSTR text, int textLimit) override;
    HRESULT TakeMessage(int* type, INSTMessageBlock** block) override;
    HRESULT WaitForMessage(int seconds, int* count) override;

    int GetType() const { return m_type; }

private:
    int m_type;
    WCHAR* m_key;
    WCHAR* m_pending;
    int32_t m_pendingLength;
    CZantoQueue* m_queue;
};

class CInstallObject final : public _INSTOBPStream {
public:
    CInstallObject() = default;
    ~CInstallObject();
    CInstallObject(const CInstallObject&) = delete;
    CInstallObject& operator=(const CInstallObject&) = delete;

    HRESULT CreateChannel(int type, _INSTXMonitor** channel) override;
    HRESULT Reserved() override;

    size_t GetChannelCount() const { return m_channels.GetSize(); }

private:
    struct CompareAddress {
        bool operator()(uint64_t a, uint64_t b) const { return a < b; }
    };
    CZantoMap<uint64_t, CInstallChannel, CompareAddress> m_channels;
};
