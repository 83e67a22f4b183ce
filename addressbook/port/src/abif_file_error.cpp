// File errors as results.
#include "abif_file_error.h"

#include "abif_codes.h"
#include "abif_log.h"

#include <cstdio>

namespace abif {

std::string ansiText(const WString& s) {
    const int n = WideCharToMultiByte(CP_ACP, 0, s.c_str(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, s.c_str(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

DWORD fileErrorResult(DWORD area, const char* where, const CFileException& e) {
    DebugLog::Error(area, "%s: (%d, 0x%x, %s)\n", where, e.m_cause, unsigned(e.m_lOsError),
                    ansiText(e.m_strFileName).c_str());
    return e.m_lOsError ? DWORD(e.m_lOsError) : DWORD(ERROR_GEN_FAILURE);
}

namespace {

// The number of hex digits at text, and the value; 0 digits when none.
size_t hexNumber(const WCHAR* text, DWORD* value) {
    size_t n = 0;
    DWORD v = 0;
    for (; n < 8; ++n) {
        const WCHAR c = text[n];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) break;
        v = v << 4 | DWORD(digit);
    }
    *value = v;
    return n;
}

// The process a side file's name says wrote it: "<pid>-<tid>" in hex, or a thread's number
// alone, which earlier releases wrote (judged the same way: a process of that number is
// looked for); false for a name of another pattern.
bool sideWriter(const WCHAR* tail, DWORD* pid) {
    DWORD first = 0, second = 0;
    const size_t n = hexNumber(tail, &first);
    if (!n) return false;
    size_t at = n;
    if (tail[at] == '-') {
        const size_t m = hexNumber(tail + at + 1, &second);
        if (!m) return false;
        at += 1 + m;
    }
    *pid = first;
    return tail[at] == '~' && tail[at + 1] == 0;
}

bool processGone(DWORD pid) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (!process) return GetLastError() != ERROR_ACCESS_DENIED;  // another user's is not ours to judge
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// Deletes the side files of path that writers killed while writing left: names of the side
// pattern whose process is gone and that no open holds (the delete is an exclusive open's).
void sweepSideFiles(const WString& path) {
    const size_t slash = path.find_last_of(WTEXT("\\/"));
    const WString folder = slash == WString::npos ? WString() : path.substr(0, slash + 1);
    const WString base = slash == WString::npos ? path : path.substr(slash + 1);
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((path + WTEXT(".*~")).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const WString name = found.cFileName;
        DWORD pid = 0;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name.size() <= base.size() + 1 ||
            lstrcmpiW(name.substr(0, base.size()).c_str(), base.c_str()) != 0 || name[base.size()] != '.' ||
            !sideWriter(name.c_str() + base.size() + 1, &pid) || pid == GetCurrentProcessId() || !processGone(pid))
            continue;
        HANDLE side = CreateFileW((folder + name).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (side != INVALID_HANDLE_VALUE) CloseHandle(side);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

}  // namespace

DWORD replaceWhole(LPCWSTR path, CFile& f, UINT openFlags, DWORD area, const char* where,
                   const std::function<void()>& write) {
    sweepSideFiles(path);
    // Beside the target, so that the replace stays on its volume; named after the writing
    // process and thread, so that a later writer can tell what a killed one left.
    WCHAR unique[40];
    _snwprintf(unique, 40, WTEXT(".%lx-%lx~"), static_cast<unsigned long>(GetCurrentProcessId()),
               static_cast<unsigned long>(GetCurrentThreadId()));
    const WString side = WString(path) + unique;
    CFileException e;
    if (!f.Open(side.c_str(), openFlags, &e)) return fileErrorResult(area, where, e);
    try {
        write();
        f.Flush();
        f.Close();
    } catch (const CFileException& failed) {
        f.Abort();
        DeleteFileW(side.c_str());
        return fileErrorResult(area, where, failed);
    } catch (...) {
        f.Abort();
        DeleteFileW(side.c_str());
        throw;
    }
    if (!MoveFileExW(side.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const LONG os = LONG(GetLastError());
        DeleteFileW(side.c_str());
        return fileErrorResult(area, where, CFileException(CFileException::OsErrorToException(os), os, path));
    }
    return ABIF_OK;
}

}  // namespace abif
