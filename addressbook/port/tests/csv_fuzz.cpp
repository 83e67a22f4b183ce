// libFuzzer body over the CSV reader: the first byte picks the destination, the title row and
// the column assignment, the rest is the file. Whatever the bytes, the result is one of the
// reader's, and every record kept passes its destination's checks with Ids counting from 1.
#include "csv_file.h"

#include "win/plat.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

namespace {

const int kAssignments[4][abif::kCsvSlots] = {
    {0, 1, 2, 3, -1}, {1, 0, -1, -1, -1}, {2, 5, 0, 1, -1}, {0, 0, 0, 0, -1}};
const int kDestinations[4] = {abif::CsvToDeviceFax, abif::CsvToPcFax, abif::CsvToDeviceEMail, abif::CsvToDeviceFaxPlain};

template <class T> void idsCount(const abif::CArray2<T>& records) {
    WORD id = 1;
    for (const T& r : records.all())
        if (r.Id != id++) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t pick = data[0];
    const auto file = plat::hostPath(u"C:\\csv_fuzz.csv");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    LPCWSTR path = reinterpret_cast<LPCWSTR>(u"C:\\csv_fuzz.csv");

    std::vector<WString> columns;
    const DWORD first = abif::ReadCsvFirstLine(path, columns);
    if (first != ABIF_OK && first != ABIF_E_FAILED) std::abort();

    abif::CAbifData book;
    const int destination = kDestinations[pick & 3];
    const DWORD rc = abif::ReadCsvAll(path, destination, book, kAssignments[(pick >> 2) & 3], (pick >> 4) & 1);
    if (rc != first) std::abort();
    for (const CAbifFaxData& r : book.fax.all())
        if (!abif::IsValidFaxRecord(r)) std::abort();
    for (const CAbifEMailData& r : book.eMail.all())
        if (!abif::IsValidEMailRecord(r)) std::abort();
    for (const CAbifMyFaxData& r : book.myFax.all())
        if (r.FaxNumber[0] == 0 || r.Name[32] != 0 || r.FaxNumber[50] != 0 || r.Company[64] != 0 || r.Note[254] != 0)
            std::abort();
    idsCount(book.fax);
    idsCount(book.eMail);
    idsCount(book.myFax);
    return 0;
}
