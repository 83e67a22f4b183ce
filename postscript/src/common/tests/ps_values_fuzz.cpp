// Arbitrary bytes as the core's installed-option data ("FeatureKeyword") and as a stored job
// account record ("OEMJobAccountInfo"): the walk and the reader stay inside the bytes given and
// every text of the record stays terminated within its field.
#include <windows.h>

#include <cstdint>
#include <vector>

#include "ps_core.h"
#include "ps_driverfiles.h"
#include "ps_pdvalue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = CoreInitialize(GetModuleHandleW(nullptr));
    if (!started || size == 0) return 0;
    // A copy of exactly the input's length, so a read past it is caught.
    std::vector<BYTE> bytes(data + 1, data + size);
    if (data[0] & 1) {
        for (const char* keyword : {"CVHardDisk", "InstalledMemory", "", "TZForceMono"})
            (void)FindFeatureKeywordEntry(bytes.data(), DWORD(bytes.size()), keyword);
    } else {
        JobAccountInfo record;
        ParseJobAccountInfo(bytes.data(), DWORD(bytes.size()), &record, (data[0] & 2) != 0);
        const WCHAR* fields[] = {record.userId, record.accountId, record.password, record.chargeUserId,
                                 record.chargePassword};
        const size_t caps[] = {33, 33, 17, 33, 17};
        for (int i = 0; i < 5; ++i) {
            size_t n = 0;
            while (n < caps[i] && fields[i][n]) ++n;
            if (n == caps[i]) __builtin_trap();
        }
    }
    return 0;
}
