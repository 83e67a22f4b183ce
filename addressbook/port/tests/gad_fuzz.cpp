// libFuzzer body over the PC-fax book reader: any bytes as a .qad file, read into a container
// whose PC-fax limits are small, so that full categories are met too.
#include "abif_data.h"
#include "gad_file.h"

#include "win/plat.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = plat::hostPath(u"C:\\gad_fuzz.qad");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    abif::CAbifData book;
    book.myFax.limit = 4;
    book.myFaxGroup.limit = 2;
    const DWORD rc = abif::CGADUtil::Read(reinterpret_cast<LPCWSTR>(u"C:\\gad_fuzz.qad"), book);
    if (rc != ABIF_OK && rc != ABIF_E_FORMAT && rc != ABIF_E_LIMIT) std::abort();
    if (book.myFax.count() > 4 || book.myFaxGroup.count() > 2) std::abort();
    for (const auto& g : book.myFaxGroup.all())
        if (!abif::memberCountFits(g)) std::abort();
    return 0;
}
