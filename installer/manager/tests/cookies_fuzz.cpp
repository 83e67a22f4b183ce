// libFuzzer entry of the browser cookie store's search: the input is left in a fresh cookie
// folder as a settings cookie and as a device cookie, and the search runs without a device
// search to identify with. It must end, take only a host of the allowed form, identify nothing,
// and delete nothing outside the cookie folder (a file beside it stays).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "InstallerContext.h"
#include "WebLaunched.h"
#include "win/plat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace fs = std::filesystem;
    static const fs::path folder = [] {
        Installer().Misc = new _MISCRoutines();
        WCHAR path[MAX_PATH] = {};
        Installer().Misc->GetSpecialFolder(path, 33);
        return plat::hostPath(reinterpret_cast<const char16_t*>(path));
    }();
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    const fs::path beside = folder.parent_path() / "beside-the-cookies.txt";
    std::ofstream(beside, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    for (const char* name : {"user@M714e[1].txt", "user@printer[1].txt"})
        std::ofstream(folder / name, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CPrinterList found;
    _CLumoraHD screen(nullptr, nullptr, nullptr, &found, nullptr, nullptr);
    screen.ProductName = WTEXT("M714e");
    if (screen.SearchBrowserCookieStore() != 0 || found.GetSize() != 0) __builtin_trap();
    for (const WString* host : {&screen.SettingsHost, &screen.DeviceHost}) {
        if (host->size() > 259) __builtin_trap();
        for (WCHAR c : *host)
            if (c <= WCHAR(' ') || c == WCHAR(0x7F) || c == WCHAR('/')) __builtin_trap();
    }
    if (!fs::exists(beside)) __builtin_trap();
    fs::remove(beside, ec);
    Installer().FetchAgentRootPath.clear();
    return 0;
}
