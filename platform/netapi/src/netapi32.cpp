// netapi32: one buffer per answer, the record first and its texts after it, so that one
// NetApiBufferFree releases everything as on Windows.
#include "lm.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "win/plat.h"

namespace {

std::u16string computerName() {
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    return GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string();
}

// A buffer holding a record of `pointers` text pointers followed by the texts; null when memory
// runs out.
LPBYTE recordOfTexts(const std::vector<std::u16string>& texts) {
    size_t size = texts.size() * sizeof(LPWSTR);
    for (const auto& t : texts) size += (t.size() + 1) * sizeof(WCHAR);
    auto* buffer = static_cast<LPBYTE>(std::malloc(size));
    if (!buffer) return nullptr;
    auto* pointers = reinterpret_cast<LPWSTR*>(buffer);
    auto* text = reinterpret_cast<WCHAR*>(buffer + texts.size() * sizeof(LPWSTR));
    for (size_t i = 0; i < texts.size(); ++i) {
        pointers[i] = text;
        std::memcpy(text, texts[i].c_str(), (texts[i].size() + 1) * sizeof(WCHAR));
        text += texts[i].size() + 1;
    }
    return buffer;
}

}  // namespace

extern "C" NET_API_STATUS NET_API_FUNCTION NetWkstaUserGetInfo(LPWSTR servername, DWORD level, LPBYTE* bufptr) {
    if (servername != nullptr || bufptr == nullptr) return ERROR_INVALID_PARAMETER;
    *bufptr = nullptr;
    const std::u16string user = plat::hostUserName();
    LPBYTE buffer = nullptr;
    if (level == 0) {
        buffer = recordOfTexts({user});
    } else if (level == 1) {
        const std::u16string computer = computerName();
        buffer = recordOfTexts({user, computer, u"", computer});
    } else {
        return ERROR_INVALID_LEVEL;
    }
    if (!buffer) return ERROR_NOT_ENOUGH_MEMORY;
    *bufptr = buffer;
    return NERR_Success;
}

extern "C" NET_API_STATUS NET_API_FUNCTION NetApiBufferFree(LPVOID Buffer) {
    std::free(Buffer);
    return NERR_Success;
}
