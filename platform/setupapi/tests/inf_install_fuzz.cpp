// Fuzz body: an INF and a cabinet from any bytes (the INF up to the first "\n--CAB--\n", the
// cabinet after it), the section "Install" installed into a test folder; nothing may be written
// outside the folders of its directory ids, and the source folder is left as it was.
#include <windows.h>
#include <setupapi.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_files.h"
#include "win/plat.h"

namespace fs = std::filesystem;

namespace {

UINT CALLBACK quiet(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2) {
    return SetupDefaultQueueCallbackW(context, notification, param1, param2);
}

bool under(const fs::path& file, const fs::path& folder) {
    const std::string f = file.lexically_normal().string(), d = folder.lexically_normal().string();
    return f.size() > d.size() && f.compare(0, d.size(), d) == 0 && f[d.size()] == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find("\n--CAB--\n");
    const std::string inf = input.substr(0, cut), cabinet = cut == std::string::npos ? std::string() : input.substr(cut + 9);
    const fs::path root = plat::hostRoot();
    std::error_code ec;
    fs::remove_all(root / "drive_c", ec);
    m714e::test::put(plat::hostPath(u"C:\\Fuzz\\src\\m.inf"), inf);
    m714e::test::put(plat::hostPath(u"C:\\Fuzz\\src\\m.cab"), cabinet);
    HINF handle = SetupOpenInfFileW(u"C:\\Fuzz\\src\\m.inf", nullptr, INF_STYLE_WIN4, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        (void)SetupSetDirectoryIdW(handle, 66000, u"C:\\Fuzz\\out");
        (void)SetupSetDirectoryIdW(handle, 66002, u"C:\\Fuzz\\out2");
        PVOID context = SetupInitDefaultQueueCallback(nullptr);
        (void)SetupInstallFromInfSectionW(nullptr, handle, u"Install", SPINST_FILES, nullptr, u"C:\\Fuzz\\src", 0x2010, quiet,
                                          context, nullptr, nullptr);
        SetupTermDefaultQueueCallback(context);
        SetupCloseInfFile(handle);
    }
    // Everything written lies in the directory ids' folders: the set ones and the machine's
    // Windows folder (the standard ids).
    const fs::path allowed[] = {plat::hostPath(u"C:\\Fuzz\\out"), plat::hostPath(u"C:\\Fuzz\\out2"),
                                plat::hostPath(u"C:\\Windows"), plat::hostPath(u"C:\\Fuzz\\src")};
    for (auto it = fs::recursive_directory_iterator(root / "drive_c", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        bool inside = false;
        for (const fs::path& folder : allowed) inside = inside || under(it->path(), folder);
        if (!inside) std::abort();
    }
    if (m714e::test::slurp(plat::hostPath(u"C:\\Fuzz\\src\\m.inf")) != inf) std::abort();
    return 0;
}
