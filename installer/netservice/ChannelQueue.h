// The walk-up channel's message queues and the two process-wide registries through which the
// channels, the UDP server and the UDP senders meet: a queue per channel or sender, keyed by the
// GUID text of its owner, every lookup and change under the registry's mutex.
#pragma once

#include <deque>

#include "XSocket.h"  // Winsock 2 before the records' windows.h
#include "CommRecords.h"
#include "ZantoContainers.h"

class CZantoQueue {
public:
    // Signals a queue carries at most; records beyond them wait for a later signal.
    static constexpr LONG kMaxSignals = 10;
    // Records a queue keeps; a datagram arriving at a full queue is dropped, so a flood never
    // grows the process nor pushes out what came first.
    static constexpr size_t kMaxRecords = 100;

    CZantoQueue();
    ~CZantoQueue();
    CZantoQueue(const CZantoQueue&) = delete;
    CZantoQueue& operator=(const CZantoQueue&) = delete;

    bool IsReady() const { return m_semaphore != nullptr; }
    HANDLE Semaphore() const { return m_semaphore; }
    // Takes the record; false (the record freed) when the queue is full.
    bool Push(RecvFromInfo* record);
    // After one satisfied wait on the semaphore: the oldest record (the caller frees it), or null.
    RecvFromInfo* Pop();
    size_t GetSize() const { return m_records.size(); }

private:
    void Signal();

    HANDLE m_semaphore;
    LONG m_signals;  // released and not yet taken by a wait
    std::deque<RecvFromInfo*> m_records;
};

// A registry: a map from key text to queue and the mutex that guards it and its queues.
class CQueueRegistry {
public:
    // How long an operation waits for the mutex before it fails.
    static constexpr DWORD kLockWaitMs = 5000;

    CQueueRegistry();
    ~CQueueRegistry();
    CQueueRegistry(const CQueueRegistry&) = delete;
    CQueueRegistry& operator=(const CQueueRegistry&) = delete;

    // Holds the mutex for one scope; Held() is false when it was not had in time.
    class Lock {
    public:
        explicit Lock(CQueueRegistry& registry);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool Held() const { return m_held; }

    private:
        CQueueRegistry& m_registry;
        bool m_held;
    };

    // The caller holds the lock for these.
    bool Insert(const WCHAR* key, CZantoQueue* queue) { return m_queues.InsertItem(key, queue); }
    CZantoQueue* Find(const WCHAR* key) const { return key ? m_queues.GetItem(key) : nullptr; }
    void Remove(const WCHAR* key) { m_queues.RemoveItem(key); }
    size_t GetSize() const { return m_queues.GetSize(); }
    CZantoQueue* GetAt(size_t index) const { return m_queues.GetItem(index); }
    // One copy of the record into every queue, in key order.
    void PushToAll(const RecvFromInfo& record);

private:
    HANDLE m_mutex;
    CZantoMap<const WCHAR*, CZantoQueue, CompareTCHAR> m_queues;
};

// The queues of the open channels, filled by the UDP server.
CQueueRegistry& ChannelRegistry();
// The queues of the running senders, filled by SendText.
CQueueRegistry& SenderRegistry();

// A new GUID's text form (braced, upper-case) in COM task memory, or null when none can be made.
WCHAR* MakeQueueKey();
