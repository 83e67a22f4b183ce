// XProcess and XMutex.
#include "XProcess.h"

#include <sddl.h>
#include <winuser.h>

#include <vector>

#include "ZantoException.h"

namespace {

const DWORD kDefaultInterval = 100;

// Every account may wait on and release the mutex and do nothing else with it: the SNMPv3
// exchanges of all processes of a logon, whatever account runs them, take turns through it.
const WCHAR* const kMutexDescriptor = WTEXT("D:(A;;0x00100001;;;WD)");
const DWORD kMutexAccess = SYNCHRONIZE | MUTEX_MODIFY_STATE;

// Dispatches what is waiting in the thread's queue; false after a quit message, which is posted
// again for the caller's own loop.
bool drainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            PostQuitMessage(int(msg.wParam));
            return false;
        }
        (void)TranslateMessage(&msg);
        (void)DispatchMessageW(&msg);
    }
    return true;
}

template <typename Wait>
DWORD waitWithMessages(Wait wait) {
    for (;;) {
        const DWORD r = wait();
        if (r == WAIT_TIMEOUT) {
            (void)drainMessages();
            continue;
        }
        return r;
    }
}

}  // namespace

XProcess::XProcess() : m_token(nullptr) {}
XProcess::~XProcess() { CloseProcessToken(); }

HANDLE XProcess::SpawnProcess(const CXString& cmd, STARTUPINFOW* si, PROCESS_INFORMATION* pi, DWORD flags) {
    // The system may write into the command line while it starts the program.
    std::vector<WCHAR> line(static_cast<const WCHAR*>(cmd), static_cast<const WCHAR*>(cmd) + cmd.GetLength() + 1);
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr, si, pi))
        ZANTO_THROW(ExceptionProcessSpawnFailure, "XProcess::SpawnProcess", CXString());
    return pi->hProcess;
}

HANDLE XProcess::SpawnProcess(const CXString& cmd, STARTUPINFOW* si, DWORD flags) {
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof pi);
    HANDLE process = SpawnProcess(cmd, si, &pi, flags);
    (void)CloseHandle(pi.hThread);  // the caller gets the process only
    return process;
}

HANDLE XProcess::SpawnProcess(const CXString& cmd, DWORD flags) {
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    return SpawnProcess(cmd, &si, flags);
}

HANDLE XProcess::SpawnProcessSynchronized(const CXString& cmd, STARTUPINFOW* si, PROCESS_INFORMATION* pi,
                                          DWORD flags) {
    HANDLE process = SpawnProcess(cmd, si, pi, flags);
    (void)WaitForInputIdleProcess(process, kDefaultInterval);
    return process;
}

DWORD XProcess::SpawnProcessAndWait(const CXString& cmd, STARTUPINFOW* si, PROCESS_INFORMATION* pi, DWORD flags) {
    HANDLE process = SpawnProcessSynchronized(cmd, si, pi, flags);
    DWORD code = 0;
    if (WaitForProcess(process, kDefaultInterval) && !GetExitCodeProcess(process, &code)) code = 0;
    (void)CloseHandle(pi->hThread);
    (void)CloseHandle(pi->hProcess);
    return code;
}

DWORD XProcess::SpawnProcessAndWait(const CXString& cmd, STARTUPINFOW* si, DWORD flags) {
    PROCESS_INFORMATION pi;
    ZeroMemory(&pi, sizeof pi);
    return SpawnProcessAndWait(cmd, si, &pi, flags);
}

DWORD XProcess::SpawnProcessAndWait(const CXString& cmd, DWORD flags) {
    STARTUPINFOW si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    return SpawnProcessAndWait(cmd, &si, flags);
}

bool XProcess::WaitForProcess(HANDLE process, DWORD interval) {
    return waitWithMessages([&] { return WaitForSingleObject(process, interval); }) == WAIT_OBJECT_0;
}

bool XProcess::WaitForProcess(HANDLE process) { return WaitForProcess(process, kDefaultInterval); }

bool XProcess::WaitForInputIdleProcess(HANDLE process, DWORD interval) {
    return waitWithMessages([&] { return WaitForInputIdle(process, interval); }) != WAIT_FAILED;
}

bool XProcess::WaitForInputIdleProcess(HANDLE process) { return WaitForInputIdleProcess(process, kDefaultInterval); }

HANDLE XProcess::CreateProcessToken(DWORD access) {
    CloseProcessToken();
    if (!OpenProcessToken(GetCurrentProcess(), access, &m_token)) {
        m_token = nullptr;
        ZANTO_THROW(ExceptionUserFailure, "XProcess::CreateProcessToken", CXString());
    }
    return m_token;
}

void XProcess::CloseProcessToken() {
    if (m_token != nullptr) (void)CloseHandle(m_token);
    m_token = nullptr;
}

XMutex::XMutex(CXString name) : m_mutex(nullptr) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kMutexDescriptor, SDDL_REVISION_1, &descriptor, nullptr))
        return;
    SECURITY_ATTRIBUTES sa;
    sa.nLength = sizeof sa;
    sa.lpSecurityDescriptor = descriptor;
    sa.bInheritHandle = FALSE;
    m_mutex = CreateMutexExW(&sa, name, 0, kMutexAccess);
    (void)LocalFree(descriptor);
}

XMutex::~XMutex() {
    if (m_mutex == nullptr) return;
    (void)ReleaseMutex(m_mutex);  // fails harmlessly when this object never owned it
    (void)CloseHandle(m_mutex);
}

DWORD XMutex::Wait(DWORD milliseconds) {
    if (m_mutex == nullptr) return ERROR_INVALID_HANDLE;
    return WaitForSingleObject(m_mutex, milliseconds);
}
