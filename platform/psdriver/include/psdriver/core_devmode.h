// The core's own part of the device mode: it lies right after the public fields, in front of the
// plug-ins' parts (which the plug-ins find from the end of the driver extra). It holds the core's
// current option of each feature as keyword/option pairs, each string NUL-ended, a NUL after the
// last pair. Both halves of the driver read and write it here.
#pragma once

#include <windows.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace plat::ppd {

inline constexpr DWORD kCorePartSize = 4096;
inline constexpr DWORD kCorePartSignature = 0x4F435350;  // "PSCO"
inline constexpr DWORD kCorePartHeader = 8;

using OptionPairs = std::vector<std::pair<std::string, std::string>>;

// Whole pairs only: a pair that would not fit is left out with all after it, so the list stays
// closed inside the part.
inline void writeCorePart(BYTE* part, const OptionPairs& pairs) {
    std::memset(part, 0, kCorePartSize);
    std::memcpy(part, &kCorePartSize, 4);
    std::memcpy(part + 4, &kCorePartSignature, 4);
    DWORD at = kCorePartHeader;
    for (const auto& [feature, option] : pairs) {
        const size_t n = feature.size() + option.size() + 2;
        if (feature.empty() || option.empty() || at + n + 1 > kCorePartSize) break;
        std::memcpy(part + at, feature.c_str(), feature.size() + 1);
        std::memcpy(part + at + feature.size() + 1, option.c_str(), option.size() + 1);
        at += DWORD(n);
    }
}

// The core part of a device mode of `bytes` bytes in all, when there is one: its header says so
// and it lies wholly inside the driver extra.
inline const BYTE* corePartOf(const DEVMODEW* dm, size_t bytes) {
    if (!dm || dm->dmSize != sizeof(DEVMODEW) || dm->dmDriverExtra < kCorePartSize ||
        size_t(dm->dmSize) + dm->dmDriverExtra > bytes)
        return nullptr;
    const BYTE* part = reinterpret_cast<const BYTE*>(dm) + dm->dmSize;
    DWORD size = 0, signature = 0;
    std::memcpy(&size, part, 4);
    std::memcpy(&signature, part + 4, 4);
    return size == kCorePartSize && signature == kCorePartSignature ? part : nullptr;
}

// The pairs of a part, read only inside it; an unclosed string ends the list.
inline OptionPairs readCorePart(const BYTE* part) {
    OptionPairs pairs;
    if (!part) return pairs;
    const char* text = reinterpret_cast<const char*>(part);
    size_t at = kCorePartHeader;
    auto next = [&](std::string* out) {
        const void* end = std::memchr(text + at, 0, kCorePartSize - at);
        if (!end) return false;
        *out = std::string(text + at, static_cast<const char*>(end));
        at += out->size() + 1;
        return !out->empty() && at < kCorePartSize;
    };
    std::string feature, option;
    while (at < kCorePartSize && next(&feature) && next(&option)) pairs.emplace_back(feature, option);
    return pairs;
}

}  // namespace plat::ppd
