// The PDEV the driver's fuzz bodies write through: its spool writer takes whatever it is given
// and keeps nothing, so that a body looks only for faults, not at output.
#pragma once

#include <windows.h>

#include "drvpdev.h"
#include "spool_writer.h"
#include "xl_ops.h"

namespace fuzzpdev {

inline BOOL discard(void*, HANDLE, const void*, DWORD length, DWORD* written) {
    *written = length;
    return TRUE;
}

// One PDEV for each resolution asked (0 leaves it unset), made on first use and kept for the run.
template <WORD kDpi = 0>
inline DrvPdev* discarding() {
    static DrvPdev* p = [] {
        static DrvPdev d{};
        d.signature = d.signatureEnd = kPdevSignature;
        d.printer = reinterpret_cast<HANDLE>(0x5150);
        d.resolutionX = d.resolutionY = kDpi;
        if (Pdev_CreateSpoolWriter(&d) == 0) {
            SpoolWriter_SetSink(d.spoolWriter, SpoolSink{&discard, nullptr});
            (void)Pdev_OpenOutput(&d, d.printer);  // a writer that cannot open only fails its writes
        }
        Xl_ResetStateCache(&d);
        return &d;
    }();
    return p;
}

}  // namespace fuzzpdev
