// _MISCRoutines: starting programs, registering COM servers and ending a program by name
// (slots 14, 31 and 39).
#include <windows.h>

#include <tlhelp32.h>

#include <vector>

#include "MISCRoutines.h"
#include "MISCText.h"

namespace {

struct ProcessWindows {
    DWORD process;
    std::vector<HWND> windows;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM param) {
    auto* of = reinterpret_cast<ProcessWindows*>(param);
    DWORD owner = 0;
    (void)GetWindowThreadProcessId(window, &owner);
    if (owner == of->process) of->windows.push_back(window);
    return TRUE;
}

bool endsWithNoCase(const WCHAR* text, const WCHAR* tail) {
    const size_t n = MiscText::Length(text), m = MiscText::Length(tail);
    return n >= m && _wcsicmp(text + n - m, tail) == 0;
}

}  // namespace

BOOL _MISCRoutines::RunProcess(const WCHAR* program, const WCHAR* commandLine, int waitMode, HANDLE* processOut) {
    if (processOut) *processOut = nullptr;
    // CreateProcessW may write into the line it is given.
    std::vector<WCHAR> line(MiscText::Length(commandLine) + 1, 0);
    if (commandLine) MiscText::Copy(line.data(), line.size(), commandLine);
    STARTUPINFOW start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION started = {};
    const BOOL ok = CreateProcessW(program, commandLine ? line.data() : nullptr, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                   &start, &started);
    if (!ok) return FALSE;
    if (waitMode == 1) (void)WaitForInputIdle(started.hProcess, INFINITE);
    if (waitMode == 2) (void)WaitForSingleObject(started.hThread, INFINITE);
    (void)CloseHandle(started.hThread);
    if (processOut)
        *processOut = started.hProcess;
    else
        (void)CloseHandle(started.hProcess);
    return ok;
}

int _MISCRoutines::RegisterServer(const WCHAR* path, BOOL doRegister) {
    if (!path) return 1;
    WCHAR before[MAX_PATH] = {}, folder[MAX_PATH] = {}, name[MAX_PATH] = {};
    (void)GetCurrentDirectoryW(MAX_PATH, before);
    (void)SplitPath(path, folder, sizeof folder, name, MAX_PATH);
    if (folder[0]) (void)SetCurrentDirectoryW(folder);
    if (!endsWithNoCase(name, WTEXT(".EXE"))) {
        WCHAR server[MAX_PATH], line[3 * MAX_PATH];
        (void)MiscText::Join(server, MAX_PATH, m_systemFolder, WTEXT("regsvr32.exe"));
        (void)_snwprintf(line, 3 * MAX_PATH, WTEXT("\"%s\" %s \"%s\""), server, doRegister ? WTEXT("/s") : WTEXT("/u /s"), name);
        line[3 * MAX_PATH - 1] = 0;
        (void)RunProcess(server, line, 2, nullptr);
        (void)SetCurrentDirectoryW(before);
    } else {
        // The program registers itself; the current folder stays at its own.
        (void)RunProcess(path, doRegister ? WTEXT("-RegServer") : WTEXT("-UnregServer"), 2, nullptr);
    }
    return 1;
}

int _MISCRoutines::KillProcessByName(const WCHAR* name, DWORD waitMs, BOOL force) {
    if (!name) return kKillNotEnded;
    if (!m_kernel) {
        WCHAR path[MAX_PATH];
        if (MiscText::Join(path, MAX_PATH, m_systemFolder, WTEXT("Kernel32.DLL"))) m_kernel = LoadLibraryW(path);
    }
    m_snapshot = m_kernel ? reinterpret_cast<SnapshotFunction>(
                                reinterpret_cast<void*>(GetProcAddress(m_kernel, "CreateToolhelp32Snapshot")))
                          : nullptr;
    m_processNext =
        m_kernel ? reinterpret_cast<WalkFunction>(reinterpret_cast<void*>(GetProcAddress(m_kernel, "Process32NextW"))) : nullptr;
    if (!m_snapshot || !m_processNext) return kKillNotEnded;

    HANDLE snapshot = m_snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return kKillNotEnded;
    DWORD target = 0;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    while (target == 0 && m_processNext(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, name) == 0) target = entry.th32ProcessID;
        entry.dwSize = sizeof entry;
    }
    (void)CloseHandle(snapshot);
    if (target == 0) return kKillNotEnded;

    (void)EnablePrivilege(WTEXT("SeDebugPrivilege"));
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, target);
    if (!process) return kKillNotEnded;
    if (!force) {
        ProcessWindows of{target, {}};
        (void)EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&of));
        for (HWND window : of.windows) (void)PostMessageW(window, WM_CLOSE, 0, 0);
        const DWORD waited = WaitForSingleObject(process, waitMs);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_FAILED) {
            (void)CloseHandle(process);
            return kKillClosed;
        }
        if (waited == WAIT_ABANDONED) {
            (void)CloseHandle(process);
            process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, target);
            if (!process) return kKillClosed;
        }
    }
    const BOOL ended = TerminateProcess(process, 0);
    (void)CloseHandle(process);
    return ended ? kKillTerminated : kKillNotEnded;
}
