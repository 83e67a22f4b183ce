// The INI file model the profile calls share between their wide and ANSI forms.
#pragma once

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace plat::profile {

// The host file a profile name means: a bare name is in the Windows folder; NULL is win.ini.
std::filesystem::path resolve(const char16_t* fileName);

// Reads: nullopt when the file, section or key is missing.
std::optional<std::u16string> readValue(const std::filesystem::path& file, std::u16string_view app,
                                        std::u16string_view key);
std::vector<std::u16string> readSectionNames(const std::filesystem::path& file);
std::optional<std::vector<std::u16string>> readKeyNames(const std::filesystem::path& file, std::u16string_view app);
std::optional<std::vector<std::u16string>> readSectionLines(const std::filesystem::path& file,
                                                            std::u16string_view app);
bool fileExists(const std::filesystem::path& file);

// Writes; return the Windows error, ERROR_SUCCESS when done. A null key removes the section,
// a null value the key; null lines remove the section.
DWORD writeString(const std::filesystem::path& file, std::u16string_view app, const std::u16string* key,
                  const std::u16string* value);
DWORD writeSection(const std::filesystem::path& file, std::u16string_view app,
                   const std::vector<std::u16string>* lines);

// GetPrivateProfileInt's reading of a value.
UINT parseInt(std::u16string_view value);

// Copies for the Get calls: the characters stored without the terminator, nSize - 1 for a cut
// value and nSize - 2 for a cut list.
template <class Ch>
DWORD copyValue(std::basic_string_view<Ch> v, Ch* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    size_t n = v.size() < size ? v.size() : size - 1;
    std::copy_n(v.begin(), n, buf);
    buf[n] = 0;
    return static_cast<DWORD>(n);
}

template <class Ch>
DWORD copyList(const std::vector<std::basic_string<Ch>>& items, Ch* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    if (size == 1) {
        buf[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (const auto& item : items) {
        if (pos + item.size() + 2 > size) {
            // What fits of this item, then the two terminating nulls in the buffer's last places.
            // The item before may have ended one short of them: then none of this one fits.
            size_t room = pos < size - 2 ? size - 2 - pos : 0;
            std::copy_n(item.begin(), room, buf + pos);
            buf[size - 2] = 0;
            buf[size - 1] = 0;
            return size - 2;
        }
        std::copy(item.begin(), item.end(), buf + pos);
        pos += item.size();
        buf[pos++] = 0;
    }
    buf[pos] = 0;
    if (pos == 0) buf[1] = 0;
    return static_cast<DWORD>(pos);
}

}  // namespace plat::profile
