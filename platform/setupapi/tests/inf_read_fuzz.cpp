// Fuzz body: any bytes as an INF file, opened and read through every line and field call, each
// section a line's values name followed as an installer follows them.
#include <windows.h>
#include <setupapi.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_folder.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

std::u16string field(const INFCONTEXT& line, DWORD index) {
    DWORD needed = 0;
    if (!SetupGetStringFieldW(&line, index, nullptr, 0, &needed) || needed == 0 || needed > 70000) return {};
    std::vector<WCHAR> text(needed);
    if (!SetupGetStringFieldW(&line, index, text.data(), needed, nullptr)) return {};
    return std::u16string(text.data());
}

void readSection(HINF inf, const std::u16string& name, std::set<std::u16string>& seen, int depth) {
    if (depth > 8 || seen.size() > 64 || !seen.insert(name).second) return;
    INFCONTEXT line{};
    if (!SetupFindFirstLineW(inf, name.c_str(), nullptr, &line)) return;
    std::vector<std::u16string> next;
    int lines = 0;
    do {
        const DWORD count = SetupGetFieldCount(&line);
        for (DWORD i = 0; i <= count && i < 32; ++i) {
            const std::u16string value = field(line, i);
            INT number = 0;
            (void)SetupGetIntField(&line, i, &number);
            if (i >= 1 && !value.empty() && value.size() < 256) next.push_back(value);
        }
        DWORD needed = 0;
        if (SetupGetLineTextW(&line, nullptr, nullptr, nullptr, nullptr, 0, &needed) && needed && needed < 70000) {
            std::vector<WCHAR> text(needed);
            (void)SetupGetLineTextW(&line, nullptr, nullptr, nullptr, text.data(), needed, nullptr);
        }
        INFCONTEXT match{};
        (void)SetupFindNextMatchLineW(&line, field(line, 0).c_str(), &match);
    } while (++lines < 512 && SetupFindNextLine(&line, &line));
    for (const std::u16string& section : next) readSection(inf, section, seen, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::filesystem::path file = plat::hostPath(u"C:\\Fuzz\\read.inf");
    m714e::test::put(file, std::string(reinterpret_cast<const char*>(data), size));
    for (DWORD style : {DWORD(INF_STYLE_WIN4), DWORD(INF_STYLE_NONE)}) {
        UINT errorLine = 0;
        HINF inf = SetupOpenInfFileW(u"C:\\Fuzz\\read.inf", nullptr, style, &errorLine);
        if (inf == INVALID_HANDLE_VALUE) continue;
        (void)SetupSetDirectoryIdW(inf, 66000, u"C:\\Fuzz\\out");
        std::set<std::u16string> seen;
        for (const char16_t* start : {u"Version", u"Manufacturer", u"Strings", u"DestinationDirs", u"SourceDisksNames"})
            readSection(inf, start, seen, 0);
        SetupCloseInfFile(inf);
    }
    GUID guid{};
    WCHAR name[64];
    (void)SetupDiGetINFClassW(u"C:\\Fuzz\\read.inf", &guid, name, 64, nullptr);
    return 0;
}
