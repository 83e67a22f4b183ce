// Each server thread looks at its stop event between reads, so StopAll ends it within one
// half-second step; the queue is the only data the threads share.
#include "UDPServer.h"

namespace {
constexpr DWORD kStopPollMs = 500;
constexpr DWORD kReadableWaitMs = 2000;
// Datagrams read in one pass before the stop event is looked at again.
constexpr int kReadsPerPass = 201;
}  // namespace

CUDPServer::CUDPServer(CUDPServerSet& owner)
    : m_stop(nullptr), m_data(nullptr), m_started(nullptr), m_owner(owner) {}

CUDPServer::~CUDPServer() {
    for (HANDLE h : {m_stop, m_data, m_started})
        if (h) CloseHandle(h);
}

int CUDPServer::Open(const char* address, unsigned short port) {
    m_stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_data = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_stop || !m_data || !m_started) return int(GetLastError());
    if (!m_socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return m_socket.LastSocketError();
    if (m_socket.Bind(address, port) != 0) return m_socket.LastSocketError();
    const BOOL on = TRUE;
    if (m_socket.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return m_socket.LastSocketError();
    return 0;
}

unsigned CUDPServer::Run() {
    SetEvent(m_started);
    for (;;) {
        if (WaitForSingleObject(m_stop, kStopPollMs) == WAIT_OBJECT_0) return 0;
        const int ready = m_socket.SelectForRead(kReadableWaitMs);
        if (ready < 0) return 1;
        if (ready == 0) continue;
        ULONG pending = 0;
        if (m_socket.Ioctlsocket(FIONREAD, &pending) != 0 || pending == 0) continue;
        ULONG read = 0;
        for (int i = 0; i < kReadsPerPass && read < pending; ++i) {
            auto* datagram = new RecvFromInfo;
            const int n = m_socket.RecvFrom(datagram);
            if (n < 0) {
                delete datagram;
                break;
            }
            read += ULONG(n);
            m_owner.Enqueue(datagram);
            SetEvent(m_data);
        }
    }
}

CUDPServerSet::CUDPServerSet()
    : m_cancel(CreateEventW(nullptr, FALSE, FALSE, nullptr)), m_wakeUp(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      m_stopDone(CreateEventW(nullptr, TRUE, FALSE, nullptr)), m_handles{}, m_waiting(0) {}

CUDPServerSet::~CUDPServerSet() {
    StopAll();
    ClearQueue();
    for (HANDLE h : {m_cancel, m_wakeUp, m_stopDone})
        if (h) CloseHandle(h);
}

int CUDPServerSet::Start(CHostAttributesList& interfaces, unsigned short port) {
    if (interfaces.GetSize() == 0) return 0;
    std::vector<CUDPServer*> started;
    for (size_t i = 0; i < interfaces.GetSize() && m_servers.size() < kMaxServers; ++i) {
        char address[CommunicationsLibrary::kTextUnits];
        const WCHAR* text = interfaces.GetItem(i)->IPAddress;
        size_t n = 0;
        for (; n + 1 < sizeof address && text[n]; ++n) address[n] = char(text[n] < 0x80 ? text[n] : '?');
        address[n] = 0;
        auto* server = new CUDPServer(*this);
        m_servers.push_back(server);
        if (server->Open(address, port) == 0 && server->Start()) started.push_back(server);
    }
    for (CUDPServer* server : started) WaitForSingleObject(server->StartedEvent(), INFINITE);
    return 1;
}

int CUDPServerSet::Wait(DWORD milliseconds) {
    if (m_servers.empty()) return 0;
    DWORD count = 0;
    m_handles[count++] = m_cancel;
    m_handles[count++] = m_wakeUp;
    for (CUDPServer* server : m_servers) {
        ResetEvent(server->DataEvent());
        m_handles[count++] = server->DataEvent();
    }
    // A datagram queued before the reset still waits in the queue for Dequeue.
    m_waiting = 1;
    const DWORD r = WaitForMultipleObjects(count, m_handles, FALSE, milliseconds);
    m_waiting = 0;
    if (r == WAIT_OBJECT_0) {
        StopAll();
        return 0;
    }
    if (r == WAIT_OBJECT_0 + 1) return 0;
    if (r >= WAIT_OBJECT_0 + 2 && r < WAIT_OBJECT_0 + count) return int(r - WAIT_OBJECT_0 - 1);
    return -1;
}

void CUDPServerSet::Enqueue(RecvFromInfo* datagram) {
    CZantoLock hold(m_queueLock);
    m_queue.push_back(datagram);
}

RecvFromInfo* CUDPServerSet::Dequeue() {
    CZantoLock hold(m_queueLock);
    if (m_queue.empty()) return nullptr;
    RecvFromInfo* oldest = m_queue.front();
    m_queue.pop_front();
    return oldest;
}

void CUDPServerSet::ClearQueue() {
    CZantoLock hold(m_queueLock);
    for (RecvFromInfo* d : m_queue) delete d;
    m_queue.clear();
}

void CUDPServerSet::StopAll() {
    for (CUDPServer* server : m_servers)
        if (server->StopEvent()) SetEvent(server->StopEvent());
    for (CUDPServer* server : m_servers)
        if (server->GetHandle()) WaitForSingleObject(server->GetHandle(), INFINITE);
    for (CUDPServer* server : m_servers) delete server;
    m_servers.clear();
    SetEvent(m_stopDone);
}
