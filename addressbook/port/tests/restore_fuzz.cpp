// libFuzzer body over the backup restore: any bytes as a .qbk file, restored into a container
// that already holds a record; whatever the file, the restore either succeeds or leaves it.
#include "abif_data.h"
#include "pab_backup.h"

#include "win/plat.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto file = plat::hostPath(u"C:\\restore_fuzz.qbk");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    abif::CAbifData book;
    CAbifEMailData kept{};
    kept.Id = 77;
    if (book.eMail.Add(kept)) std::abort();
    const DWORD rc = abif::CPabUtil::DoRestore(reinterpret_cast<LPCWSTR>(u"C:\\restore_fuzz.qbk"), book);
    if (rc != ABIF_OK && (book.eMail.count() != 1 || book.eMail.at(0).Id != 77)) std::abort();
    return 0;
}
