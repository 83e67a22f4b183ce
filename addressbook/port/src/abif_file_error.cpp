// File errors as results.
#include "abif_file_error.h"

#include "abif_log.h"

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

}  // namespace abif
