// libFuzzer entry of the cabinet unpacking: the input is a cabinet file on disk, unpacked whole
// and one file by name into a folder; whatever the bytes say, nothing may be written anywhere
// but below that folder (scripts/fuzz-cabfile.sh).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "CabFileMpt.h"
#include "test_files.h"
#include "win/plat.h"

namespace {

namespace fs = std::filesystem;

// Every file and folder below the drive except the cabinet and the destination's own tree.
bool somethingOutside(const fs::path& drive, const fs::path& cabinet, const fs::path& destination) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(drive, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (p == destination) {
            it.disable_recursion_pending();
            continue;
        }
        if (p == cabinet || p == destination.parent_path()) continue;
        if (destination.string().rfind(p.string() + "/", 0) == 0) continue;  // a folder above it
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path drive = plat::hostPath(WTEXT("C:\\fuzzcab"));
    const fs::path cabinetFile = plat::hostPath(WTEXT("C:\\fuzzcab\\in.cab"));
    const fs::path destination = plat::hostPath(WTEXT("C:\\fuzzcab\\out\\dest"));
    std::error_code ec;
    fs::remove_all(drive, ec);
    m714e::test::put(cabinetFile, std::string(reinterpret_cast<const char*>(data), size));
    CXString cabinet(WTEXT("C:\\fuzzcab\\in.cab"));
    CXString folder(WTEXT("C:\\fuzzcab\\out\\dest"));
    CXString name(WTEXT(".TXT"));
    CCabFileMpt cab;
    int result = 0;
    (void)cab.ExtractCabFile(cabinet, folder, result, CAB_OVERWRITE_ALWAYS);
    (void)cab.ExtractCabFile(cabinet, folder, name, result, CAB_OVERWRITE_IF_OLDER);
    if (somethingOutside(drive, cabinetFile, destination)) __builtin_trap();
    fs::remove_all(drive, ec);
    return 0;
}
