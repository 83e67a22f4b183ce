// libFuzzer entry of the UTF-8 profile files: the input is the file's bytes, read through every
// list and value UTF8Ini gives, in buffers of several sizes; whatever the bytes say, a result
// stays within its buffer, ends in its nulls and counts what it copied (scripts/fuzz-utf8ini.sh).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "UTF8Ini.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

const WCHAR* const kFile = WTEXT("C:\\Work\\fuzz.ini");
const WCHAR kGuard = 0x5A5A;

// Checks a list result: within the buffer, its items ended by nulls, a second null at the end.
void checkList(const std::vector<WCHAR>& buffer, DWORD size, DWORD copied) {
    if (copied >= size && copied != 0) __builtin_trap();
    if (buffer[size] != kGuard) __builtin_trap();
    if (copied > 0 && (buffer[copied - 1] != 0 || buffer[copied] != 0)) __builtin_trap();
}

std::vector<std::vector<WCHAR>> items(const std::vector<WCHAR>& buffer, DWORD copied) {
    std::vector<std::vector<WCHAR>> out;
    std::vector<WCHAR> item;
    for (DWORD i = 0; i < copied; ++i) {
        if (buffer[i] == 0) {
            item.push_back(0);
            out.push_back(item);
            item.clear();
        } else {
            item.push_back(buffer[i]);
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path path = plat::hostPath(kFile);
    m714e::test::put(path, std::string(reinterpret_cast<const char*>(data), size));
    UTF8Ini ini;
    for (DWORD bufferSize : {1u, 5u, 64u, 4096u}) {
        std::vector<WCHAR> names(bufferSize + 1, kGuard);
        const DWORD copied = ini.GetPrivateProfileSectionNamesW(names.data(), bufferSize, kFile);
        checkList(names, bufferSize, copied);
        for (const std::vector<WCHAR>& section : items(names, copied)) {
            std::vector<WCHAR> entries(bufferSize + 1, kGuard);
            const DWORD length = ini.GetPrivateProfileSectionW(section.data(), entries.data(), bufferSize, kFile);
            checkList(entries, bufferSize, length);
            for (std::vector<WCHAR> entry : items(entries, length)) {
                std::vector<WCHAR> value(bufferSize + 1, kGuard);
                size_t equals = 0;
                while (entry[equals] != 0 && entry[equals] != '=') ++equals;
                entry[equals] = 0;
                const DWORD got =
                    ini.GetPrivateProfileStringW(section.data(), entry.data(), nullptr, value.data(), bufferSize, kFile);
                if (got >= bufferSize || value[got] != 0 || value[bufferSize] != kGuard) __builtin_trap();
                (void)ini.GetPrivateProfileIntW(section.data(), entry.data(), 0, kFile);
                unsigned char bytes[8];
                (void)ini.GetPrivateProfileStructW(section.data(), entry.data(), bytes, sizeof(bytes), kFile);
            }
        }
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return 0;
}
