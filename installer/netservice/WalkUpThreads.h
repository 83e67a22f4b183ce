// The two threads that carry the walk-up channel's traffic while RunMod runs: the UDP server
// that copies every datagram arriving on port 1203 into each open channel's queue, and the
// sender that sends what the channels queue for devices.
#pragma once

#include "ChannelQueue.h"
#include "ZantoSync.h"

namespace NetService {

class CUDPServer : public CZantoThread {
public:
    CUDPServer();
    ~CUDPServer() override;
    // Events, then a UDP socket bound to any local address on `port` that may receive
    // broadcasts; 0, -1 when no socket can be made, else the socket library's error.
    // `address` (the first interface's) plays no part in the binding.
    int Open(const char* address, unsigned short port);
    unsigned Run() override;

    HANDLE StopEvent() const { return m_stop; }
    HANDLE StartedEvent() const { return m_started; }

private:
    HANDLE m_stop;     // auto-reset
    HANDLE m_started;  // auto-reset
    CXSocket m_socket;
};

class CUDPClient : public CZantoThread {
public:
    CUDPClient();
    ~CUDPClient() override;
    // Events, a UDP socket on a port the system chooses and the sender's queue in the sender
    // registry; 0, else the socket library's error (or the system's for the events). A queue
    // that cannot be registered fails the open too: a sender without one would send nothing.
    int Open(const char* address);
    unsigned Run() override;

    HANDLE StopEvent() const { return m_stop; }
    HANDLE StartedEvent() const { return m_started; }

private:
    HANDLE m_stop;
    HANDLE m_started;
    CXSocket m_socket;
    WCHAR* m_key;  // COM task memory
    CZantoQueue* m_queue;
};

}  // namespace NetService
