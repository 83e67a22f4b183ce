// A queue's semaphore never carries more than ten signals, so a consumer that wakes re-signals
// for the records still waiting beyond them; nothing queued is left unreachable.
#include "ChannelQueue.h"

#include <objbase.h>

namespace {
constexpr int kGuidTextUnits = 39;
}

CZantoQueue::CZantoQueue() : m_semaphore(CreateSemaphoreW(nullptr, 0, kMaxSignals, nullptr)), m_signals(0) {}

CZantoQueue::~CZantoQueue() {
    for (RecvFromInfo* r : m_records) delete r;
    if (m_semaphore) CloseHandle(m_semaphore);
}

void CZantoQueue::Signal() {
    if (m_signals < kMaxSignals && ReleaseSemaphore(m_semaphore, 1, nullptr)) ++m_signals;
}

bool CZantoQueue::Push(RecvFromInfo* record) {
    if (m_records.size() >= kMaxRecords) {
        delete record;
        return false;
    }
    m_records.push_back(record);
    Signal();
    return true;
}

RecvFromInfo* CZantoQueue::Pop() {
    if (m_signals > 0) --m_signals;
    RecvFromInfo* oldest = nullptr;
    if (!m_records.empty()) {
        oldest = m_records.front();
        m_records.pop_front();
    }
    if (m_records.size() > size_t(m_signals)) Signal();
    return oldest;
}

CQueueRegistry::CQueueRegistry() : m_mutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

CQueueRegistry::~CQueueRegistry() {
    m_queues.RemoveAll();
    if (m_mutex) CloseHandle(m_mutex);
}

CQueueRegistry::Lock::Lock(CQueueRegistry& registry) : m_registry(registry), m_held(false) {
    if (!registry.m_mutex) return;
    const DWORD r = WaitForSingleObject(registry.m_mutex, kLockWaitMs);
    m_held = r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CQueueRegistry::Lock::~Lock() {
    if (m_held) ReleaseMutex(m_registry.m_mutex);
}

void CQueueRegistry::PushToAll(const RecvFromInfo& record) {
    for (size_t i = 0; i < m_queues.GetSize(); ++i) m_queues.GetItem(i)->Push(new RecvFromInfo(record));
}

CQueueRegistry& ChannelRegistry() {
    static CQueueRegistry registry;
    return registry;
}

CQueueRegistry& SenderRegistry() {
    static CQueueRegistry registry;
    return registry;
}

WCHAR* MakeQueueKey() {
    GUID guid;
    if (FAILED(CoCreateGuid(&guid))) return nullptr;
    auto* key = static_cast<WCHAR*>(CoTaskMemAlloc(kGuidTextUnits * sizeof(WCHAR)));
    if (!key) return nullptr;
    if (StringFromGUID2(guid, key, kGuidTextUnits) == 0) {
        CoTaskMemFree(key);
        return nullptr;
    }
    return key;
}
