// The PC-fax address book file (.qad): a header of the signature and the record end, then entry
// and group records of 16-bit words, every field followed by the field end, every record closed
// by the record end, until the file ends.
#pragma once

#include "abif_data.h"

#include <afx.h>

#include <vector>

namespace abif {

class CGADFile : public CStdioFile {
public:
    // 0, or ABIF_E_FORMAT when the header is not the signature and its record end.
    [[nodiscard]] DWORD ReadHeader();
    // The records after the header into the book's PC-fax categories, sorted afterwards; what
    // was read before a failure stays. 0, ABIF_E_FORMAT or ABIF_E_LIMIT.
    [[nodiscard]] DWORD ReadBook(CAbifData& book);
    // The file's bytes for the book's PC-fax categories, in record order.
    static std::vector<BYTE> BookBytes(const CAbifData& book);
};

class CGADUtil {
public:
    // Empties the book and fills its PC-fax categories from the file. 0, ABIF_E_FORMAT,
    // ABIF_E_LIMIT or the Windows error of the failing file operation (the book untouched when
    // the file does not open).
    [[nodiscard]] static DWORD Read(LPCWSTR path, CAbifData& book);
};

}  // namespace abif
