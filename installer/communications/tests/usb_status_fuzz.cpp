// The status channel's packet reader over arbitrary answer pipe bytes, in both forms: the
// answer into a buffer of a capacity the input gives, and the answer into a file. It always
// ends; a buffer answer that succeeds fits and is terminated, one that does not fit tells a
// capacity beyond the room; a file answer leaves its file only on success and no part file.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "USBStatus.h"
#include "win/plat.h"

namespace {

void check(bool holds) {
    if (!holds) __builtin_trap();
}

// A Windows name of a host file, through the drive that maps the host's own tree.
std::u16string windowsName(const std::filesystem::path& file) {
    std::u16string name = u"Z:" + plat::fromUtf8(file.string());
    for (char16_t& c : name)
        if (c == u'/') c = u'\\';
    return name;
}

// A USBStatus whose pipes are files: the answer pipe holds the input, the request pipe a sink.
class FileStatus : public USBStatus {
public:
    FileStatus(const std::filesystem::path& answers, const std::filesystem::path& requests) {
        m_read = CreateFileW(windowsName(answers).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        m_write = CreateFileW(windowsName(requests).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        check(m_read != INVALID_HANDLE_VALUE && m_write != INVALID_HANDLE_VALUE);
    }
};

size_t entries(const std::filesystem::path& folder) {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.path().filename() != "requests" &&
                                                                                entry.path().filename() != "answers";
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const bool toFile = data[0] & 1;
    const DWORD capacity = DWORD(data[1] | data[2] << 8);
    const std::filesystem::path folder = plat::hostRoot() / "status-fuzz";
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder);
    {
        FILE* answers = std::fopen((folder / "answers").c_str(), "wb");
        check(answers != nullptr);
        if (size > 3) std::fwrite(data + 3, 1, size - 3, answers);
        std::fclose(answers);
    }
    FileStatus status(folder / "answers", folder / "requests");
    if (!toFile) {
        std::vector<WCHAR> answer(size_t(capacity) + 1, WCHAR(0x7777));
        DWORD asked = capacity;
        const int result = status.RequestXML(WTEXT("<get/>"), answer.data(), &asked);
        if (result == USBSTATUS_OK) {
            check(asked <= capacity);
            check(answer[asked - 1] == 0 || std::char_traits<WCHAR>::length(answer.data()) < asked);
        }
        if (result == USBSTATUS_TOO_LARGE) check(asked > capacity);
        check(answer[capacity] == WCHAR(0x7777));
    } else {
        const std::filesystem::path target = folder / "answer.xml";
        const int result = status.RequestXMLToFile(WTEXT("<get/>"), reinterpret_cast<const WCHAR*>(windowsName(target).c_str()));
        check((result == USBSTATUS_OK) == std::filesystem::exists(target));
        check(entries(folder) == (result == USBSTATUS_OK ? 1u : 0u));
    }
    return 0;
}
