// libFuzzer entry of the language file: the input is LOCALE\scandock.enu beside the program,
// tried as a cabinet (the cabinet library's calls on any bytes) and as an INI, and every text
// read through it into buffers that fit and buffers that cut, escapes resolved; no temporary
// file may stay after the end (scripts/fuzz-scandock.sh).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_host_root.h"
#include "locale_strings.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kIds[] = {1000, 4001, 4100, 4102, 4103, 4104, 4105, 4106, 4107, 5000,
                         5001, 5002, 5003, 5004, 5005, 5006, 6000, 6001, 1234};

size_t extractedCount() {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    size_t n = 0;
    std::error_code ec;
    const std::string wide(folder);
    for (const fs::directory_entry& e :
         fs::directory_iterator(plat::hostPath(std::u16string(wide.begin(), wide.end())), ec))
        n += e.path().filename().string().rfind("BTN", 0) == 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path folder = plat::hostRoot() / "drive_c" / "Scan";
    const HMODULE program = m714e::test::perHostRoot([&] {
        fs::create_directories(folder / "LOCALE");
        fs::copy_file(SCANDOCK_TEXTS, folder / "scandock.exe", fs::copy_options::overwrite_existing);
        return LoadLibraryA("C:\\Scan\\scandock.exe");
    });
    if (!program) __builtin_trap();
    {
        std::ofstream out(folder / "LOCALE" / "scandock.enu", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    if (!scandock::LocaleStrings::Init(program)) __builtin_trap();  // the file exists: as an INI at least
    const std::string used = scandock::LocaleStrings::IniPath();
    for (UINT id : kIds)
        for (int room : {1, 2, 7, 260}) {
            char buffer[260];
            std::memset(buffer, 0x55, sizeof buffer);
            const int n = scandock::LoadLocalString(program, id, buffer, room);
            if (n < 0 || n >= room || buffer[n] != 0 || std::strlen(buffer) != size_t(n)) __builtin_trap();
        }
    scandock::LocaleStrings::DeleteExtractedFile();
    if (extractedCount() != 0) __builtin_trap();
    if (used.empty()) __builtin_trap();
    return 0;
}
