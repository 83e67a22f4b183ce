// libFuzzer body over the contact readers: the input is the simulated address book's fixture
// (contacts with properties of any type, error values, lists nested in and holding themselves),
// every entry of it is picked, and both readers import it for the target the first byte names.
// Whatever the book, the result is one of the readers', and every interface and buffer the
// simulation handed out is given back.
#include "mapi_ctrl.h"

#include "plat_mapi_testing.h"
#include "win/plat.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const int kTargets[4] = {abif::MapiToDeviceFax, abif::MapiToPcFax, abif::MapiToDeviceEMail, abif::MapiToDeviceFaxPlain};

void check(DWORD rc) {
    if (rc != ABIF_OK && rc != ABIF_E_FAILED && rc != ABIF_E_LIMIT) std::abort();
    const plat::mapi::testing::Counts c = plat::mapi::testing::counts();
    if (c.obtained != c.released || c.buffers != 0 || c.initialized != 0 || c.logons != c.logoffs) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Both libraries stay loaded for the run: the fuzzer keeps reading the coverage counters of
    // a module it has seen, which an unload would take away.
    static const HMODULE pinned[] = {LoadLibraryW(u"MAPI32.DLL"), LoadLibraryW(u"WAB32.DLL")};
    (void)pinned;
    const std::string book(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> names;
    std::istringstream lines(book);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("contact ", 0) == 0) names.push_back(line.substr(8));
        if (line.rfind("list ", 0) == 0) names.push_back(line.substr(5));
    }
    names.push_back("-");
    namespace mt = plat::mapi::testing;
    mt::reset();
    WriteProfileStringW(u"Mail", u"MAPIX", u"1");
    const auto profile = mt::profileBook();
    std::filesystem::create_directories(profile.parent_path());
    std::ofstream(profile, std::ios::binary | std::ios::trunc) << book;
    std::ofstream(plat::hostPath(u"C:\\mapi_fuzz.wab"), std::ios::binary | std::ios::trunc) << book;
    const int target = kTargets[data[0] & 3];
    {
        mt::setSelection(names);
        abif::CAbifData d;
        d.fax.limit = d.myFax.limit = d.eMail.limit = 8;
        abif::CMapiXCtrl reader;
        LONG total = 0, skipped = 0, added = 0;
        const DWORD rc = reader.Import(nullptr, nullptr, target, d, &total, &skipped, &added);
        reader.Close();
        check(rc);
        if (rc == ABIF_OK && (added != d.fax.count() + d.myFax.count() + d.eMail.count() || skipped > total)) std::abort();
    }
    {
        mt::setSelection(names);
        abif::CAbifData d;
        abif::CWabCtrl reader;
        const DWORD rc = reader.Import(nullptr, reinterpret_cast<LPCWSTR>(u"C:\\mapi_fuzz.wab"), target, d, nullptr,
                                       nullptr, nullptr);
        reader.Close();
        check(rc);
    }
    return 0;
}
