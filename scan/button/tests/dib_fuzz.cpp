// libFuzzer entry of a native-transfer page: any bytes as the DIB's global block (header
// fields, sizes, palettes, the block's own size), read by scandock's page loader and, when it
// takes the page, every line of the stage it made read to the end; nothing may be read outside
// the block (scripts/fuzz-scandock.sh).
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "RstRead.h"
#include "RstStatus.h"
#include "scan_output.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!block) return 0;
    if (size) std::memcpy(GlobalLock(block), data, size), GlobalUnlock(block);
    {
        scandock::BmpOutputFile page(nullptr);
        if (page.LoadDib(block)) {
            RstRead* stage = page.Stage();
            if (!stage) __builtin_trap();
            const RstHeader& header = page.PageHeader();
            if (header.width == 0 || header.height == 0) __builtin_trap();
            if (page.XResolution() <= 0 || page.YResolution() <= 0) __builtin_trap();
            try {
                std::vector<unsigned char> line(size_t(stage->read_size()));
                uint32_t lines = 0;
                while (stage->read(line.data()) > 0) ++lines;
                if (lines != header.height) __builtin_trap();
            } catch (const RstStatus&) {
            }
        }
    }
    GlobalFree(block);
    return 0;
}
