// The settings blob's structure checked alone: the reader's first pass, which its fuzz target runs.
#include "ddm_blob_format.h"

using namespace ddmblob;

bool DdmBlob_Check(const BYTE* blob, DWORD size) {
    Reader r{};
    WORD count = 0;
    if (!headerFits(blob, size, &r, &count)) return false;
    auto anyRecord = [](WORD, WORD, DWORD, const BYTE*, DWORD) { return true; };
    auto anySelector = [](WORD, const BYTE*, WORD) { return true; };
    for (WORD i = 0; i < count; ++i)
        if (!walkItem(r, anyRecord, anySelector)) return false;
    return true;
}
