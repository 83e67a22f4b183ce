// The server looks at its stop event once a second and between reads waits at most three
// seconds for the socket, so a stop is seen within about four; the sender waits on its queue's
// semaphore and its stop event together and sees a stop at once.
#include "WalkUpThreads.h"

#include <objbase.h>

namespace NetService {
namespace {

constexpr DWORD kStopPollMs = 1000;
constexpr DWORD kReadableWaitMs = 3000;
// Datagrams read in one pass before the stop event is looked at again.
constexpr int kReadsPerPass = 201;

}  // namespace

CUDPServer::CUDPServer() : m_stop(nullptr), m_started(nullptr) {}

CUDPServer::~CUDPServer() {
    for (HANDLE h : {m_stop, m_started})
        if (h) CloseHandle(h);
    m_socket.Close();
}

int CUDPServer::Open(const char* address, unsigned short port) {
    (void)address;
    m_stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_stop || !m_started) return int(GetLastError());
    if (!m_socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return -1;
    if (m_socket.Bind(uint32_t(0), port) != 0) return m_socket.LastSocketError();
    const BOOL on = TRUE;
    if (m_socket.Setsockopt(SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0)
        return m_socket.LastSocketError();
    return 0;
}

unsigned CUDPServer::Run() {
    SetEvent(m_started);
    CQueueRegistry& registry = ChannelRegistry();
    for (;;) {
        if (WaitForSingleObject(m_stop, kStopPollMs) == WAIT_OBJECT_0) return 0;
        const int ready = m_socket.SelectForRead(kReadableWaitMs);
        if (ready < 0) return 0;
        if (ready == 0) continue;
        ULONG pending = 0;
        if (m_socket.Ioctlsocket(FIONREAD, &pending) != 0 || pending == 0) continue;
        // Windows reports every queued datagram's bytes where other stacks report the first
        // one's: the pass also goes on while the socket stays readable.
        long read = 0;
        for (int attempt = 0; attempt < kReadsPerPass; ++attempt) {
            if (read >= long(pending) && m_socket.SelectForRead(0) != 1) break;
            RecvFromInfo datagram;
            const int n = m_socket.RecvFrom(&datagram);
            if (n < 0) {
                read -= 1;
                continue;
            }
            read += n;
            CQueueRegistry::Lock hold(registry);
            if (hold.Held()) registry.PushToAll(datagram);
        }
    }
}

CUDPClient::CUDPClient() : m_stop(nullptr), m_started(nullptr), m_key(nullptr), m_queue(nullptr) {}

CUDPClient::~CUDPClient() {
    for (HANDLE h : {m_stop, m_started})
        if (h) CloseHandle(h);
    if (m_key) {
        CQueueRegistry& registry = SenderRegistry();
        CQueueRegistry::Lock hold(registry);
        if (hold.Held() && registry.Find(m_key)) registry.Remove(m_key);
        CoTaskMemFree(m_key);
    }
    m_socket.Close();
}

int CUDPClient::Open(const char* address) {
    (void)address;
    m_stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_started = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_stop || !m_started) return int(GetLastError());
    if (!m_socket.Initialize(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) return m_socket.LastSocketError();
    if (m_socket.Bind(uint32_t(0), 0) != 0) return m_socket.LastSocketError();
    m_key = MakeQueueKey();
    auto* queue = new CZantoQueue;
    CQueueRegistry& registry = SenderRegistry();
    CQueueRegistry::Lock hold(registry);
    if (!m_key || !queue->IsReady() || !hold.Held() || !registry.Insert(m_key, queue)) {
        delete queue;
        return int(ERROR_NOT_ENOUGH_MEMORY);
    }
    m_queue = queue;
    return 0;
}

unsigned CUDPClient::Run() {
    SetEvent(m_started);
    CQueueRegistry& registry = SenderRegistry();
    HANDLE semaphore = nullptr;
    {
        CQueueRegistry::Lock hold(registry);
        if (hold.Held())
            if (CZantoQueue* queue = registry.Find(m_key)) semaphore = queue->Semaphore();
    }
    if (semaphore) {
        const HANDLE waits[2] = {semaphore, m_stop};
        for (;;) {
            const DWORD r = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
            if (r != WAIT_OBJECT_0) break;
            RecvFromInfo* record = nullptr;
            {
                CQueueRegistry::Lock hold(registry);
                if (!hold.Held()) continue;
                if (CZantoQueue* queue = registry.Find(m_key)) record = queue->Pop();
            }
            if (!record) continue;
            const sockaddr_in& to = record->GetSocketAddress();
            m_socket.SendTo(record->Data(), record->GetDataLength(), 0, reinterpret_cast<const sockaddr*>(&to),
                            int(sizeof to));
            delete record;
        }
    }
    CQueueRegistry::Lock hold(registry);
    if (hold.Held()) {
        registry.Remove(m_key);
        m_queue = nullptr;
    }
    return 0;
}

}  // namespace NetService
