// ANSI and UTF-16 conversion with the installer's buffer rules.
#include "AnsiConversion.h"

#include <cstring>
#include <vector>

namespace ZantoUtilities {

int WideCharStrToMultiByteStr(const WCHAR* text, char* out, unsigned outBytes) {
    if (out != nullptr && outBytes == 0) return 0;
    static const WCHAR kEmpty[1] = {0};
    if (text == nullptr) text = kEmpty;
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 0) return 0;
    if (out == nullptr) return needed;
    // Converted whole first, so a short buffer gets the leading bytes of the real text rather
    // than whatever a failed conversion left in it.
    std::vector<char> whole(needed);
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, whole.data(), needed, nullptr, nullptr) != needed) return 0;
    const unsigned written = unsigned(needed) < outBytes ? unsigned(needed) : outBytes;
    std::memcpy(out, whole.data(), written);
    out[written - 1] = 0;
    return int(written);
}

int MultiByteStrToWideCharStr(const char* text, WCHAR* out, unsigned outChars) {
    if (out != nullptr && outChars == 0) return 0;
    if (text == nullptr) text = "";
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 0) return 0;
    if (out == nullptr) return needed;
    std::vector<WCHAR> whole(needed);
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, whole.data(), needed) != needed) return 0;
    const unsigned written = unsigned(needed) < outChars ? unsigned(needed) : outChars;
    std::memcpy(out, whole.data(), written * sizeof(WCHAR));
    out[written - 1] = 0;
    return int(written);
}

}  // namespace ZantoUtilities
