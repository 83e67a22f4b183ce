// The beacon listeners: one UDP server thread per PC interface (at most five), all feeding one
// queue of received datagrams that the listening thread waits on and drains.
#pragma once

#include <deque>

#include "XSocket.h"  // Winsock 2 before the records' windows.h
#include "PrinterLists.h"
#include "ZantoSync.h"

class CUDPServerSet;

class NETCOMM_API CUDPServer : public CZantoThread {
public:
    explicit CUDPServer(CUDPServerSet& owner);
    ~CUDPServer() override;
    // Events, then a UDP socket bound to the address and port that may receive broadcasts;
    // 0 or the socket error.
    int Open(const char* address, unsigned short port);
    unsigned Run() override;

    HANDLE StopEvent() const { return m_stop; }
    HANDLE DataEvent() const { return m_data; }
    HANDLE StartedEvent() const { return m_started; }

private:
    HANDLE m_stop;     // auto-reset
    HANDLE m_data;     // manual-reset
    HANDLE m_started;  // auto-reset
    CUDPServerSet& m_owner;
    CXSocket m_socket;
};

class NETCOMM_API CUDPServerSet {
public:
    static constexpr size_t kMaxServers = 5;

    CUDPServerSet();
    ~CUDPServerSet();
    CUDPServerSet(const CUDPServerSet&) = delete;
    CUDPServerSet& operator=(const CUDPServerSet&) = delete;

    // A server per interface address, for the first five; 1, or 0 without an address.
    int Start(CHostAttributesList& interfaces, unsigned short port);
    // 0 on cancel (the servers are stopped) or wake-up, a server's number 1-5 when it has
    // data, -1 on time-out; 0 at once without servers.
    int Wait(DWORD milliseconds);
    // The oldest queued datagram (the caller frees it), or null.
    RecvFromInfo* Dequeue();
    void ClearQueue();
    void StopAll();

    void Cancel() { SetEvent(m_cancel); }
    void WakeUp() { SetEvent(m_wakeUp); }
    HANDLE StopDoneEvent() const { return m_stopDone; }
    bool IsWaiting() const { return m_waiting != 0; }
    size_t ServerCount() const { return m_servers.size(); }

    // Called by the servers' threads.
    void Enqueue(RecvFromInfo* datagram);

private:
    HANDLE m_cancel;  // auto-reset
    HANDLE m_wakeUp;  // auto-reset
    std::vector<CUDPServer*> m_servers;
    HANDLE m_stopDone;
    CZantoCriticalSection m_queueLock;
    std::deque<RecvFromInfo*> m_queue;
    HANDLE m_handles[2 + kMaxServers];
    volatile int m_waiting;
};
