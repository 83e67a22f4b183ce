// The wrappers add no locking of their own; each is one system object.
#include "ZantoSync.h"

#if defined(_WIN32)
#include <process.h>
#endif

CZantoCriticalSection::CZantoCriticalSection() { InitializeCriticalSection(&m_section); }
CZantoCriticalSection::~CZantoCriticalSection() { DeleteCriticalSection(&m_section); }
void CZantoCriticalSection::Enter() { EnterCriticalSection(&m_section); }
void CZantoCriticalSection::Leave() { LeaveCriticalSection(&m_section); }

CXEvent::CXEvent() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
CXEvent::~CXEvent() {
    if (m_event) CloseHandle(m_event);
}
void CXEvent::Set() { SetEvent(m_event); }
DWORD CXEvent::Wait(DWORD milliseconds) { return WaitForSingleObject(m_event, milliseconds); }

CZantoThread::CZantoThread() : m_hThread(nullptr), m_threadId(0) {}
CZantoThread::~CZantoThread() {
    if (m_hThread) CloseHandle(m_hThread);
}

unsigned __stdcall CZantoThread::Entry(void* self) { return static_cast<CZantoThread*>(self)->Run(); }

bool CZantoThread::Start() {
    const uintptr_t handle = _beginthreadex(nullptr, 0, &CZantoThread::Entry, this, 0, &m_threadId);
    m_hThread = reinterpret_cast<HANDLE>(handle);
    return m_hThread != nullptr;
}
