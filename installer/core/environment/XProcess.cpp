// XProcess and XMutex.
#include "XProcess.h"

#include <psapi.h>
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

namespace {

const DWORD kOwnerTokenAccess = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY;  // 0x28
const DWORD kExecutableAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;  // 0x410
const DWORD kNtPlatform = 2;  // VER_PLATFORM_WIN32_NT

// A token handle closed with its scope.
class TokenHolder {
public:
    TokenHolder() : m_token(nullptr) {}
    ~TokenHolder() {
        if (m_token != nullptr) (void)CloseHandle(m_token);
    }
    TokenHolder(const TokenHolder&) = delete;
    TokenHolder& operator=(const TokenHolder&) = delete;
    HANDLE* out() { return &m_token; }
    HANDLE get() const { return m_token; }

private:
    HANDLE m_token;
};

[[noreturn]] void ownerFailure() { ZANTO_THROW(ExceptionProcessFailure, "XProcess::GetProcessOwner", CXString()); }

}  // namespace

bool XProcess::EnableTokenPrivilege(HANDLE token, const CXString& privilege, TOKEN_PRIVILEGES& previous) {
    TOKEN_PRIVILEGES wanted;
    ZeroMemory(&wanted, sizeof wanted);
    if (!LookupPrivilegeValueW(nullptr, privilege, &wanted.Privileges[0].Luid)) return false;
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    DWORD size = sizeof previous;
    return AdjustTokenPrivileges(token, FALSE, &wanted, sizeof previous, &previous, &size) &&
           GetLastError() != ERROR_NOT_ALL_ASSIGNED;
}

CXString XProcess::GetProcessOwner(HANDLE process) {
    {
        TokenHolder adjust;
        if (!OpenProcessToken(process, kOwnerTokenAccess, adjust.out())) ownerFailure();
        // Where the token holds it, the right to act as part of the system lets the look-up
        // below name accounts of every kind; a token without it is asked all the same.
        TOKEN_PRIVILEGES previous;
        (void)EnableTokenPrivilege(adjust.get(), WTEXT("SeTcbPrivilege"), previous);
    }
    TokenHolder query;
    if (!OpenProcessToken(process, TOKEN_QUERY, query.out())) ownerFailure();
    DWORD size = 0;
    if (!GetTokenInformation(query.get(), TokenUser, nullptr, 0, &size) && GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        ownerFailure();
    std::vector<BYTE> record(size);
    if (size == 0 || !GetTokenInformation(query.get(), TokenUser, record.data(), size, &size)) ownerFailure();
    PSID sid = reinterpret_cast<TOKEN_USER*>(record.data())->User.Sid;
    DWORD nameSize = 0, domainSize = 0;
    SID_NAME_USE use;
    if (LookupAccountSidW(nullptr, sid, nullptr, &nameSize, nullptr, &domainSize, &use) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER || nameSize == 0 || domainSize == 0)
        ownerFailure();
    std::vector<WCHAR> name(nameSize), domain(domainSize);
    if (!LookupAccountSidW(nullptr, sid, name.data(), &nameSize, domain.data(), &domainSize, &use)) ownerFailure();
    return CXString(name.data());
}

CXString XProcess::GetProcessOwner() { return GetProcessOwner(GetCurrentProcess()); }

CXString XProcess::GetProcessExecutableName(DWORD processId) {
    HANDLE process = OpenProcess(kExecutableAccess, FALSE, processId);
    if (process == nullptr) return CXString();
    WCHAR name[MAX_PATH] = {0};
    const DWORD n = GetModuleFileNameExW(process, nullptr, name, MAX_PATH);
    (void)CloseHandle(process);
    return CXString(name, int(n));
}

bool XProcess::GetParentPID(PROCESSENTRY32W& entry) {
    OSVERSIONINFOW version;
    ZeroMemory(&version, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version) || version.dwPlatformId != kNtPlatform) return false;
    using SnapshotFunction = HANDLE(WINAPI*)(DWORD, DWORD);
    using WalkFunction = BOOL(WINAPI*)(HANDLE, LPPROCESSENTRY32W);
    HMODULE kernel = LoadLibraryW(WTEXT("Kernel32.DLL"));
    if (kernel == nullptr) return false;
    auto snapshotOf = reinterpret_cast<SnapshotFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "CreateToolhelp32Snapshot")));
    auto first = reinterpret_cast<WalkFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, "Process32FirstW")));
    auto next = reinterpret_cast<WalkFunction>(reinterpret_cast<void*>(GetProcAddress(kernel, "Process32NextW")));
    bool found = false;
    if (snapshotOf != nullptr && first != nullptr && next != nullptr) {
        HANDLE snapshot = snapshotOf(TH32CS_SNAPPROCESS, 0);
        if (snapshot != INVALID_HANDLE_VALUE) {
            const DWORD self = GetCurrentProcessId();
            ZeroMemory(&entry, sizeof entry);
            entry.dwSize = sizeof entry;
            for (BOOL more = first(snapshot, &entry); more; more = next(snapshot, &entry)) {
                if (entry.th32ProcessID == self && entry.th32ParentProcessID != 0) {
                    found = true;
                    break;
                }
                entry.dwSize = sizeof entry;
            }
            (void)CloseHandle(snapshot);
        }
    }
    (void)FreeLibrary(kernel);
    return found;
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
