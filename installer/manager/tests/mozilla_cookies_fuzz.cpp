// libFuzzer entry of the Mozilla profiles' cookie search: the input is left as a profile's
// "cookies.txt" below the local application data's mozilla folder, and as a file beside that
// folder, and the search runs without a device search to identify with. It must end, identify
// nothing, take only a host of the allowed form, keep the file's length, change no byte but to
// a blank, and leave the file outside the mozilla folder as it was.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "InstallerContext.h"
#include "WebLaunched.h"
#include "win/plat.h"

namespace {

std::string slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path mozilla = [] {
        Installer().Misc = new _MISCRoutines();
        WCHAR path[MAX_PATH] = {};
        Installer().Misc->GetSpecialFolder(path, 28);
        return plat::hostPath(reinterpret_cast<const char16_t*>(path)) / "mozilla";
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::error_code ec;
    fs::remove_all(mozilla, ec);
    const fs::path profile = mozilla / "Profiles" / "x1.default";
    fs::create_directories(profile, ec);
    const fs::path beside = mozilla.parent_path() / "cookies.txt";
    std::ofstream(beside, std::ios::binary | std::ios::trunc) << input;
    std::ofstream(profile / "cookies.txt", std::ios::binary | std::ios::trunc) << input;
    CPrinterList found;
    _CLumoraHD screen(nullptr, nullptr, nullptr, &found, nullptr, nullptr);
    if (screen.SearchMozillaCookies() != 0 || found.GetSize() != 0) __builtin_trap();
    for (const WString* host : {&screen.SettingsHost, &screen.DeviceHost}) {
        if (host->size() > 259) __builtin_trap();
        for (WCHAR c : *host)
            if (c <= WCHAR(' ') || c == WCHAR(0x7F) || c == WCHAR('/') || c == WCHAR('\t')) __builtin_trap();
    }
    const std::string after = slurp(profile / "cookies.txt");
    if (after.size() != input.size()) __builtin_trap();
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != input[i] && after[i] != ' ') __builtin_trap();
    if (slurp(beside) != input) __builtin_trap();
    fs::remove(beside, ec);
    Installer().FetchAgentRootPath.clear();
    return 0;
}
