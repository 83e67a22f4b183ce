// Starting programs as processes and asking for their end and exit code.
//
// A command line's program is a Windows path (C:\..., or Z:\ for the host's own files) or a bare
// name found beside the calling program, in the current folder or in the system folder; ".exe"
// may be written or left out. The rest of the line becomes the program's arguments by the
// system's quoting rules. A process handle is signalled when the process ends.
#pragma once

#include "win/types.h"

#define DEBUG_PROCESS 0x00000001
#define DEBUG_ONLY_THIS_PROCESS 0x00000002
#define CREATE_SUSPENDED 0x00000004
#define DETACHED_PROCESS 0x00000008
#define CREATE_NEW_CONSOLE 0x00000010
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_NEW_PROCESS_GROUP 0x00000200
#define CREATE_UNICODE_ENVIRONMENT 0x00000400
#define CREATE_NO_WINDOW 0x08000000

#define PROCESS_TERMINATE 0x0001
#define PROCESS_VM_READ 0x0010
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000

#define STARTF_USESHOWWINDOW 0x00000001
#define STARTF_USESTDHANDLES 0x00000100

typedef struct _STARTUPINFOW {
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;
static_assert(sizeof(STARTUPINFOW) == 104);

typedef struct _PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

extern "C" {
// FALSE with ERROR_FILE_NOT_FOUND when the program is not found, ERROR_ACCESS_DENIED when it
// cannot be run, or when a program of the machine (one whose file lies under the host root)
// asks for a program outside it (a Z:\ path): the machine's programs start nothing of the
// host. The thread handle stands for the program's main thread and is signalled with
// the process. With CREATE_SUSPENDED the program starts only at ResumeThread of that thread
// handle (so that it can first be put in a job); one never resumed ends unstarted with this
// process. Other creation flags but CREATE_UNICODE_ENVIRONMENT change nothing here. With
// STARTF_USESTDHANDLES the standard handles given as open file handles become the program's
// standard input, output and error (a null one keeps this process's); another kind of handle
// fails with ERROR_INVALID_HANDLE.
WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                      DWORD dwCreationFlags, LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                      LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation);
// The line the process was started with: for a process CreateProcessW started, its command line
// as given (the application name when there was none); for another, the program's Windows path
// and its arguments quoted by the rules CreateProcessW splits them by.
WINBASEAPI LPWSTR WINAPI GetCommandLineW(void);
// STILL_ACTIVE while the process runs; after a signal ended it, 128 plus the signal's number.
WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);
// Ends the process at once with the given exit code (killed: it runs no more of its own code);
// the handle is signalled when it has gone, as on Windows after the call returns. FALSE with
// ERROR_ACCESS_DENIED for a process that has already ended. The current process's pseudo handle
// ends this process with the code's low byte.
WINBASEAPI BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode);
// Ends this process with the code's low byte: the run time's exit handlers (atexit) run, the
// handles close, and the named objects the process holds go as a killed process's go (a mutex it
// owned passes to its next waiter as abandoned).
[[noreturn]] WINBASEAPI void WINAPI ExitProcess(UINT uExitCode);
WINBASEAPI DWORD WINAPI GetProcessId(HANDLE Process);
// A handle on a running process of this machine by its id (every process here runs as the one
// user, so the access asked is granted): a process this one started is its own object, with its
// exit code; another is signalled when it ends, its exit code not known (0 after it ended).
// NULL with ERROR_INVALID_PARAMETER for an id no process has.
WINBASEAPI HANDLE WINAPI OpenProcess(DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwProcessId);
// The terminal session of a running process of this machine. Every process of the host shares
// one: 0 for a service (the host setting M714E_SERVICE=1) and on systems before 6.0, where the
// console user's programs run in session 0 too; 1 otherwise. FALSE with
// ERROR_INVALID_PARAMETER for a process that does not run.
WINBASEAPI BOOL WINAPI ProcessIdToSessionId(DWORD dwProcessId, DWORD* pSessionId);
}

// --- Job objects: the processes of a job end with it when it is made kill-on-close ---
#define JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE 0x00002000

typedef enum _JOBOBJECTINFOCLASS {
    JobObjectBasicLimitInformation = 2,
    JobObjectExtendedLimitInformation = 9,
} JOBOBJECTINFOCLASS;

typedef struct _JOBOBJECT_BASIC_LIMIT_INFORMATION {
    LARGE_INTEGER PerProcessUserTimeLimit;
    LARGE_INTEGER PerJobUserTimeLimit;
    DWORD LimitFlags;
    SIZE_T MinimumWorkingSetSize;
    SIZE_T MaximumWorkingSetSize;
    DWORD ActiveProcessLimit;
    ULONG_PTR Affinity;
    DWORD PriorityClass;
    DWORD SchedulingClass;
} JOBOBJECT_BASIC_LIMIT_INFORMATION, *PJOBOBJECT_BASIC_LIMIT_INFORMATION;
static_assert(sizeof(JOBOBJECT_BASIC_LIMIT_INFORMATION) == 64);

typedef struct _IO_COUNTERS {
    ULONGLONG ReadOperationCount;
    ULONGLONG WriteOperationCount;
    ULONGLONG OtherOperationCount;
    ULONGLONG ReadTransferCount;
    ULONGLONG WriteTransferCount;
    ULONGLONG OtherTransferCount;
} IO_COUNTERS;

typedef struct _JOBOBJECT_EXTENDED_LIMIT_INFORMATION {
    JOBOBJECT_BASIC_LIMIT_INFORMATION BasicLimitInformation;
    IO_COUNTERS IoInfo;
    SIZE_T ProcessMemoryLimit;
    SIZE_T JobMemoryLimit;
    SIZE_T PeakProcessMemoryUsed;
    SIZE_T PeakJobMemoryUsed;
} JOBOBJECT_EXTENDED_LIMIT_INFORMATION, *PJOBOBJECT_EXTENDED_LIMIT_INFORMATION;
static_assert(sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 144);

extern "C" {
// A new unnamed job; a name or attributes are not taken (NULL with ERROR_NOT_SUPPORTED).
WINBASEAPI HANDLE WINAPI CreateJobObjectW(LPSECURITY_ATTRIBUTES lpJobAttributes, LPCWSTR lpName);
// The basic or extended limits: only JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE is kept (other limit
// flags give ERROR_NOT_SUPPORTED, another class ERROR_INVALID_PARAMETER). With it, the job's
// processes are killed when its last handle closes, also when that is because this process
// died, killed or not, as Windows closes a dead process's handles.
WINBASEAPI BOOL WINAPI SetInformationJobObject(HANDLE hJob, JOBOBJECTINFOCLASS JobObjectInformationClass,
                                               LPVOID lpJobObjectInformation, DWORD cbJobObjectInformationLength);
// Puts a process this process has a handle on into the job; the processes it starts are not
// put in with it.
WINBASEAPI BOOL WINAPI AssignProcessToJobObject(HANDLE hJob, HANDLE hProcess);
}

#define CreateProcess CreateProcessW
#define GetCommandLine GetCommandLineW
#define STARTUPINFO STARTUPINFOW
