// The thin thread and synchronisation wrappers of netcomm: a critical section, an unnamed
// auto-reset event and a thread base whose Run a derived class supplies.
#pragma once

#include "NetCommApi.h"

class NETCOMM_API CZantoCriticalSection {
public:
    CZantoCriticalSection();
    ~CZantoCriticalSection();
    CZantoCriticalSection(const CZantoCriticalSection&) = delete;
    CZantoCriticalSection& operator=(const CZantoCriticalSection&) = delete;
    void Enter();
    void Leave();

private:
    CRITICAL_SECTION m_section;
};

// Holds a critical section for one scope.
class CZantoLock {
public:
    explicit CZantoLock(CZantoCriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CZantoLock() { m_section.Leave(); }
    CZantoLock(const CZantoLock&) = delete;
    CZantoLock& operator=(const CZantoLock&) = delete;

private:
    CZantoCriticalSection& m_section;
};

class NETCOMM_API CXEvent {
public:
    CXEvent();
    ~CXEvent();
    CXEvent(const CXEvent&) = delete;
    CXEvent& operator=(const CXEvent&) = delete;
    void Set();
    // The system's wait result (WAIT_OBJECT_0, WAIT_TIMEOUT...).
    DWORD Wait(DWORD milliseconds);

private:
    HANDLE m_event;
};

class NETCOMM_API CZantoThread {
public:
    CZantoThread();
    CZantoThread(const CZantoThread&) = delete;
    CZantoThread& operator=(const CZantoThread&) = delete;
    virtual ~CZantoThread();
    virtual unsigned Run() = 0;
    // Starts Run on a new thread; false when the thread cannot be made.
    bool Start();
    HANDLE GetHandle() const { return m_hThread; }
    unsigned GetThreadId() const { return m_threadId; }

private:
    static unsigned __stdcall Entry(void* self);
    HANDLE m_hThread;
    unsigned m_threadId;
};
