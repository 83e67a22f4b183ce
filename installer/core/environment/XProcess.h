// XProcess starts programs for the installer and waits for them with the caller's messages still
// flowing; XMutex is the named mutex that processes of every account of a logon share to take
// turns at one activity.
#pragma once

#include <tlhelp32.h>

#include "CXString.h"

class SETUPCORE_API XProcess {
public:
    XProcess();
    virtual ~XProcess();
    XProcess(const XProcess&) = delete;
    XProcess& operator=(const XProcess&) = delete;

    // The new process's handle; ExceptionProcessSpawnFailure when it cannot be started.
    HANDLE SpawnProcess(const CXString& cmd, STARTUPINFOW* si, PROCESS_INFORMATION* pi, DWORD flags);
    // The caller closes the handle returned.
    HANDLE SpawnProcess(const CXString& cmd, STARTUPINFOW* si, DWORD flags);
    HANDLE SpawnProcess(const CXString& cmd, DWORD flags);
    HANDLE SpawnProcessSynchronized(const CXString& cmd, STARTUPINFOW* si, PROCESS_INFORMATION* pi, DWORD flags);
    // The program's exit code, or 0 when the wait failed; the handles are closed.
    DWORD SpawnProcessAndWait(const CXString& cmd, STARTUPINFOW* si, PROCESS_INFORMATION* pi, DWORD flags);
    DWORD SpawnProcessAndWait(const CXString& cmd, STARTUPINFOW* si, DWORD flags);
    DWORD SpawnProcessAndWait(const CXString& cmd, DWORD flags);
    // Wait in steps of interval, dispatching the thread's messages between them; a quit message
    // is posted again so the caller's loop still sees it.
    bool WaitForProcess(HANDLE process, DWORD interval);
    bool WaitForProcess(HANDLE process);
    bool WaitForInputIdleProcess(HANDLE process, DWORD interval);
    bool WaitForInputIdleProcess(HANDLE process);

    // ExceptionUserFailure when the token cannot be opened.
    HANDLE CreateProcessToken(DWORD access);
    void CloseProcessToken();

    // The account name of the process's user, without its domain; ExceptionProcessFailure when
    // a step fails.
    CXString GetProcessOwner(HANDLE process);
    CXString GetProcessOwner();
    // The full file name of the process's program; empty when it cannot be read.
    CXString GetProcessExecutableName(DWORD processId);
    // True when the current process's snapshot entry, with a parent id that is not 0, is found:
    // entry then holds it, its parent-process field the answer.
    bool GetParentPID(PROCESSENTRY32W& entry);

private:
    bool EnableTokenPrivilege(HANDLE token, const CXString& privilege, TOKEN_PRIVILEGES& previous);
    HANDLE m_token;
};

class SETUPCORE_API XMutex {
public:
    // Creates or opens the mutex, not owned; a mutex that cannot be made leaves the object empty.
    explicit XMutex(CXString name);
    virtual ~XMutex();
    XMutex(const XMutex&) = delete;
    XMutex& operator=(const XMutex&) = delete;
    // WAIT_OBJECT_0 owned, WAIT_ABANDONED owned after a holder died, WAIT_TIMEOUT, WAIT_FAILED;
    // ERROR_INVALID_HANDLE for an empty object. Ownership ends with the object.
    DWORD Wait(DWORD milliseconds);

private:
    HANDLE m_mutex;
};
