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

DWORD replaceWhole(LPCWSTR path, CFile& f, UINT openFlags, DWORD area, const char* where,
                   const std::function<void()>& write) {
    // Beside the target, so that the replace stays on its volume.
    WCHAR unique[32];
    _snwprintf(unique, 32, WTEXT(".%lx~"), static_cast<unsigned long>(GetCurrentThreadId()));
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
