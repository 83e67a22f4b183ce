// The body of the form-scanner fuzz target, shared with the regression test that runs its seeds
// and kept crashers in every build: the input is a form file, scanned alone and copied into a
// stream that discards it at three target resolutions.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "drvpdev.h"
#include "fuzz_pdev.h"
#include "form_files.h"
#include "spool_writer.h"
#include "xl_ops.h"

namespace fuzzforms {

inline DrvPdev* pdev() { return fuzzpdev::discarding(); }

// The file each input is written to, under the host root of the run.
inline constexpr const WCHAR* kPath = u"C:\\fuzzform.frm";

inline void run(const uint8_t* data, size_t size) {
    if (size > 0x100000) return;
    HANDLE f = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const BOOL ok = size == 0 || WriteFile(f, data, DWORD(size), &written, nullptr);
    CloseHandle(f);
    if (!ok || written != size) return;
    DWORD read = 0;
    BYTE colour = 0;
    WORD x = 0, y = 0;
    const BOOL whole = FormFile_Scan(nullptr, kPath, &read, &colour, &x, &y, 0, 0);
    // What the scanner reports it read lies inside the file, and a well-formed file is read whole.
    if (read > size || (whole && read != size)) __builtin_trap();
    static const WORD targets[][2] = {{1200, 1200}, {300, 600}, {0, 0}};
    for (const auto& t : targets) {
        DWORD copied = 0;
        const BOOL again = FormFile_Scan(pdev(), kPath, &copied, nullptr, nullptr, nullptr, t[0], t[1]);
        if (again != whole || copied != read) __builtin_trap();
    }
}

}  // namespace fuzzforms
