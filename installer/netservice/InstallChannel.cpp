// A channel reads its queue only through the registry, so a queue that is gone (its channel
// destroyed on another thread) is never touched; the semaphore wait runs outside the mutex so
// that the server keeps delivering while a channel waits.
#include "ChannelObjects.h"

#include <objbase.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ChannelMessage.h"
#include "ChannelQueue.h"
#include "IPConfig.h"
#include "PrinterLists.h"

using namespace WalkUpChannel;

namespace {

constexpr DWORD kMsPerSecond = 1000;

// This PC's IPv4 interfaces as subnets.
std::vector<Subnet> HostSubnets() {
    std::vector<Subnet> out;
    CHostAttributesList list;
    CHostInterface::GetInterfaces(list);
    for (size_t i = 0; i < list.GetSize(); ++i) {
        const HostAttributes* h = list.GetItem(i);
        char address[CommunicationsLibrary::kTextUnits], mask[CommunicationsLibrary::kTextUnits];
        size_t n = 0, m = 0;
        for (; n + 1 < sizeof address && h->IPAddress[n]; ++n) address[n] = char(h->IPAddress[n]);
        for (; m + 1 < sizeof mask && h->SubnetMask[m]; ++m) mask[m] = char(h->SubnetMask[m]);
        address[n] = 0, mask[m] = 0;
        Subnet s;
        if (ParseDotted(address, s.address) && ParseDotted(mask, s.mask)) out.push_back(s);
    }
    return out;
}

uint32_t SenderOf(const RecvFromInfo& record) {
    const auto& b = record.GetSocketAddress().sin_addr.S_un.S_un_b;
    return uint32_t(b.s_b1) << 24 | uint32_t(b.s_b2) << 16 | uint32_t(b.s_b3) << 8 | b.s_b4;
}

// At most limit - 1 characters of a wide text, each as one byte ('?' beyond Latin-1).
std::string Narrow(LPCWSTR text, int limit) {
    std::string out;
    for (int i = 0; i + 1 < limit && text[i]; ++i) out += char(uint16_t(text[i]) < 0x100 ? text[i] : '?');
    return out;
}

WCHAR* TaskText(const WString& text) {
    auto* copy = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (!copy) return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

}  // namespace

CInstallChannel::CInstallChannel(int type, WCHAR* key, CZantoQueue* queue)
    : m_type(type), m_key(key), m_pending(nullptr), m_pendingLength(0), m_queue(queue) {}

CInstallChannel::~CInstallChannel() {
    if (m_key) {
        CQueueRegistry& registry = ChannelRegistry();
        CQueueRegistry::Lock hold(registry);
        // Without the mutex the queue stays registered: freeing it under the server would be worse.
        if (hold.Held()) registry.Remove(m_key);
        CoTaskMemFree(m_key);
    }
    delete[] m_pending;
}

HRESULT CInstallChannel::SendText(LPCWSTR address, int addressLimit, LPCWSTR text, int textLimit) {
    if (!address || !text) return E_FAIL;
    uint32_t to = 0;
    if (!ParseDotted(Narrow(address, addressLimit).c_str(), to)) return E_FAIL;
    const std::string bytes = Narrow(text, textLimit);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = USHORT((kPort >> 8) | ((kPort & 0xFF) << 8));
    destination.sin_addr.S_un.S_un_b = {BYTE(to >> 24), BYTE(to >> 16), BYTE(to >> 8), BYTE(to)};
    RecvFromInfo record;
    record.SetData(bytes.c_str(), int(bytes.size()) + 1);
    record.SetSocketAddress(destination);
    CQueueRegistry& registry = SenderRegistry();
    CQueueRegistry::Lock hold(registry);
    if (!hold.Held()) return E_FAIL;
    registry.PushToAll(record);
    return 0;
}

HRESULT CInstallChannel::TakeMessage(int* type, INSTMessageBlock** block) {
    if (!block) return 0;
    *block = nullptr;
    if (!m_pending) return 0;
    auto* made = static_cast<INSTMessageBlock*>(CoTaskMemAlloc(sizeof(INSTMessageBlock)));
    WCHAR* text = made ? TaskText(WString(m_pending, size_t(m_pendingLength))) : nullptr;
    if (!text) {
        // The message stays pending for a later take.
        CoTaskMemFree(made);
        return 0;
    }
    made->Text = text;
    made->Length = m_pendingLength;
    if (type) *type = m_type;
    *block = made;
    delete[] m_pending;
    m_pending = nullptr;
    m_pendingLength = 0;
    return 0;
}

HRESULT CInstallChannel::WaitForMessage(int seconds, int* count) {
    if (count) *count = 0;
    if (!m_key || seconds < 0) return 0;
    const DWORD budget = DWORD(seconds) * kMsPerSecond;
    const ULONGLONG start = GetTickCount64();
    bool subnetsRead = false;
    std::vector<Subnet> subnets;
    CQueueRegistry& registry = ChannelRegistry();
    for (;;) {
        const ULONGLONG spent = GetTickCount64() - start;
        if (spent > budget) return 0;
        HANDLE semaphore = nullptr;
        {
            CQueueRegistry::Lock hold(registry);
            if (!hold.Held()) return 0;
            // The key finds this channel's own queue or none: a stranger's is never waited on.
            CZantoQueue* queue = registry.Find(m_key);
            if (!queue || queue != m_queue) return 0;
            semaphore = queue->Semaphore();
        }
        if (WaitForSingleObject(semaphore, DWORD(budget - std::min<ULONGLONG>(spent, budget))) != WAIT_OBJECT_0) return 0;
        RecvFromInfo* record = nullptr;
        {
            CQueueRegistry::Lock hold(registry);
            if (!hold.Held()) return 0;
            if (CZantoQueue* queue = registry.Find(m_key)) record = queue->Pop();
        }
        if (!record) continue;
        if (m_type == kInstallationChannel && !subnetsRead) {
            subnets = HostSubnets();
            subnetsRead = true;
        }
        WString text;
        const bool taken =
            AcceptChannelDatagram(record->Data(), record->GetDataLength(), SenderOf(*record), m_type, subnets, text);
        delete record;
        if (!taken) continue;
        delete[] m_pending;
        m_pending = new WCHAR[text.size() + 1];
        std::copy(text.begin(), text.end(), m_pending);
        m_pending[text.size()] = 0;
        m_pendingLength = int32_t(text.size());
        if (count) *count = 1;
        return 0;
    }
}

CInstallObject::~CInstallObject() { m_channels.RemoveAll(); }

HRESULT CInstallObject::CreateChannel(int type, _INSTXMonitor** channel) {
    if (!channel) return E_NOINTERFACE;
    *channel = nullptr;
    WCHAR* key = MakeQueueKey();
    if (!key) return E_NOINTERFACE;
    auto* queue = new CZantoQueue;
    CQueueRegistry& registry = ChannelRegistry();
    {
        CQueueRegistry::Lock hold(registry);
        if (!queue->IsReady() || !hold.Held() || !registry.Insert(key, queue)) {
            delete queue;
            CoTaskMemFree(key);
            return E_NOINTERFACE;
        }
    }
    auto* made = new CInstallChannel(type, key, queue);
    m_channels.InsertItem(uint64_t(reinterpret_cast<uintptr_t>(made)), made);
    *channel = made;
    return 0;
}

HRESULT CInstallObject::Reserved() { return 0; }
